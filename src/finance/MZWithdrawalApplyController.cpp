/*
 * Runs the withdrawal form: it reads the balance and the accounts, checks the typed amount, asks
 * for confirmation and sends the application. Two observables, amount and haveAccount, are fed by
 * the reads, and together with applying they decide whether the button is on. A tap goes through
 * showWithdrawalAlert, a fresh balance read, confirm and apply, and applying stays true along that
 * whole path, so each way out has to lower it. Service callbacks hold the form weakly, because it
 * can be closed before a reply arrives.
 */
#include "finance/MZWithdrawalApplyController.h"

#include "account/MZKeyChainController.h"
#include "finance/MZAccountBalanceController.h"
#include "finance/MZFinanceTable.h"
#include "finance/MZMoney.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawVarloService.h"
#include "finance/MZWithdrawalAccountUpdateController.h"
#include "finance/MZWithdrawalAccountsViewController.h"
#include "finance/MZWithdrawalState.h"
#include "finance/MZWithdrawalTexts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockAlertView.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using platform::Color;

constexpr const char* kNoAccountHint = "请先添加提现账户";
// What could not be read is said where its figure or account would be, with the way to ask again.
constexpr const char* kAccountsUnreadHint = "账户未能读取，下拉重试";
constexpr const char* kAmountUnreadHint = "余额未能读取，下拉重试";

// The bundle's bank card picture, shown until a bank's logo arrives.
std::shared_ptr<platform::Image> bankcardPicture() {
  // A picture that cannot be loaded becomes null, and the callers pass that on as the image.
  auto picture = platform::ImageCodec::named("icon_bankcard");
  return picture ? *picture : nullptr;
}

// Passes neither a callback nor a second title, so the message has one button and no code here
// runs after it.
void plainAlert(const std::string& message, const std::string& button = "好的") {
  MZBlockAlertView::initWithTitle("", message, nullptr, button, std::nullopt)->show();
}

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, double size) {
  auto l = std::make_shared<platform::Label>(frame);
  l->setText(text);
  l->setFont(platform::Font::system(size));
  return l;
}

}  // namespace

// Prefers the registered screen. When there is none, or it is not a navigation controller, a plain
// form is wrapped in a new one, so the caller gets a navigation controller either way.
std::shared_ptr<platform::NavigationController> MZWithdrawalApplyController::makeNavigation() {
  if (auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kNavigationIdentifier)) {
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(*made)) return nav;
  }
  return platform::NavigationController::make(std::make_shared<MZWithdrawalApplyController>());
}

// "￥12.50" gives "12.50", and "12.50" comes back unchanged. The sign takes several bytes in UTF-8,
// so the cut moves on by the sign's size and not by one.
std::string MZWithdrawalApplyController::amountAfterYuanSign(const std::string& text) {
  static const std::string kSign = "￥";
  const auto at = text.find(kSign);
  return at == std::string::npos ? text : text.substr(at + kSign.size());
}

