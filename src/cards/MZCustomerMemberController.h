#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZListBinding.h"
#include "ui/UIViewController+Search.h"

// A customer to open in the profile, as the card screens know one.
struct MZCardCustomer {
  std::optional<std::int32_t> fans_id;
  std::optional<std::int32_t> buyer_id;
  std::int32_t fans_type = 0;
  std::string avatar;
  std::string name;
};

// The customers who hold a member card (`type` 0) or carry a customer tag (any other type),
// twenty a page, with a search by nickname (the first 50 matches). A row opens the profile.
class MZCustomerMemberController : public platform::ViewController,
                                   public platform::TableViewDelegate,
                                   public platform::SearchBarDelegate,
                                   public ViewControllerSearch {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kIdentifier = "customerMember";
  static constexpr const char* kCellIdentifier = "customerCell";
  static constexpr const char* kNoMatch = "没有找到任何会员";
  static constexpr double kSearchBarHeight = 44;
  using Users = std::vector<nlohmann::json>;
  using List = MZListBinding<nlohmann::json>;
  using Loader = List::Loader;
  // The customer screens' profile of `customer`, made and filled, not pushed.
  static std::shared_ptr<platform::ViewController> profileFor(const MZCardCustomer& customer);

  // The customers carrying the tag `tagId`, titled with its name; null while the screen is not registered.
  static std::shared_ptr<MZCustomerMemberController> carryingTag(std::int32_t tagId, const std::string& name);

  void setMemberId(std::int32_t id) { memberId = id; }
  void setType(std::int32_t kind) { type = kind; }
  void setTheTitle(const std::string& title) { theTitle = title; }

  void viewDidLoad() override;
  ~MZCustomerMemberController() override;
  void loadData();
  void searchStringForResult(const std::string& text);
  // The region line of a row: "province city", the one present, or nothing.
  static std::string regionText(const nlohmann::json& user);

  // --- table
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 65; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  // --- search
  bool searchBarShouldBeginEditing(platform::SearchBar& bar) override;
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::SearchBar&) override;
  void searchDisplayControllerDidBeginSearch(platform::SearchDisplayController& controller) override;
  void searchDisplayControllerDidEndSearch(platform::SearchDisplayController& controller) override;
  bool searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController& controller,
                                                          const std::string& text) override;
  void searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller,
                                                   platform::TableView& table) override;
  void viewDidLayoutSubviews() override;

  std::int32_t memberId = 0;
  std::int32_t type = 0;
  std::string theTitle;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::SearchBar> searchBar;
  std::shared_ptr<platform::SearchDisplayController> searchDisplay;
  std::shared_ptr<ArrayDataSource<nlohmann::json>> contactsArrayDataSource;
  // The page the next load asks for.
  std::size_t pageIndex() const { return list_ ? list_->loader()->page() + 1 : 1; }
  const std::shared_ptr<List>& list() const { return list_; }
  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }

 private:
  std::shared_ptr<MZCustomerMemberController> self();
  void showUsers(const std::vector<nlohmann::json>& users);
  // The field at the view's top, or just below the status bar while the navigation bar is hidden
  // for a search; the list and the results below the field.
  void layoutForSearch();
  std::shared_ptr<List> list_;
  std::uint64_t searchGeneration_ = 0;
};
