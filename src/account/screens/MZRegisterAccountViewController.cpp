/*
 * Takes a password and a nickname, registers the account under the name held by
 * MZKeyChainController, then signs in with the same password. signIn validates and sends the
 * registration, its answer calls loginAfterRegistration, and a successful login moves on to the
 * team list. The requests answer later, so their callbacks hold the screen weakly and check that
 * it still exists before touching it. Leaving through the back button asks for confirmation first
 * and skips the earlier registration steps.
 */
#include "account/screens/MZRegisterAccountViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "shell/statistics/PLHarrowenStatisticsChain.h"
#include "account/PLRegisterService.h"
#include "account/screens/MZLoginViewModel.h"
#include "account/screens/MZSigninFlow.h"
#include "platform/foundation/Utf16.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/kits/AnalyticsKit.h"
#include "service/MZAnalyticsServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/MZTextVerify.h"
#include "service/PLServiceError.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZFormRows.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "account/MZTrackingPings.h"

void MZRegisterAccountViewController::viewDidLoad() {
  // The fields start below the navigation bar, not under it.
  setExtendsUnderTopBars(false);
  setTitle("设置密码");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      [](platform::ViewController& screen) { static_cast<MZRegisterAccountViewController&>(screen).backBtnAction(); },
      shared_from_this()));
  const double width = platform::Screen::main().bounds().size.width;
  auto password = std::make_shared<platform::TextField>(platform::Rect(15, 20, width - 30, 44));
  password->setPlaceholder("8-20位数字和字母组合");
  password->setSecureTextEntry(true);
  auto nickname = std::make_shared<platform::TextField>(platform::Rect(15, 64, width - 30, 44));
  nickname->setPlaceholder("个人昵称");
  auto ok = MZSigninFlow::makeStepButton(platform::Rect(15, 128, width - 30, 44), "完成");
  ok->addAction(platform::kTouchUpInside, [weak = weak_from_this()](platform::Control& c) {
    if (auto self = std::static_pointer_cast<MZRegisterAccountViewController>(weak.lock()))
      self->signIn(static_cast<platform::Button&>(c));
  });
  // Two rows from y 20 lie behind the fields: the first field covers 20 to 64, the second 64 to
  // 108, and the button starts 20 points lower at 128. They are added first so that the fields are
  // drawn over them.
  view()->addSubview(MZFormRows::make(20, width, 2));
  view()->addSubview(password);
  view()->addSubview(nickname);
  view()->addSubview(ok);
  pswTxt = password;
  nicknameTxt = nickname;
  okBtn = ok;
}

void MZRegisterAccountViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // Once a shop is chosen the screen gives way to the root, and returns before the keyboard is
  // brought up.
  if (MZKeyChainController::sharedInstance()->hasChosenShop()) {
    if (auto navigation = navigationController()) navigation->popToRootViewController(true);
    return;
  }
  if (auto password = pswTxt.lock()) password->becomeFirstResponder();
}

void MZRegisterAccountViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  platform::Application::shared().endEditing();
}

// Reports the first rule that fails, in the order length, characters, nickname. A missing field
// counts as empty input, so a password control that is gone fails the length rule. For example, a
// 7-character password such as "abc1234" is refused for its length before its characters are
// looked at.
nlohmann::json MZRegisterAccountViewController::validateBeforeSignIn() const {
  auto password = pswTxt.lock();
  auto nickname = nicknameTxt.lock();
  const std::string psw = password ? password->text() : std::string();
  const std::size_t length = platform::utf16Length(psw);
  auto refuse = [](const char* message) { return nlohmann::json{{"result", false}, {"msg", message}}; };
  if (length < kMinPasswordLength || length > kMaxPasswordLength) return refuse("密码长度必须为8-20位");
  if (!MZTextVerify::haveLetterAndNumberWithPassWord(psw)) return refuse("密码必须包含数字和字母");
  if (!nickname || nickname->text().empty()) return refuse("请输入一个个人昵称");
  return {{"result", true}, {"msg", ""}};
}