// Builds the table, footer and contact area first, then binds the button, and only then shows or
// requests the amount, because the later steps write to views made by the earlier ones.
void MZWithdrawalApplyController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("提现");
  const double width = view()->bounds().size.width;
  withdrawalTableView = MZFinanceTable::make(*this, platform::TableViewStyle::Grouped);
  // The model is still empty here; its sections are assigned further down, before reloadData.
  withdrawalTableView->setDataSource(model_);
  withdrawalTableView->setDelegate(model_);
  // The closures below are stored in controls and rows that the form itself owns, so a strong
  // pointer in them would form a cycle and keep the form alive.
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());

  // The account row: badge, bank and card, holder, logo; or the hint when there is no account.
  auto accountCell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "");
  accountCell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  // The logo ends at 55 and the texts start at 65. The badge ends at 101, which leaves 5 points
  // before the bank text at 106.
  logoImageVew = std::make_shared<platform::ImageView>(platform::Rect(15, 15, 40, 40));
  cardTypeImageView = std::make_shared<platform::ImageView>(platform::Rect(65, 12, 36, 18));
  cardTypeImageView->layer().setCornerRadius(3);
  cardTypeImageView->setClipsToBounds(true);
  cardTypeLabel = label(platform::Rect(65, 12, 36, 18), "", 12);
  cardTypeLabel->setTextColor(Color::white(1));
  cashCardLb = label(platform::Rect(106, 10, 170, 22), "", 15);
  nameLabel = label(platform::Rect(65, 38, 200, 20), "", 13);
  noAccountHintLabel = label(platform::Rect(65, 24, 200, 22), kNoAccountHint, 15);
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{logoImageVew, cardTypeImageView, cardTypeLabel, cashCardLb,
                                                                    nameLabel, noAccountHintLabel}) {
    accountCell->contentView()->addSubview(v);
  }
  // The row returns the one prebuilt cell each time instead of a reused one, since
  // setAccountToView writes straight to its labels.
  auto accountRow = PLSTableViewCellModel::make(70, [accountCell] { return accountCell; });
  accountRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    // Deselecting first keeps the row from staying highlighted when the merchant comes back.
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->chooseAccount();
  };
  auto accounts = PLSTableViewSectionModel::make(10, 10);
  accounts->cellModelArray.push_back(accountRow);

  auto amountCell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "");
  amountCell->setSelectionStyle(platform::CellSelectionStyle::None);
  amountCell->contentView()->addSubview(label(platform::Rect(15, 12, 80, 20), "提现金额", 15));
  // 100 points for the caption and 15 for the right margin: a view 320 wide gives a field of 205.
  amountTF = std::make_shared<platform::TextField>(platform::Rect(100, 7, width - 115, 30));
  amountTF->setKeyboardType(platform::KeyboardType::DecimalPad);
  // The form filters its own field's input, through textFieldShouldChangeCharacters.
  amountTF->setDelegate(std::shared_ptr<platform::TextFieldDelegate>(std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this())));
  amountCell->contentView()->addSubview(amountTF);
  auto amountSection = PLSTableViewSectionModel::make(10, 10);
  amountSection->cellModelArray.push_back(PLSTableViewCellModel::make(44, [amountCell] { return amountCell; }));
  model_->sectionModelArray = {accounts, amountSection};

  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 74));
  // The 44 point button with 15 above and below fills the footer's 74.
  withdrawalBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 15, width - 30, 44));
  withdrawalBtn->setTitle("确认提现");
  withdrawalBtn->layer().setCornerRadius(4);
  withdrawalBtn->setClipsToBounds(true);
  withdrawalBtn->setBackgroundImage(MZColorManager::imageWithColor(MZFinanceTable::kRed));
  withdrawalBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->showWithdrawalAlert();
  });
  footer->addSubview(withdrawalBtn);
  withdrawalTableView->setTableFooterView(footer);
  // A pull reads again what the form could not read: the balance, and the accounts when they failed.
  pullControl = std::make_shared<platform::RefreshControl>();
  pullControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->readAgain();
  });
  withdrawalTableView->setRefreshControl(pullControl);
  withdrawalTableView->reloadData();
  // setAccountList leaves the row alone until the view is loaded, so accounts handed in before
  // that first appear through this call.
  setAccountToView();

  // Has to come before getConsultWayEnable below, whose reply hides and shows the views made here.
  contact.build(*this, view()->bounds().size.height - 60);
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZWithdrawalApplyController::backToLastVC), "取消", std::nullopt, shared_from_this()));

  // The button follows the handed-in amount and the account, never the typed amount, and is off
  // while an application is on its way.
  auto bind = [weak](const auto&) {
    // The parameter is generic because the observables carry both strings and booleans. Its value
    // is ignored and the whole state is read again, so it does not matter which one changed.
    // "0.00" gives 0 cents and turns the button off; "12.50" gives 1250 and turns it on if there
    // is an account and no application is running.
    auto self = weak.lock();
    if (!self || !self->withdrawalBtn) return;
    const auto cents = MZMoney::centsFromYuanText(amountAfterYuanSign(self->amount.value()));
    const bool enabled = cents && *cents != 0 && self->haveAccount.value() && !self->applying.value();
    self->withdrawalBtn->setEnabled(enabled);
    self->withdrawalBtn->setAlpha(enabled ? 1.0 : 0.5);
  };
  // Subscribed before the amount is shown or requested below, so that those changes reach the
  // button.
  bindings_.push_back(amount.subscribe(bind));
  bindings_.push_back(haveAccount.subscribe(bind));
  bindings_.push_back(applying.subscribe(bind));

  // An amount handed in by the presenting screen is shown as it is, without a request; only an
  // empty one is read here.
  if (!amount.value().empty()) {
    showAmount();
  } else {
    getAmountInfo();
  }
  contact.getConsultWayEnable();
}

