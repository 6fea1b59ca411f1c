#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "finance/MZWithdrawalContact.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// The withdrawal from the shop's balance to its default bank account. The amount is kept and sent
// in whole cents; the typed text is digits with at most one point and two decimals.
class MZWithdrawalApplyController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "WithdrawalApply";
  static constexpr const char* kNavigationIdentifier = "withdrawNavi";
  // The form in its own navigation controller, as the balance screen presents it.
  static std::shared_ptr<platform::NavigationController> makeNavigation();

  // The withdrawable amount in yuan as text (empty, or "..." from the balance screen, when unknown:
  // the button stays off); only what follows a "￥" counts.
  platform::Observable<std::string> amount;
  platform::Observable<bool> haveAccount{false};
  // From the tap on "确认提现" until the application's reply (or the merchant stops on the way):
  // one application at a time, so the button is off and further taps are refused.
  platform::Observable<bool> applying{false};
  std::string type;
  bool shouldReloadData = false;
  std::vector<MZWithdrawAccountModel> accountList;
  std::optional<MZWithdrawAccountModel> defaultAccount;
  std::optional<MZPayTypeModel> payTypeModel;

  void setAmount(std::string text) { amount.set(std::move(text)); }
  // Picks the first default account and fills the account row.
  void setAccountList(std::vector<MZWithdrawAccountModel> accounts);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void showWithdrawalAlert();
  void backToLastVC();
  // The typed text after the change must stay an amount (see above).
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  // The part of an amount text after its first "￥".
  static std::string amountAfterYuanSign(const std::string& text);

  std::shared_ptr<platform::Label> cashCardLb, cardTypeLabel, nameLabel, noAccountHintLabel;
  std::shared_ptr<platform::ImageView> cardTypeImageView, logoImageVew;
  std::shared_ptr<platform::TextField> amountTF;
  std::shared_ptr<platform::Button> withdrawalBtn;
  std::shared_ptr<platform::TableView> withdrawalTableView;
  std::shared_ptr<platform::RefreshControl> pullControl;
  std::shared_ptr<platform::View> confirmationContent;
  MZWithdrawalContact contact;

 private:
  void showAmount();
  // A balance read's answer: the amount and its placeholder, or, when it failed, the error toast
  // and no amount (neither 0.00 nor the figure from before), until a read succeeds.
  void showBalance(const platform::Result<std::int64_t>& cents);
  void readAgain();
  void getAmountInfo();
  void getCardList();
  void setAccountToView();
  void resetWithdrawalState();
  void chooseAccount();
  void confirm(std::int64_t cents);
  // Sends the application to the account the merchant confirmed, whatever the list says since.
  void apply(std::int64_t cents, const MZWithdrawAccountModel& account);
  void afterWithdrawal();
  // Where the loading HUD goes: over the form's navigation, bar and all, so that nothing closes
  // the form while a request of it is on its way.
  std::shared_ptr<platform::View> loadingHost();
  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
  std::vector<platform::Observable<std::string>::Disposable> bindings_;
  // The last read of the accounts failed: the row says so and asks again when tapped.
  bool accountsUnread_ = false;
};
