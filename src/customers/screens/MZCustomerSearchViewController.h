#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZUserModel.h"
#include "chat/MZUserResponseModel.h"
#include "platform/foundation/Result.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

class MZCustomerViewController;

// What the customers tab shows while its search bar is active: with an empty text the three
// fixed entries to the lists by source and up to three served customers; after the search button
// the customers found, grouped by source. A tap on a customer opens the profile.
class MZCustomerSearchViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "MZCustomerSearch";
  static constexpr const char* kIdentifier = "MZCustomerSearch";
  static constexpr const char* kServedTitle = "我接待过的客户";
  static constexpr const char* kMoreServed = "更多我接待过的客户";
  static constexpr const char* kNothingFound = "没有找到任何客户";
  static constexpr const char* kSearchCell = "searchCell";
  static constexpr std::size_t kServedShown = 3;
  static constexpr std::uint32_t kSearchLimit = 50;

  std::weak_ptr<MZCustomerViewController> containerVC;
  std::shared_ptr<PLSTableViewModel> tableViewModel;
  std::shared_ptr<PLSTableViewSectionModel> recievedSectionModel;
  std::vector<std::vector<MZUserModel>> tableviewDataArray;

  void viewDidLoad() override;
  void reloadDefaultTableSource();
  void loadSearchDataWithKeyword(const std::string& keyword);
  void reloadSearchTableSource();
  std::shared_ptr<platform::TableView> defaultTableview();
  std::shared_ptr<platform::TableView> searchTableview() { return defaultTableview(); }
  // Lays the search view over the container from `top` (below the search field) to its bottom.
  void placeOver(platform::View& container, double top);
  // The section title of a result group, by its first record's register type.
  static std::string groupTitle(const std::vector<MZUserModel>& group);
  bool isShowingResults() const { return showingResults_; }

 private:
  void loadServedCustomers();
  void servedReply(const platform::Result<MZUserResponseModel>& reply);
  void openProfile(const MZUserModel& user);
  std::shared_ptr<platform::NavigationController> containerNavigation() const;
  std::shared_ptr<platform::TableView> table_;
  bool showingResults_ = false;
};

// Every customer the signed-in admin has served, the stored list first.
class MZReceivedCustomerController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Customers";
  static constexpr const char* kIdentifier = "recievedCustomer";
  static constexpr const char* kTitle = "我接待过的客户";
  static constexpr const char* kCell = "CustomerCell";

  std::shared_ptr<PLSTableViewModel> viewModel;
  std::vector<MZUserModel> dataArray;
  std::optional<MZUserModel> selectedU;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  void loadData();
  void buildTable();

 private:
  void answered(const platform::Result<MZUserResponseModel>& reply);
};