// Also runs on the way back from the account screens, which is how a changed account gets into the
// row. The switches are requested each time, while getCardList decides for itself whether a read
// is needed.
void MZWithdrawalApplyController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  resetWithdrawalState();
  getCardList();
}

void MZWithdrawalApplyController::showAmount() {
  const std::string shown = amountAfterYuanSign(amount.value());
  // Stores the text without its sign, so "￥88.00" becomes "88.00". The comparison avoids notifying
  // the subscribers when nothing changes.
  if (shown != amount.value()) amount.set(shown);
  // No figure (a read that failed here or on the balance screen, "..."): none is offered.
  amountTF->setPlaceholder(MZMoney::centsFromYuanText(shown) ? "最多可转出" + shown + "元" : kAmountUnreadHint);
}

// The balance is requested on each pull, and its reply is what stops the pull control; the
// accounts are requested only after a failed read.
void MZWithdrawalApplyController::readAgain() {
  getAmountInfo();
  if (accountsUnread_) getCardList();
}

// Shows no loading view, unlike the account read, so the form stays usable meanwhile.
void MZWithdrawalApplyController::getAmountInfo() {
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());
  MZWithDrawService::getAmountWithBlock({[weak](platform::Result<std::int64_t> cents) {
                                           if (auto self = weak.lock()) self->showBalance(cents);
                                         },
                                         "withdrawable amount"});
}

void MZWithdrawalApplyController::showBalance(const platform::Result<std::int64_t>& cents) {
  // Comes before the result is examined, so a failed read ends the pull as well.
  if (pullControl) pullControl->endRefreshing();
  if (!cents) {
    MZErrorToast::show(cents.error());
    // An empty amount has no cents, so the subscribers turn the button off along with the figure.
    amount.set("");
  } else {
    amount.set(MZMoney::yuanText(*cents));
  }
  // Runs after either result, because the placeholder is derived from the amount just set.
  showAmount();
}

void MZWithdrawalApplyController::getCardList() {
  // Accounts already held are kept, for example a list handed in before the first appearance. An
  // empty list is read each time, and so is any list once chooseAccount has opened an account
  // screen.
  if (!shouldReloadData && !accountList.empty()) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(loadingHost());
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());
  MZWithdrawVarloService::getCardListWithBlock({[weak](platform::Result<std::vector<MZWithdrawAccountModel>> accounts) {
                                                  // Taken down before the form is looked up; otherwise
                                                  // the loading view would stay if the form had gone.
                                                  MZViewControllerLoader::dismissWithoutAnimation();
                                                  auto self = weak.lock();
                                                  if (!self) return;
                                                  // A list that could not be read shows no account, and says so.
                                                  self->accountsUnread_ = !accounts;
                                                  // The flag above is set before setAccountList runs,
                                                  // because that ends in setAccountToView, which picks
                                                  // the hint by it.
                                                  if (!accounts) {
                                                    MZErrorToast::show(accounts.error());
                                                    // An empty list also clears the default account, so
                                                    // the button goes off and the next getCardList is
                                                    // not stopped by its check for held accounts.
                                                    return self->setAccountList({});
                                                  }
                                                  self->setAccountList(std::move(accounts).value());
                                                },
                                                "withdrawal accounts"});
}

