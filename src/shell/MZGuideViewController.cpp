/*
 * Runs the paged welcome screen and decides whether the main interface opens over it. Loading
 * builds the picture area, titles, dots and buttons beneath a splash, whose callback asks for a
 * token refresh and then shows the first picture and calls checkCredentials. Once that has
 * happened, viewDidAppear repeats the check at each appearance. Scrolling the titles drives the
 * picture: offset changes fade the current one, and the end of the deceleration replaces it with
 * the one for the new page.
 */
#include "shell/MZGuideViewController.h"

#include <cmath>

#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/Window.h"
#include "shop/MZShopManagerController.h"
#include "shell/MZGuideViews.h"
#include "ui/MZViewControllerLoader.h"
#include "account/MZTokenLife.h"

namespace {
constexpr long kGuidePages = 3;
const platform::Color kRed = platform::Color::rgb255(255, 80, 80);

// What each page says under its picture: the showcase of the shop's tools, the goods, the share.
struct GuidePage {
  const char* title;
  const char* words;
};
constexpr GuidePage kPages[kGuidePages] = {
    {"随时随地管店铺", "商品、订单、客户、营销，一部手机全搞定"},
    {"轻松发布商品", "拍照上传，几步就能开卖"},
    {"一键分享推广", "分享到微信、QQ、QQ空间、朋友圈和微博"},
};

// Where the guide's segues lead: the sign-in and registration screens of the account screens.
constexpr const char* kSigninStoryboard = "Signin";
constexpr const char* kSigninScreen = "MZSigninViewController";
constexpr const char* kRegisterScreen = "MZRegisterPhoneViewController";

// Returns a factory, so the screen is instantiated when the segue asks for it and not when the
// guide loads. The lambda keeps the bare pointer, so the identifier must outlive the segue, as the
// string constants here do. A failed lookup is logged and gives null.
platform::ViewController::DestinationFactory screen(const char* identifier) {
  return [identifier]() -> std::shared_ptr<platform::ViewController> {
    auto made = platform::ScreenRegistry::shared().instantiate(kSigninStoryboard, identifier);
    if (!made) {
      platform::logError("guide: " + made.error().describe());
      return nullptr;
    }
    return *made;
  };
}
}  // namespace

void MZGuideViewController::qualifyBtns(platform::Button& button, platform::Color borderColor, platform::Color) {
  button.layer().setCornerRadius(2);
  button.setClipsToBounds(true);
  button.layer().setBorderColor(borderColor);
  button.layer().setBorderWidth(1);
}

void MZGuideViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The bar is hidden here; the name is what the text display calls the screen. The bar's item
  // has no title, as on the phone, so the screens pushed from here go back with the bundle's "Back".
  setTitle("欢迎");
  navigationItem().setTitle(std::nullopt);
  // The launch picture stays under the splash until the splash ends.
  auto snapshot = std::make_shared<platform::View>(platform::Screen::main().bounds());
  // The callbacks below take a weak pointer, because they are handed to objects this controller
  // owns and a shared one could keep it alive through its own members. shared_from_this needs a
  // shared_ptr to own the controller before its view loads.
  std::weak_ptr<MZGuideViewController> weak = std::static_pointer_cast<MZGuideViewController>(shared_from_this());
  splashViewController_ = std::make_shared<MZSplashViewController>(snapshot, [weak](MZSplashViewController&) {
    // The refresh result is not looked at: after a failure too the guide goes on, and
    // checkCredentials judges by the session itself.
    MZTokenLife::refreshIfAging({[weak](const platform::Result<void>&) {
                                                                 auto self = weak.lock();
                                                                 if (!self) return;
                                                                 // Until this is set, viewDidAppear leaves the
                                                                 // decision to this callback; setting it lets later
                                                                 // appearances decide again.
                                                                 self->afterSplash_ = true;
                                                                 self->addShowcaseView();
                                                                 self->checkCredentials();
                                                               },
                                                               "token refresh after the splash"});
  });
  splashViewController_->view()->setFrame(view()->bounds());
  splashViewController_->view()->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  addChildViewController(splashViewController_);
  view()->addSubview(splashViewController_->view());
  // The picture area above, the paged titles and their dots below.
  const auto bounds = view()->bounds();
  frameView_ = std::make_shared<platform::View>(platform::Rect{0, 64, bounds.size.width, bounds.size.width});
  // The splash view is already in place, so the explicit indexes 0 to 2 here and from 3 for the
  // buttons slide the guide's own views beneath it. A plain addSubview would put them over the
  // splash.
  view()->insertSubview(frameView_, 0);
  titleScrollView_ = std::make_shared<platform::ScrollView>(
      platform::Rect{0, bounds.size.height - 180, bounds.size.width, 60});
  // One page is one view width, so a width of 375 gives a content width of 1125 and pages that
  // start at 0, 375 and 750.
  titleScrollView_->setContentSize({bounds.size.width * kGuidePages, 60});
  titleScrollView_->setPagingEnabled(true);
  titleScrollView_->setScrollDelegate(std::static_pointer_cast<MZGuideViewController>(shared_from_this()));
  for (long page = 0; page < kGuidePages; ++page) {
    const double left = bounds.size.width * static_cast<double>(page);
    auto title = std::make_shared<platform::Label>(platform::Rect{left, 6, bounds.size.width, 26});
    title->setText(kPages[page].title);
    title->setFont(platform::Font::boldSystem(20));
    title->setTextColor(platform::Color::rgb255(51, 51, 51));
    title->setTextAlignment(platform::TextAlignment::Center);
    titleScrollView_->addSubview(title);
    auto words = std::make_shared<platform::Label>(platform::Rect{left + 15, 36, bounds.size.width - 30, 18});
    words->setText(kPages[page].words);
    words->setFont(platform::Font::system(13));
    words->setTextColor(platform::Color::rgb255(153, 153, 153));
    words->setTextAlignment(platform::TextAlignment::Center);
    titleScrollView_->addSubview(words);
  }
  view()->insertSubview(titleScrollView_, 1);
  pageControl_ = std::make_shared<platform::PageControl>(platform::Rect{0, bounds.size.height - 120, bounds.size.width, 20});
  pageControl_->setNumberOfPages(kGuidePages);
  // The platform's white dots would vanish on the guide's white ground.
  pageControl_->setPageIndicatorTintColor(platform::Color::rgb255(221, 221, 221));
  pageControl_->setCurrentPageIndicatorTintColor(kRed);
  view()->insertSubview(pageControl_, 2);
  // Sign-in on the left, registration on the right, under the pages.
  const double buttonWidth = (bounds.size.width - 45) / 2;
  // The 45 points taken off the width are three gaps of 15. At a width of 375 both buttons are 165
  // wide, the left one from 15 to 180 and the right one from 195 to 360.
  loginBtn_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                 platform::Rect{15, bounds.size.height - 80, buttonWidth, 40});
  loginBtn_->setTitle(std::string("登录"));
  loginBtn_->setTitleColor(kRed);
  registeBtn_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                   platform::Rect{30 + buttonWidth, bounds.size.height - 80, buttonWidth, 40});
  registeBtn_->setTitle(std::string("注册"));
  registeBtn_->setTitleColor(platform::Color::whiteColor());
  registeBtn_->setBackgroundColor(kRed);
  qualifyBtns(*loginBtn_, kRed, platform::Color::whiteColor());
  qualifyBtns(*registeBtn_, kRed, kRed);
  addSegue(kLoginSegue, platform::SegueKind::Push, screen(kSigninScreen));
  addSegue(kRegisterSegue, platform::SegueKind::Push, screen(kRegisterScreen));
  // Under the splash, which covers everything until it ends.
  std::size_t place = 3;
  for (const auto& [button, segue] : {std::pair{loginBtn_, kLoginSegue}, std::pair{registeBtn_, kRegisterSegue}}) {
    // The init-capture makes a plain variable of segue, since C++17 does not let a lambda capture
    // a structured binding directly.
    button->addAction(platform::kTouchUpInside, [weak, segue = segue](platform::Control&) {
      auto self = weak.lock();
      if (!self) return;
      if (auto shown = self->performSegue(segue); !shown) platform::logError("guide: " + shown.error().describe());
    });
    view()->insertSubview(button, place++);
  }
  showingView_ = nullptr;
}

// Runs for both segues, but the registration one alone reports an event.
void MZGuideViewController::prepareForSegue(platform::StoryboardSegue& segue, const std::any&) {
  if (segue.identifier() == kRegisterSegue) MZTalkingDataManager::sendEvent("register_click");
}

std::shared_ptr<platform::View> MZGuideViewController::buildGuideView(long page) {
  // The leading :: selects the free function; the bare name would find this one-argument method
  // first and not compile.
  auto picture = ::buildGuideView(page, frameView_->frame());
  if (!picture) return nullptr;
  // The factor against the 320-point design, 1.171875 at a width of 375. It and needKeepCenter
  // must be set before the picture gets a superview, because the scaling happens at that moment.
  picture->radio = platform::Screen::main().bounds().size.width / 320;
  picture->needKeepCenter = true;
  // The picture is added over the other views, so it must let touches through to what lies
  // beneath.
  picture->setUserInteractionEnabled(false);
  picture->setBackgroundColor(platform::Color::clear());
  return picture;
}

void MZGuideViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
  const double width = scrollView.bounds().size.width;
  if (width <= 0) return;
  // At a width of 375 an offset of 750 gives page 2. A small negative offset, as in a bounce
  // before the first page, still gives page 0 because of the absolute value.
  const long page = static_cast<long>(std::floor(std::fabs(scrollView.contentOffset().x) / width));
  // Set even when the picture stays, since scrollViewDidScroll measures its fade from this page.
  pageControl_->setCurrentPage(page);
  // Landing back on the page already shown keeps its picture, so the entry animation does not
  // start again.
  if (page >= kGuidePages || (showingView_ && showingPage_ == page)) return;
  if (showingView_) showingView_->removeFromSuperview();
  showingView_ = buildGuideView(page);
  showingPage_ = page;
  if (showingView_) view()->addSubview(showingView_);
}

void MZGuideViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (!showingView_) return;
  const double W = platform::Screen::main().bounds().size.width;
  const double x = scrollView.contentOffset().x;
  const double at = static_cast<double>(pageControl_->currentPage()) * W;
  // With W 375 on page 1 (at 375), an offset of 525 gives 1 - 150 / 375 = 0.6; the line below
  // gives the same 0.6 at 225 on the other side.
  if (x > at) showingView_->setAlpha(1 - (x - at) / W);
  if (x < at) showingView_->setAlpha(1 - (at - x) / W);
}

void MZGuideViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  // Another screen may leave its alert here; it goes once the merchant is back.
  MZShopManagerController::dismissLocationAlert();
}

void MZGuideViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // Sign-in and registration are pushed from here, so the bar hidden in viewWillAppear has to come
  // back for them.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void MZGuideViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  if (MZKeyChainController::sharedInstance()->checkTeamIfValid()) {
    addShowcaseView();
    // A newly added picture lies in front of everything, so a splash that is still running has to
    // be raised over it again.
    if (splashViewController_) view()->bringSubviewToFront(*splashViewController_->view());
  }
  if (afterSplash_) checkCredentials();
}

void MZGuideViewController::addShowcaseView() {
  // Both the splash callback and viewDidAppear call this; whichever comes second must not stack
  // another picture or reset the page.
  if (showingView_) return;
  showingView_ = buildGuideView(0);
  showingPage_ = 0;
  view()->addSubview(showingView_);
}

// Clearing the pointer makes later calls return at once, which matters because checkCredentials
// can run many times.
void MZGuideViewController::dismissSplashView() {
  if (!splashViewController_) return;
  splashViewController_->view()->removeFromSuperview();
  splashViewController_->removeFromParentViewController();
  splashViewController_ = nullptr;
}

void MZGuideViewController::removeSwitchSnapshot() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  // Only a direct subview of the window is the snapshot; a screen's own view may use the tag.
  const auto subviews = window->subviews();
  // The loop walks a copy of the list, since removing subviews while iterating over the window's
  // own could invalidate the iteration.
  for (const auto& subview : subviews) {
    if (subview->tag() == kSwitchSnapshotTag) subview->removeFromSuperview();
  }
}

// Presents the main interface for a valid session. With no valid session, or when the main
// interface cannot be instantiated, it takes the splash and the snapshot away at once, which
// leaves the guide's pages in view.
void MZGuideViewController::checkCredentials() {
  // A presented navigation controller counts as the main interface being open already, so it is
  // not presented a second time.
  if (std::dynamic_pointer_cast<platform::NavigationController>(presentedViewController())) return;
  MZViewControllerLoader::dismiss();
  auto session = MZKeyChainController::sharedInstance();
  if (!session->checkTeamIfValid()) {
    session->forgetChosenShop();
    dismissSplashView();
    removeSwitchSnapshot();
    return;
  }
  auto main = platform::ScreenRegistry::shared().instantiate(kMainStoryboard, kMainIdentifier);
  if (!main) {
    platform::logError("guide: main interface: " + main.error().describe());
    dismissSplashView();
    removeSwitchSnapshot();
    return;
  }
  std::weak_ptr<MZGuideViewController> weak = std::static_pointer_cast<MZGuideViewController>(shared_from_this());
  // The splash and the snapshot stay until the presentation completes, so the guide does not show
  // in between. The snapshot belongs to the window, so it is removed even if this controller is
  // gone by then.
  presentViewController(*main, false, [weak] {
    if (auto self = weak.lock()) self->dismissSplashView();
    removeSwitchSnapshot();
  });
}
