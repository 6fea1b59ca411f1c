/*
 * Shows the balance that can be withdrawn and leads the user to the withdrawal form. A tap on the
 * button first checks the shop's certification: a pass goes on to the saved accounts and then the
 * form, while a failure opens a dialog that can lead through the shop's phone number to a
 * certification screen. certificationStatus carries the state across that trip: the dialog sets
 * it, gotoVerify picks the screen by it, and viewDidAppear uses it to check again on return and
 * then clears it.
 */
#include "finance/MZAccountBalanceController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "finance/MZFinanceTable.h"
#include "finance/MZMoney.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawVarloService.h"
#include "finance/MZWithdrawalAccountUpdateController.h"
#include "finance/MZWithdrawalApplyController.h"
#include "finance/MZWithdrawalRecordsViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZShopService.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZGradientLayer.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

constexpr const char* kNotCertifiedTitle = "店铺尚未认证";
constexpr const char* kSeniorOnly = "\n请使用店铺高级管理员帐号登录店铺后进行认证";

// Type 1 fails whatever the status; other types need status 0 or 2. answerCertification uses the
// same type test to choose between its two dialogs.
bool passes(const MZCertificateResultModel& certification) {
  return certification.type != 1 && (certification.status == 0 || certification.status == 2);
}

// Never returns null: when the registry gives no screen, or one of another type, a plain T is made
// instead. That lets the callers here use the result unchecked.
template <class T>
std::shared_ptr<T> instantiate(const char* storyboard, const char* identifier) {
  if (auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier)) {
    if (auto screen = std::dynamic_pointer_cast<T>(*made)) return screen;
  }
  return std::make_shared<T>();
}

}  // namespace

std::shared_ptr<MZAccountBalanceController> MZAccountBalanceController::make() {
  return instantiate<MZAccountBalanceController>(kStoryboard, kIdentifier);
}

void MZAccountBalanceController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("账户余额");
  certificationStatus = 0;
  std::weak_ptr<MZAccountBalanceController> weak =
      std::static_pointer_cast<MZAccountBalanceController>(shared_from_this());
  // Posting kReloadNotification asks for a fresh balance. The handler holds the screen weakly, so
  // a post that arrives after the screen is gone loads nothing.
  reloadObserver_ = platform::NotificationCenter::defaultCenter().addObserver(kReloadNotification, [weak](const auto&) {
    if (auto self = weak.lock()) self->loadFundSummaryData();
  });
  MZFinanceTable::emptyBackTitle(*this);
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZAccountBalanceController::gotoRecords), kRecordsTitle, std::nullopt, shared_from_this()));
  const double width = view()->bounds().size.width;
  topView = std::make_shared<platform::View>(platform::Rect(0, 64, width, 160));
  topView->setBackgroundColor(platform::Color::rgb255(255, 64, 60));
  // Index 0 puts the gradient under the caption and the balance, which are added to topView as
  // subviews further down.
  topView->layer().insertSublayer(std::make_shared<MZGradientLayer>(platform::Rect(0, 0, width, 160),
                                                                    platform::Color::rgb255(255, 64, 60),
                                                                    platform::Color::rgb255(255, 104, 100),
                                                                    platform::Point{0.5, 1}, platform::Point{0.5, 0}),
                                  0);
  auto caption = std::make_shared<platform::Label>(platform::Rect(15, 30, width - 30, 20));
  caption->setText("可提现余额(元)");
  caption->setTextColor(platform::Color::white(1));
  balance = std::make_shared<platform::Label>(platform::Rect(15, 60, width - 30, 50));
  balance->setFont(platform::Font::system(40));
  balance->setTextColor(platform::Color::white(1));
  balance->setText(originBalance);
  topView->addSubview(caption);
  topView->addSubview(balance);
  view()->addSubview(topView);
  withdrawalBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 250, width - 30, 44));
  withdrawalBtn->setTitle("提现");
  // A custom button draws its title white by default: on this white screen it takes the balance's red.
  withdrawalBtn->setTitleColor(MZFinanceTable::kRed);
  withdrawalBtn->layer().setBorderColor(MZFinanceTable::kSeparator);
  withdrawalBtn->layer().setBorderWidth(0.5);
  withdrawalBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->gotoWithdrawal();
  });
  view()->addSubview(withdrawalBtn);
  contact.build(*this, view()->bounds().size.height - 60);
  contact.getConsultWayEnable();
}