void MZWithdrawalApplyController::setAccountList(std::vector<MZWithdrawAccountModel> accounts) {
  accountList = std::move(accounts);
  // Cleared first, so a list without a default leaves no account selected, even if the list is not
  // empty.
  defaultAccount.reset();
  for (const auto& account : accountList) {
    // The first marked account wins: with marks false, true, true the second is copied and the
    // loop ends.
    if (account.is_default) {
      defaultAccount = account;
      break;
    }
  }
  // The labels are created in viewDidLoad, so before that only the data is stored.
  if (isViewLoaded()) setAccountToView();
}

// Mirrors defaultAccount in the row and in haveAccount. The account's labels and the hint are
// shown in turn, never together.
void MZWithdrawalApplyController::setAccountToView() {
  const bool has = defaultAccount.has_value();
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{cashCardLb, cardTypeLabel, cardTypeImageView, nameLabel}) {
    v->setHidden(!has);
  }
  noAccountHintLabel->setHidden(has);
  noAccountHintLabel->setText(accountsUnread_ ? kAccountsUnreadHint : kNoAccountHint);
  // Set back on each call, so the logo of an earlier bank does not remain when the account has
  // gone or has no logo.
  logoImageVew->setImage(bankcardPicture());
  // Leaves before the account is dereferenced below.
  if (!has) return haveAccount.set(false);
  const auto& account = *defaultAccount;
  // Type 0 is shown as personal, and every other value as a company account.
  const bool company = account.account_type != 0;
  cardTypeLabel->setText(company ? "公司" : "个人");
  cardTypeImageView->setImage(platform::Image::withColor(company ? Color::rgb255(27, 149, 229) : Color::rgb255(255, 119, 71),
                                                         cardTypeImageView->bounds().size));
  nameLabel->setText(account.account_name.value_or(""));
  // A bank "B" and a number ending in 1234 give "B(1234)"; missing fields count as empty text.
  cashCardLb->setText(account.bank_name.value_or("") + "(" +
                      MZWithdrawalTexts::lastFour(account.account_no.value_or("")) + ")");
  if (account.bank_logo) logoImageVew->setImageWithURL(*account.bank_logo, bankcardPicture());
  // Set last, once the row is filled, so the button is not offered before the account is visible.
  haveAccount.set(true);
}

// Uses the stored switches at once and replaces them when the reply comes. A failed request shows
// its error and leaves the earlier value in place.
void MZWithdrawalApplyController::resetWithdrawalState() {
  if (auto stored = MZWithdrawalState::switches()) payTypeModel = *stored;
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());
  MZWithDrawService::getPayTypeModel(type, {[weak](platform::Result<MZPayTypeModel> switches) {
                                              auto self = weak.lock();
                                              if (!self) return;
                                              if (!switches) return MZErrorToast::show(switches.error());
                                              self->payTypeModel = *switches;
                                              MZWithdrawalState::switchesKnown(*switches);
                                            },
                                            "payment switches"});
}

// After a failed read the list is empty, so getCardList passes its own check and really asks
// again. That path returns early and does not mark the accounts for reloading.
void MZWithdrawalApplyController::chooseAccount() {
  auto nav = navigationController();
  if (!nav) return;
  // Unread accounts are no missing account: the row asks for them again instead of adding one.
  if (accountsUnread_) return getCardList();
  if (!accountList.empty()) {
    auto list = MZWithdrawalAccountsViewController::make();
    list->accounts = accountList;
    nav->pushViewController(list, true);
  } else {
    nav->pushViewController(MZWithdrawalAccountUpdateController::initWithCreateAccount(), true);
  }
  // Accounts can be added or changed on the screen just pushed, so the next appearance must not
  // rely on the list held here.
  shouldReloadData = true;
}

