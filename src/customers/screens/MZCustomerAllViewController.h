#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZUserListResponseModel.h"
#include "chat/MZUserModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// All customers of one source (10 WeChat fans, 11 phone fans, 12 distribution sellers), 20 at a
// time by offset from the customer search; more is asked after every non-empty page until one is
// empty or fails. A customer without picture and name is left out of the rows (not of the paging).
class MZCustomerAllViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Customers";
  static constexpr const char* kIdentifier = "Customer_All";
  static constexpr const char* kCell = "AllCell";
  static constexpr std::uint32_t kPageSize = 20;
  using List = MZListBinding<MZUserModel>;

  std::int64_t fansType = 0;
  std::shared_ptr<PLSTableViewModel> viewModel;
  // The customers listed (trimmed).
  std::vector<MZUserModel> dataArray;
  // The server offset of the next request.
  std::int32_t offset = 0;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<List> list;

  void viewDidLoad() override;
  void loadMore();

  // The title, the `fans_type` sent and the reply's list of a source.
  static std::string titleFor(std::int64_t fansType);
  static std::optional<std::string> fansTypeText(std::int64_t fansType);
  static std::vector<MZUserModel> listOf(const MZUserListModel& data, std::int64_t fansType);
  // Listed when it has a picture address, or else a name.
  static std::vector<MZUserModel> trimmed(const std::vector<MZUserModel>& users);

 private:
  void showCustomers(const std::vector<MZUserModel>& customers);
  void buildTable();
};
