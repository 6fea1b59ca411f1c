#pragma once

#include <memory>
#include <optional>
#include <string>

#include "finance/MZFinanceModels.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// One withdrawal's detail: the record the list hands over, or the one read by its serial number
// (a withdrawal push).
class MZWithdrawalInfoViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "WithDrawal";
  static constexpr const char* kIdentifier = "withdrawalInfoVC";
  static void registerScreens();
  static std::shared_ptr<MZWithdrawalInfoViewController> make();

  std::optional<MZWithdrawInfoModel> withdrawalInfo;
  std::optional<std::string> water_no;
  std::optional<std::string> failureInfo;

  std::shared_ptr<platform::Label> waterNOLb, timeLb, applicantsLb, accountLb, bankInfoLabel, bankAddressLabel, amountLb,
      rateLb, feeLb, realAmountLb, stateLb, phoneNumLb, failureInfoLabel;
  std::shared_ptr<platform::View> failureInfoV;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  // The region text of a district code, at once from the local tree, else after asking the
  // platform ("地区<code>" when that fails too). `show` may run twice: "" first, then the answer.
  static void regionText(const nlohmann::json& code, std::function<void(const std::string&)> show);

 private:
  void fill();
  void buildRows();
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
  // The failure reason's section gets its row only for a withdrawal that failed.
  std::shared_ptr<PLSTableViewSectionModel> failureSection_;
  std::shared_ptr<PLSTableViewCellModel> failureRow_;
};
