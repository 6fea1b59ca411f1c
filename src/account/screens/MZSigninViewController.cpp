/*
 * Builds the sign-in form in code and runs the login. The button and the Return key of the
 * password field both end in signInAction, which checks the input, clears the previous session and
 * calls MZLoginViewModel. Success opens the shop list; failure goes to MZSigninFlow, which may
 * lead back to the forgotten-password page. The controls are held weakly by the screen, and
 * callbacks lock a weak pointer to it before touching it.
 */
#include "account/screens/MZSigninViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZSignOut.h"
#include "account/screens/MZLoginViewModel.h"
#include "account/screens/MZSigninFlow.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// Cuts blanks at both ends and keeps those inside: for "\t138 " first is 1 and last is 3, so
// substr(1, 3) gives "138". Line breaks are not removed.
std::string trimSpacesAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Empty or all-blank text has no first character to keep; going on with npos would make substr
  // throw.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// Lays the form out by fixed offsets; only widths follow the screen. It must run once and before
// anything locks the weak control fields, which are set at its end.
void MZSigninViewController::buildViews() {
  const double width = platform::Screen::main().bounds().size.width;
  // The height is the sum of what the box holds: 44 for the account, 1 for the line and 44 for the
  // password make 89.
  auto box = std::make_shared<platform::View>(
      platform::Rect(bgViewLeftConstraint, 100, width - bgViewLeftConstraint, 89));
  box->setBackgroundColor(platform::Color::whiteColor());
  auto account = std::make_shared<platform::TextField>(platform::Rect(kFieldsLeft, 0, width - 2 * kFieldsLeft, 44));
  account->setPlaceholder("手机号");
  account->setKeyboardType(platform::KeyboardType::NumberPad);
  auto line = std::make_shared<platform::View>(
      platform::Rect(spliteViewLeftConstraint, 44, width - spliteViewLeftConstraint, 1));
  line->setBackgroundColor(platform::Color::rgb255(217, 217, 217));
  auto password = std::make_shared<platform::TextField>(platform::Rect(kFieldsLeft, 45, width - 2 * kFieldsLeft, 44));
  password->setPlaceholder("密码");
  password->setSecureTextEntry(true);
  // The box ends at 100 + 89 = 189, so the button starts 20 below it. The link under it starts at
  // 263, which is 10 below the button's end at 209 + 44 = 253.
  auto sign = MZSigninFlow::makeStepButton(platform::Rect(kFieldsLeft, 209, width - 2 * kFieldsLeft, 44), "登录");
  auto forget =
      std::make_shared<platform::Button>(platform::ButtonType::System, platform::Rect(width - 115, 263, 100, 30));
  forget->setTitle("忘记密码？");

  view()->addSubview(box);
  box->addSubview(account);
  box->addSubview(line);
  box->addSubview(password);
  view()->addSubview(sign);
  view()->addSubview(forget);

  // The actions hold the screen weakly, since the screen's own view tree holds the controls; a
  // strong pointer here would close a cycle and keep the screen alive.
  account->addAction(platform::kEditingDidEndOnExit, [weak = weak_from_this()](platform::Control& c) {
    if (auto self = std::static_pointer_cast<MZSigninViewController>(weak.lock()))
      self->next2Psw(static_cast<platform::TextField&>(c));
  });
  password->addAction(platform::kEditingDidEndOnExit, [weak = weak_from_this()](platform::Control& c) {
    if (auto self = std::static_pointer_cast<MZSigninViewController>(weak.lock()))
      self->go2SignIn(static_cast<platform::TextField&>(c));
  });
  sign->addAction(platform::kTouchUpInside, [weak = weak_from_this()](platform::Control& c) {
    if (auto self = std::static_pointer_cast<MZSigninViewController>(weak.lock()))
      self->signInAction(static_cast<platform::Button&>(c));
  });
  forget->addAction(platform::kTouchUpInside, [weak = weak_from_this()](platform::Control& c) {
    if (auto self = std::static_pointer_cast<MZSigninViewController>(weak.lock()))
      self->forgetBtnAction(static_cast<platform::Button&>(c));
  });

  // These fields are weak and the local pointers end with this function, so from here on the view
  // tree keeps the controls alive.
  bgView = box;
  accountTxt = account;
  splitView = line;
  pswTxt = password;
  signBtn = sign;
}