void MZRegisterAccountViewController::signIn(platform::Button& sender) {
  const auto check = validateBeforeSignIn();
  if (!check["result"].get<bool>()) {
    MZSigninFlow::showSystemAlert(check["msg"].get<std::string>());
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // Blocks a second registration while this one is under way; the callback enables the button
  // again on success and failure alike.
  sender.setEnabled(false);
  const std::string userName = MZKeyChainController::sharedInstance()->accountName().value_or("");
  // The check has passed, so both fields exist here: a missing password field reads as length 0
  // and a missing nickname field is refused.
  const std::string password = pswTxt.lock()->text();
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  // The callback gets copies of the name and password, so the login uses what was registered even
  // if the fields have changed since.
  PLRegisterService::registerWithMobile(
      userName, password, nicknameTxt.lock()->text(),
      {[weakSelf, userName, password](platform::Result<PLRegisterModel> model) {
        auto self = std::static_pointer_cast<MZRegisterAccountViewController>(weakSelf.lock());
        if (self) {
          if (auto ok = self->okBtn.lock()) ok->setEnabled(true);
        }
        MZViewControllerLoader::dismiss();
        if (!model) {
          // A server answer brings its own text; other failures show the fixed one. The shown text
          // is also what the event reports.
          const std::string message =
              PLServiceError::isServerResponseError(model.error()) ? model.error().message : std::string("修改失败");
          MZNotificationManager::showNotificationwith(message);
          MZTalkingDataManager::sendEvent("register_failure", message);
          return;
        }
        // The id may be absent: the ping then gets 0, while the statistics chain gets the empty
        // value itself.
        const auto adminId = PLServiceError::integerValue(model->admin_id);
        MZTrackingPings::sendRegisterInfoWithAdimId(adminId.value_or(0), userName);
        platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)
            ->trackEvent("NewRegister", "", {{"args", "NewPost"}});
        PLHarrowenStatisticsChain::sharedManager().registerAccountEventWithAdminId(adminId);
        platform::Application::shared().endEditing();
        // The account exists by now whether or not the screen does; the login is skipped when the
        // screen is gone.
        if (self) self->loginAfterRegistration(userName, password);
      },
       "new account"});
}

void MZRegisterAccountViewController::loginAfterRegistration(const std::string& userName, const std::string& password) {
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZLoginViewModel::login(userName, password,
                          {[weakSelf, userName](const platform::Result<void>& signedIn) {
                            auto self = std::static_pointer_cast<MZRegisterAccountViewController>(weakSelf.lock());
                            if (!self) return;
                            if (signedIn) {
                              platform::AdTrackingKit::shared()->onLogin(userName);
                              self->goToTeamList();
                              return;
                            }
                            std::weak_ptr<ViewController> again = self;
                            // This callback opens the password page. It may run long after the
                            // login's answer, so it looks the screen up again.
                            MZSigninFlow::showLoginFailure(signedIn.error().code, signedIn.error().message, [again] {
                              auto screen = again.lock();
                              auto page = MZWebViewController::webViewWithUrl(MZURLHelper::retrivePasswordURL());
                              if (screen && page) screen->presentViewController(page, true);
                            });
                          },
                           "sign-in after registration"});
}

void MZRegisterAccountViewController::goToTeamList() { MZSigninFlow::goToTeamList(*this); }

void MZRegisterAccountViewController::backBtnAction() {
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZSigninFlow::showAlert("", "你确定要放弃注册并退出吗？", "取消", std::string("确定"), [weakSelf](bool other) {
    auto self = weakSelf.lock();
    if (!other || !self) return;
    auto navigation = self->navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // The screen below the three registration screens.
    if (stack.size() >= 4) {
      // Counts from the top: with five screens on the stack, index 5 - 4 = 1 is kept and the three
      // above it go. With three screens the unsigned 3 - 4 would wrap around, hence the size check
      // and the root as the fallback.
      navigation->popToViewController(stack[stack.size() - 4], true);
    } else {
      navigation->popToRootViewController(true);
    }
  });
}
