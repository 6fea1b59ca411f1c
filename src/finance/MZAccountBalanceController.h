#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "finance/MZWithdrawalContact.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shop/MZCertificateService.h"

// The shop's balance and the door to a withdrawal: the shop must be certified (a senior admin is
// sent to certify) and have a withdrawal account (the editor comes first when it has none). The
// bar's "提现记录" opens the withdrawals made so far.
class MZAccountBalanceController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "AccountBalance";
  static constexpr const char* kIdentifier = "AccountBalance";
  static constexpr const char* kReloadNotification = "loadFundSummaryData";
  static constexpr const char* kRecordsTitle = "提现记录";
  static std::shared_ptr<MZAccountBalanceController> make();

  std::string originBalance;
  std::string type;
  // 0 nothing offered; 1 certification offered to the uncertified shop; 2 offered again after a refusal.
  int certificationStatus = 0;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void loadFundSummaryData();
  void gotoWithdrawal();
  void applyWithdrawal();
  // Pushes the withdrawal records.
  void gotoRecords();

  std::shared_ptr<platform::View> topView;
  std::shared_ptr<platform::Label> balance;
  std::shared_ptr<platform::Button> withdrawalBtn;
  MZWithdrawalContact contact;

 private:
  void answerCertification(const platform::Result<MZCertificateResultModel>& certification, bool prompt);
  void alertViewVerifier(bool refused);
  void getShopConnectInfo();
  void gotoVerify(const std::string& phone);
  void checkWidthdraw();
  void openApplication(const std::vector<MZWithdrawAccountModel>& accounts);
  platform::ObserverToken reloadObserver_;
};