// The reply writes to the balance label, so this is for use once viewDidLoad has made it.
void MZAccountBalanceController::loadFundSummaryData() {
  auto& application = platform::Application::shared();
  application.setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<MZAccountBalanceController> weak =
      std::static_pointer_cast<MZAccountBalanceController>(shared_from_this());
  MZWithDrawService::getAmountWithBlock({[weak](platform::Result<std::int64_t> cents) {
                                           // The indicator belongs to the whole application, so it
                                           // is switched off before the check that this screen
                                           // still exists.
                                           platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                           auto self = weak.lock();
                                           if (!self) return;
                                           if (!cents) {
                                             MZErrorToast::show(cents.error(), "获取数据失败");
                                             // A failed load clears the old figure, so that it is
                                             // not taken for the current one.
                                             self->balance->setText("...");
                                             return;
                                           }
                                           self->balance->setText(MZMoney::yuanText(*cents));
                                         },
                                         "balance"});
}

void MZAccountBalanceController::gotoWithdrawal() {
  // Disabled until the reply, so a second tap cannot start a second check. The reply enables it
  // again before looking at the result, so an error leaves the button usable too.
  withdrawalBtn->setEnabled(false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZAccountBalanceController> weak =
      std::static_pointer_cast<MZAccountBalanceController>(shared_from_this());
  MZCertificateService::getTeamCertficateDataWithBlock(
      {[weak](platform::Result<MZCertificateResultModel> certification) {
         auto self = weak.lock();
         if (!self) return;
         self->withdrawalBtn->setEnabled(true);
         MZViewControllerLoader::dismiss();
         self->answerCertification(certification, true);
       },
       "certification"});
}

// Shared by two callers: prompt is true after a tap on the button and false for the re-check on
// return. A pass goes on to the withdrawal in both cases.
void MZAccountBalanceController::answerCertification(const platform::Result<MZCertificateResultModel>& certification,
                                                     bool prompt) {
  if (!certification) {
    // After a tap this code opens the certification dialog instead of an error toast, since an
    // uncertified shop is an expected answer. In a re-check it falls through to the toast like
    // other errors.
    if (prompt && certification.error().code == MZCertificateService::kNotCertified) return alertViewVerifier(false);
    return MZErrorToast::show(certification.error());
  }
  if (passes(*certification)) return applyWithdrawal();
  // The user was prompted before this re-check, so a certification that still does not pass ends
  // here without a second dialog.
  if (!prompt) return;
  // Type 1 gives false and the dialog for a shop not yet certified; other types that did not pass
  // get the refusal.
  alertViewVerifier(certification->type != 1);
}

void MZAccountBalanceController::alertViewVerifier(bool refused) {
  std::weak_ptr<MZAccountBalanceController> weak =
      std::static_pointer_cast<MZAccountBalanceController>(shared_from_this());
  // Going on to certify takes rights level 2. Others get a notice with a single button, and
  // certificationStatus stays as it was, so the notice itself sets off no re-check.
  if (MZShopRights::shared().level() != 2) {
    PLAlertView::showAlertViewWithTitle(kNotCertifiedTitle, kSeniorOnly, "好的", {}, nullptr);
    return;
  }
  // 1 leads gotoVerify to the certification form and 2 to the failure reason. Being above 0,
  // either one also makes viewDidAppear check again when the user returns.
  certificationStatus = refused ? 2 : 1;
  auto certify = [weak](const auto&, long index) {
    if (index != 0) return;  // the cancel button, "暂不认证", comes after the one other button
    if (auto self = weak.lock()) self->getShopConnectInfo();
  };
  if (refused) {
    PLAlertView::showAlertViewWithTitle("很抱歉，店铺认证未通过，请重新提交认证申请。", "", "暂不认证", {"立即认证"}, certify);
  } else {
    PLAlertView::showAlertViewWithTitle(kNotCertifiedTitle, "为了保障店铺的资金安全，您需要先通过店铺认证。", "暂不认证",
                                        {"立即认证"}, certify);
  }
}

void MZAccountBalanceController::getShopConnectInfo() {
  withdrawalBtn->setEnabled(false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZAccountBalanceController> weak =
      std::static_pointer_cast<MZAccountBalanceController>(shared_from_this());
  MZShopService::getShopInfoWithAddStatus(std::nullopt, {[weak](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    // The stored copy is skipped: acting on it would enable the button and take the cover down
    // before the server answers, and gotoVerify could push two screens.
    if (origin == PLReplyOrigin::Stored) return;
    auto self = weak.lock();
    if (!self) return;
    self->withdrawalBtn->setEnabled(true);
    MZViewControllerLoader::dismiss();
    if (!info) return MZErrorToast::show(info.error());
    if (auto phone = info->contact_mobile()) self->gotoVerify(*phone);
  }, "shop phone for withdrawal"});
}

// certificationStatus is not cleared here, because viewDidAppear needs it when the user comes back
// from the pushed screen. A status of 0 opens nothing.
void MZAccountBalanceController::gotoVerify(const std::string& phone) {
  auto nav = navigationController();
  if (!nav) return;
  if (certificationStatus == 2) {
    auto screen = instantiate<MZFailedReasonController>(MZFailedReasonController::kStoryboard,
                                                        MZFailedReasonController::kIdentifier);
    screen->setConnectNum(phone);
    nav->pushViewController(screen, true);
  } else if (certificationStatus == 1) {
    auto session = MZKeyChainController::sharedInstance();
    auto screen = instantiate<VerifierViewController>(VerifierViewController::kStoryboard, VerifierViewController::kIdentifier);
    screen->teamName = session->shopName();
    screen->teamId = session->shopId();
    screen->companyName = session->companyName();
    screen->companyId = session->companyId();
    screen->connectNum = phone;
    screen->isLater = true;
    nav->pushViewController(screen, true);
  }
}

void MZAccountBalanceController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // viewDidLoad sets 0, so the first appearance checks nothing. Clearing the status afterwards
  // keeps later appearances from checking again until a dialog sets it anew.
  if (certificationStatus > 0) {
    checkWidthdraw();
    certificationStatus = 0;
  }
}

void MZAccountBalanceController::checkWidthdraw() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZAccountBalanceController> weak =
      std::static_pointer_cast<MZAccountBalanceController>(shared_from_this());
  MZCertificateService::getTeamCertficateDataWithBlock(
      {[weak](platform::Result<MZCertificateResultModel> certification) {
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         MZViewControllerLoader::dismissWithoutAnimation();
         if (auto self = weak.lock()) self->answerCertification(certification, false);
       },
       "certification re-check"});
}