void MZSigninViewController::viewDidLoad() {
  setTitle("登录");
  buildViews();
  const double screenWidth = platform::Screen::main().bounds().size.width;
  // The line and the box draw as 0.5-point outlines through a border layer of their own.
  if (auto line = splitView.lock()) {
    // Clipping hides the parts of the outline that lie outside. On a screen 320 wide the line is
    // 305 by 1, while the layer spans -0.5 to 305.5 across and 0.5 to 2 down, so only its top edge
    // remains visible.
    line->setClipsToBounds(true);
    auto border = std::make_shared<platform::Layer>(
        platform::Rect(-0.5, 0.5, screenWidth - spliteViewLeftConstraint + 1, line->frame().size.height + 0.5));
    border->setBorderWidth(0.5);
    border->setBorderColor(line->backgroundColor().value_or(platform::Color::clear()));
    line->layer().addSublayer(border);
    // Cleared only after the border has taken this colour; the other way round the border would
    // come out clear too.
    line->setBackgroundColor(platform::Color::clear());
  }
  if (auto box = bgView.lock()) {
    // Here the layer is as high as the box and only wider by 0.5 on each side, so clipping removes
    // the side edges and keeps top and bottom.
    box->setClipsToBounds(true);
    auto border = std::make_shared<platform::Layer>(
        platform::Rect(-0.5, 0, screenWidth - bgViewLeftConstraint + 1, box->frame().size.height));
    border->setBorderWidth(0.5);
    border->setBorderColor(platform::Color::rgb(0.85098, 0.85098, 0.85098, 1));
    box->layer().addSublayer(border);
  }
  // Offers the stored account name again; without one the field is left empty.
  if (auto account = accountTxt.lock()) account->setText(MZKeyChainController::sharedInstance()->accountName().value_or(""));
}

void MZSigninViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Reached again when a screen above goes away. Once a shop has been chosen there is nothing left
  // to do here, so the form removes itself.
  if (MZKeyChainController::sharedInstance()->hasChosenShop()) {
    // popViewController takes off whichever screen is on top, so it may run only while that screen
    // is this one.
    if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this) {
      navigation->popViewController(true);
    }
  }
}

void MZSigninViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  if (auto account = accountTxt.lock()) account->becomeFirstResponder();
}

void MZSigninViewController::next2Psw(platform::TextField&) {
  if (auto password = pswTxt.lock()) password->becomeFirstResponder();
}

// Return in the password field passes the real button on, because signInAction disables its sender
// for the length of the request.
void MZSigninViewController::go2SignIn(platform::TextField&) {
  if (auto sign = signBtn.lock()) signInAction(*sign);
}

void MZSigninViewController::signInAction(platform::Button& sender) {
  auto accountField = accountTxt.lock();
  auto passwordField = pswTxt.lock();
  if (!accountField || !passwordField) return;
  // Both values are trimmed before the checks, so input made of blanks alone counts as empty. A
  // password therefore loses blanks at its ends as well.
  const std::string account = trimSpacesAndTabs(accountField->text());
  const std::string password = trimSpacesAndTabs(passwordField->text());
  if (account.empty()) {
    MZSigninFlow::showSystemAlert("帐号不能为空");
    return;
  }
  if (password.empty()) {
    MZSigninFlow::showSystemAlert("密码不能为空");
    return;
  }
  // Disabled only after the checks, since the early returns above would otherwise leave the button
  // dead. The reply enables it again on success and on failure.
  sender.setEnabled(false);
  MZKeyChainController::putAccountWithName(account);
  // Whatever the last session left goes before another begins.
  MZSignOut::signedOut();
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());

  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  // The login uses the name as the key chain returns it, and the typed text only when it returns
  // none.
  const std::string userName = MZKeyChainController::sharedInstance()->accountName().value_or(account);
  MZLoginViewModel::login(userName, password,
                          {[weakSelf, account](const platform::Result<void>& signedIn) {
                            auto self = std::static_pointer_cast<MZSigninViewController>(weakSelf.lock());
                            // Taken down before the check on self, so the loading view goes even
                            // if the screen was released while the request ran.
                            MZViewControllerLoader::dismiss();
                            if (!self) return;
                            if (auto sign = self->signBtn.lock()) sign->setEnabled(true);
                            if (signedIn) {
                              platform::AdTrackingKit::shared()->onLogin(account);
                              // Reset before the list opens, because a finished login does not yet
                              // mean that a shop was picked.
                              MZKeyChainController::setTeamChoosed(false);
                              self->goToTeamList();
                              return;
                            }
                            std::weak_ptr<ViewController> again = self;
                            // The closure runs only for the wrong-password code, when the user
                            // asks to recover the password. It holds the screen weakly, as the
                            // alert can outlast it.
                            MZSigninFlow::showLoginFailure(signedIn.error().code, signedIn.error().message, [again] {
                              if (auto screen = std::static_pointer_cast<MZSigninViewController>(again.lock()))
                                screen->showForgetPasswordPage();
                            });
                          },
                           "sign-in"});
}

void MZSigninViewController::forgetBtnAction(platform::Button&) {
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZSigninFlow::showAlert("", "亲，你忘记密码了么？", "我没忘", std::string("找回密码"), [weakSelf](bool other) {
    auto self = std::static_pointer_cast<MZSigninViewController>(weakSelf.lock());
    // Cancel needs no action, and the page needs a living screen to be presented from, so both
    // conditions must hold.
    if (other && self) self->showForgetPasswordPage();
  });
}

void MZSigninViewController::showForgetPasswordPage() {
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::forgetPasswordURL(), true, true);
  if (!page) return;
  // Set while the page is not yet on screen, so that it applies from the first layout.
  page->extendsUnderBars = false;
  presentViewController(platform::NavigationController::make(page), true);
}

void MZSigninViewController::goToTeamList() { MZSigninFlow::goToTeamList(*this); }