bool MZWithdrawalApplyController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                  const std::string& replacement) {
  // The range counts UTF-16 units while the string holds bytes, so the change is applied by a
  // helper that converts. Typing 4 after "12.3" gives "12.34", which is accepted; another digit
  // would make three decimals and is refused.
  const std::string result = platform::utf16Replace(field.text(), {range.location, range.length}, replacement);
  return MZMoney::isTypedAmount(result);
}

// Checks what is known locally, then reads the balance afresh, since the figure on screen may be
// out of date. A tap during a running application is dropped without a message.
void MZWithdrawalApplyController::showWithdrawalAlert() {
  if (applying.value()) return;
  if (!haveAccount.value()) return plainAlert("请先设置提现帐号");
  const std::string typed = amountTF->text();
  if (typed.empty()) return plainAlert("请输入提现金额");
  const auto cents = MZMoney::centsFromYuanText(typed);
  // 100 cents are 1 yuan: "0.99" gives 99 and is refused, "1" gives 100 and passes. Text that
  // yields no cents is refused in the same way.
  if (!cents || *cents < 100) return plainAlert("提现金额需不小于1元");
  // Raised only after the checks above, so their early returns have nothing to undo. From here on
  // each failure has to lower it, or the button stays off.
  applying.set(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(loadingHost());
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());
  // Fixes the amount at the tap; text edited during the balance read does not change what is
  // confirmed and sent.
  const std::int64_t wanted = *cents;
  MZWithDrawService::getAmountWithBlock({[weak, wanted](platform::Result<std::int64_t> available) {
                                           MZViewControllerLoader::dismiss();
                                           auto self = weak.lock();
                                           if (!self) return;
                                           if (!available) {
                                             self->applying.set(false);
                                             return MZErrorToast::show(available.error());
                                           }
                                           // Updates only the placeholder; the amount observable
                                           // keeps its value until showBalance.
                                           self->amountTF->setPlaceholder("最多可转出" + MZMoney::yuanText(*available) + "元");
                                           // The whole balance may be withdrawn: 5000 cents wanted
                                           // of 5000 available goes on, 5001 does not.
                                           if (wanted > *available) {
                                             self->applying.set(false);
                                             return plainAlert("提现金额超出本次可提现金额", "确定");
                                           }
                                           // The flag stays raised while the question is open; the
                                           // answer there lowers it or goes on to apply.
                                           self->confirm(wanted);
                                         },
                                         "balance before withdrawal"});
}

void MZWithdrawalApplyController::confirm(std::int64_t cents) {
  // The account shown is the account the money goes to: a card list read meanwhile changes
  // neither.
  if (!defaultAccount) {
    // A card list reply during the balance read can have removed the default account, so the check
    // made at the tap is not enough. The flag is lowered because no question will follow.
    applying.set(false);
    return plainAlert("请先设置提现帐号");
  }
  // A copy, which the alert's closure keeps, so a later setAccountList cannot redirect the money.
  const MZWithdrawAccountModel account = *defaultAccount;
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());
  auto alert = MZBlockAlertView::initWithTitle(
      "银行卡提现", "",
      [weak, cents, account](long index) {
        auto self = weak.lock();
        if (!self) return;
        // Index 1 is the second title, the confirming one. Any other answer ends the attempt and
        // frees the button.
        if (index != 1) return self->applying.set(false);
        self->apply(cents, account);
      },
      "取消", std::string("确认提现"));
  // The content under the title: the amount to be withdrawn and the account it goes to.
  confirmationContent = std::make_shared<platform::View>(platform::Rect(20, 0, 230, 150));
  const auto caption = Color::white(0.6);
  auto first = label(platform::Rect(20, -9, 90, 30), "实收提现金额:", 13);
  first->setTextColor(caption);
  auto money = label(platform::Rect(30, 21, 190, 20), MZMoney::yuanText(cents) + "元", 16);
  auto second = label(platform::Rect(20, 49, 200, 30), "提现银行账户:", 13);
  second->setTextColor(caption);
  const std::string bank = account.bank_name.value_or("");
  // Gives the full account number, unlike the row with its last four digits. A missing bank name
  // is left out below together with its space.
  const std::string card = account.account_no.value_or("") + " (" + account.account_name.value_or("") + ")";
  auto target = label(platform::Rect(30, 75, 190, 40), bank.empty() ? card : bank + " " + card, 16);
  // Zero allows as many lines as needed, and breaking at characters lets a long number without
  // spaces wrap.
  target->setNumberOfLines(0);
  target->setLineBreakMode(platform::LineBreakMode::CharWrap);
  for (const auto& l : {first, money, second, target}) confirmationContent->addSubview(l);
  alert->addSubview(confirmationContent);
  alert->show();
}