void MZAccountBalanceController::applyWithdrawal() {
  std::weak_ptr<MZAccountBalanceController> weak =
      std::static_pointer_cast<MZAccountBalanceController>(shared_from_this());
  // A failed read stops with a toast, and saved accounts go straight to the application. With
  // none, the user first makes one in the editor, whose callback then opens the application.
  MZWithdrawVarloService::getCardListWithBlock(
      {[weak](platform::Result<std::vector<MZWithdrawAccountModel>> accounts) {
         auto self = weak.lock();
         if (!self) return;
         if (!accounts) return MZErrorToast::show(accounts.error());
         if (!accounts->empty()) return self->openApplication(*accounts);
         auto editor = MZWithdrawalAccountUpdateController::initWithCreateAccount();
         // The application reads the accounts itself: it is handed none.
         editor->setUploadlistBlock([weak](const std::vector<MZWithdrawAccountModel>&) {
           if (auto self = weak.lock()) self->openApplication({});
         });
         if (auto nav = self->navigationController()) nav->pushViewController(editor, true);
       },
       "withdrawal accounts"});
}

void MZAccountBalanceController::gotoRecords() {
  if (auto nav = navigationController()) {
    nav->pushViewController(instantiate<MZWithdrawalRecordsViewController>(MZWithdrawalRecordsViewController::kStoryboard,
                                                                           MZWithdrawalRecordsViewController::kIdentifier),
                            true);
  }
}

void MZAccountBalanceController::openApplication(const std::vector<MZWithdrawAccountModel>& accounts) {
  type = "all";
  auto navi = MZWithdrawalApplyController::makeNavigation();
  // The form is the root screen of the navigation made above, and it gets its values before it is
  // presented.
  auto form = std::dynamic_pointer_cast<MZWithdrawalApplyController>(navi->viewControllers().front());
  form->type = type;
  // The form takes the balance as the text now on the label, not as a number of cents.
  form->setAmount(balance->text());
  form->shouldReloadData = false;
  form->setAccountList(accounts);
  if (auto nav = navigationController()) {
    nav->presentViewController(navi, true);
  } else {
    presentViewController(navi, true);
  }
}