// Takes amount and account as arguments and reads neither from the form, which may have changed
// since the question. The loading view raised here is taken down by the reply, or by
// afterWithdrawal when the form is still on screen.
void MZWithdrawalApplyController::apply(std::int64_t cents, const MZWithdrawAccountModel& account) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(loadingHost());
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());
  MZWithdrawVarloService::withdrawMoney(
      cents, "bank", account.account_id.value_or(""), account.acct_no.value_or(""),
      {[weak](platform::Result<bool> success) {
         // There is no early return for a form that has gone: the merchant still has to learn
         // whether the withdrawal went through.
         auto self = weak.lock();
         // Covers a request that failed as well as a reply that says no.
         if (!success || !*success) {
           MZViewControllerLoader::dismiss();
           if (self) self->applying.set(false);
           // Only an error that came from the server and has a text is shown word for word; others
           // get the general message. Testing for a failure first matters, since a reply of false
           // carries no error to read.
           const bool fromServer = !success && success.error().serverResponse && !success.error().message.empty();
           MZBlockAlertView::initWithTitle("申请提现失败", fromServer ? success.error().message : "服务器请求错误", nullptr, "确定",
                                           std::nullopt)
               ->show();
           return;
         }
         MZNotificationManager::showNotificationwith("提现成功");
         // A window means the form is on screen. afterWithdrawal then keeps the loading view up
         // for its own read, so it is not dismissed here.
         if (self && self->view()->window()) return self->afterWithdrawal();
         // The form went meanwhile: the balance screen under it shows what is left.
         if (self) self->applying.set(false);
         // With afterWithdrawal skipped, nothing else would take the loading view down.
         MZViewControllerLoader::dismiss();
         platform::NotificationCenter::defaultCenter().post(MZAccountBalanceController::kReloadNotification);
       },
       "withdrawal application"});
}

void MZWithdrawalApplyController::afterWithdrawal() {
  // The withdrawal went through (and was said so): empty the field before anything else can fail,
  // so a failed balance read never invites the same withdrawal again.
  amountTF->setText("");
  // Lowered before the balance read, because the application itself is finished whatever that read
  // returns.
  applying.set(false);
  view()->endEditing(true);
  std::weak_ptr<MZWithdrawalApplyController> weak =
      std::static_pointer_cast<MZWithdrawalApplyController>(shared_from_this());
  MZWithDrawService::getAmountWithBlock({[weak](platform::Result<std::int64_t> available) {
                                           // Ends the loading view that apply put up, which has
                                           // covered both requests.
                                           MZViewControllerLoader::dismiss();
                                           if (auto self = weak.lock()) self->showBalance(available);
                                         },
                                         "balance after withdrawal"});
}

// Falls back to the form's own view when it has no navigation controller.
std::shared_ptr<platform::View> MZWithdrawalApplyController::loadingHost() {
  auto nav = navigationController();
  return nav ? nav->view() : view();
}

// Asks the balance screen to reload whether or not anything was withdrawn. The navigation
// controller is what was presented, so it is dismissed as a whole; a form without one dismisses
// itself.
void MZWithdrawalApplyController::backToLastVC() {
  platform::NotificationCenter::defaultCenter().post(MZAccountBalanceController::kReloadNotification);
  amountTF->endEditing(true);
  if (auto nav = navigationController()) {
    nav->dismissViewController(true);
  } else {
    dismissViewController(true);
  }
}
