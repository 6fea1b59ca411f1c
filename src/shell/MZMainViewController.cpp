/*
 * Builds the signed-in tab bar and keeps its title bar and red dots in step with push flags, chat
 * messages and the server's menu stamps. viewDidLoad subscribes first, then makes the tabs, asks
 * for stamps and last routes a parked push. Each tab change goes through setSelectedIndex, which
 * fills the navigation item from the tab and clears its dot. Tabs are recognised by title, since
 * More sits at index 2 or 3 depending on the admin level. Stamp answers come back through
 * refreshBadge, which runs one request at a time, to showMenuStamps.
 */
#include "shell/MZMainViewController.h"

#include <algorithm>
#include <array>
#include <utility>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/screens/MZAccountService.h"
#include "chat/MZSocketManager.h"
#include "customers/screens/MZCustomerViewController.h"
#include "marketing/screens/MZMarketCollectionController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "shell/APNSDataHandler.h"
#include "shell/MZGuideViewController.h"
#include "shell/MZHomeGuideView.h"
#include "shell/MZTabbarService.h"
#include "shop/MZCheckVersionService.h"
#include "shop/MZShopService.h"
#include "stats/MZOverviewViewController.h"
#include "ui/MZBadgeView.h"
#include "ui/MZColorManager.h"
#include "ui/MZTabbarProtocol.h"
#include "web/MZURLHelper.h"
#include "account/MZPushRegistration.h"

namespace {

// The parked push payload, forgotten at launch.
struct ParkedPushSlot {
  // Null until handOver parks a payload; viewDidLoad sets it back to null when it takes the
  // payload out.
  nlohmann::json payload;
};
// Returns a reference to the slot itself, so assigning to the result parks a payload and
// std::exchange on it empties the slot.
nlohmann::json& parkedPush() { return platform::resettableSingleton<ParkedPushSlot>().payload; }

// These are lookup keys as well as labels: cleanNofifyWithType and showMenuStamps compare a tab's
// title with them to learn which tab it is. A tab titled otherwise would lose its dot handling.
constexpr std::array<const char*, 4> kTitles = {"店铺", "客户", "营销", "更多"};
// The normal and selected pictures of each title's tab.
constexpr std::array<std::pair<const char*, const char*>, 4> kTabImages = {{
    {"tab_shopstatus_normal", "tab_shopstatus_selected"},
    {"tab_customer_normal", "tab_customer_selected"},
    {"tab_goods_normal", "tab_goods_selected"},
    {"tab_more_normal", "tab_more_selected"},
}};

// A missing tab picture leaves the tab with its title only.
std::shared_ptr<platform::Image> tabImage(const char* name) {
  auto loaded = platform::ImageCodec::named(name);
  if (!loaded) {
    platform::logWarning("tab bar: " + loaded.error().describe());
    return nullptr;
  }
  return *loaded;
}

// A screen that cannot be made is replaced by a blank controller, so makeTabs gets no null pointer
// and the tabs after it keep their places.
std::shared_ptr<platform::ViewController> fromStoryboard(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) {
    platform::logError("tab bar: " + made.error().describe());
    return std::make_shared<platform::ViewController>();
  }
  return *made;
}

}  // namespace

// The tab bar is made inside a navigation controller; setNavgationAfterChangeIndex and the routing
// of a parked push reach it through navigationController().
void MZMainViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier, [] {
    return platform::NavigationController::make(std::make_shared<MZMainViewController>());
  });
}

std::string MZMainViewController::titleAt(std::size_t position) {
  return position < kTitles.size() ? kTitles[position] : std::string();
}

MZMainViewController::~MZMainViewController() = default;

bool MZMainViewController::adminLevelZero() const { return MZShopRights::shared().level() == 0; }

void MZMainViewController::viewDidLoad() {
  platform::TabBarController::viewDidLoad();
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers and the push subscription hold the tab bar weakly, so they do not keep it alive;
  // each callback locks the pointer and does nothing once the tab bar is gone.
  std::weak_ptr<platform::ViewController> weak = shared_from_this();
  auto self = [weak] { return std::static_pointer_cast<MZMainViewController>(weak.lock()); };
  unreadObserver_ = center.addObserver(APNSManager::kUnreadNotification, [self](const platform::Notification& n) {
    // The is_object test has to come first, because value() throws on JSON that is not an object,
    // and a notification may carry no user info.
    const bool chatOnly = n.userInfo.is_object() && n.userInfo.value(APNSManager::kChatOnlyKey, false);
    if (auto s = self()) s->receiveUnreadNotifi(chatOnly);
  });
  messageObserver_ = center.addObserver(MZSocketManager::kUnreadMessage, [self](const auto&) {
    if (auto s = self()) s->handleUnreadMessage();
  });
  activeObserver_ = center.addObserver(platform::kApplicationDidBecomeActiveNotification, [self](const auto&) {
    if (auto s = self()) s->becomeActiveAction();
  });
  auto& push = APNSManager::sharedInstance();
  push.setApnsDisposable(push.receiveAPNSSignal().subscribe([self](const nlohmann::json& payload) {
    if (auto s = self()) s->handOver(payload);
  }));
  auto session = MZKeyChainController::sharedInstance();
  // Comes before makeTabs, which reads the admin level from the same object to decide whether
  // there is a marketing tab.
  MZShopRights::shared().updatePermission();
  // A failed read and an empty stored address both count as missing, so either one leads to a
  // request; the logo below follows the same rule.
  if (session->fetchUserAvatar().value_or(std::string()).empty()) getUserAvatar();
  if (session->fetchTeamLogo().value_or(std::string()).empty()) getTeamLogo();
  makeTabs();
  setTabBarLook();
  setDelegate(std::static_pointer_cast<MZMainViewController>(shared_from_this()));
  // Asked after makeTabs because showMenuStamps walks the tabs. The true marks this as the refresh
  // that may show the guide and set the customers dot.
  refreshBadge(true);
  checkAppVersion();
  auto& parked = parkedPush();
  // std::exchange empties the slot before handleApns runs, so a payload is routed once and a later
  // load of the tab bar does not open it again.
  if (parked.is_object() && !parked.empty()) handleApns(navigationController(), std::exchange(parked, nullptr));
}

void MZMainViewController::makeTabs() {
  std::vector<std::shared_ptr<platform::ViewController>> tabs = {
      fromStoryboard(MZOverviewViewController::kStoryboard, MZOverviewViewController::kIdentifier),
      fromStoryboard(MZCustomerViewController::kStoryboard, MZCustomerViewController::kIdentifier),
  };
  if (!adminLevelZero()) tabs.push_back(MZMarketCollectionController::create());
  // The More tab builds after the shell, with the chat back end its notices need.
  tabs.push_back(fromStoryboard("Tabbar", "more"));
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // Maps a tab's index to its row in kTitles and kTabImages; the last tab is More, row 3. With
    // four tabs, indexes 0 to 3 keep their numbers. At admin level 0 there are three, and index 2
    // becomes row 3, skipping the marketing row.
    const std::size_t position = i == tabs.size() - 1 ? 3 : i;
    const std::string title = titleAt(position);
    // Both titles are needed: showMenuStamps reads the controller's, while cleanNofifyWithType and
    // handleUnreadMessage go by the tab bar item's.
    tabs[i]->setTitle(title);
    auto& item = tabs[i]->tabBarItem();
    item.setTitle(title);
    item.setImage(tabImage(kTabImages[position].first));
    item.setSelectedImage(tabImage(kTabImages[position].second));
  }
  setViewControllers(tabs);
  // The platform's own first selection does not pass through setSelectedIndex; the bar, the dots
  // and the push token follow the tab only there.
  setSelectedIndex(0);
}

void MZMainViewController::setTabBarLook() {
  auto bar = tabBar();
  bar->setSelectedTintColor(platform::Color::rgb255(255, 80, 80));
  bar->setShadowImage(MZColorManager::imageWithColor(platform::Color::rgb255(208, 212, 214)));
  bar->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(248, 248, 248)));
}

// Turns a row of kTitles into the index of its tab bar button. At admin level 0 the More row, 3,
// is button 2; other values pass unchanged, so 2 also means the More button there.
std::size_t MZMainViewController::buttonPosition(std::size_t index) const {
  return index == 3 && adminLevelZero() ? 2 : index;
}

void MZMainViewController::setSelectedIndex(std::size_t index) {
  platform::TabBarController::setSelectedIndex(index);
  setNavgationAfterChangeIndex(index);
  MZPushRegistration::sharedInstance().sendStoredToken(true);
}

void MZMainViewController::setNavgationAfterChangeIndex(std::size_t index) {
  const auto tabs = viewControllers();
  if (index >= tabs.size()) return;
  auto* tab = dynamic_cast<MZTabbarProtocol*>(tabs[index].get());
  auto& item = navigationItem();
  if (tab) {
    auto titleView = tab->titleViewForTabbarNav();
    // Set even when null, so that the previous tab's title view goes away; the text title is used
    // just in that case.
    item.setTitleView(titleView);
    if (!titleView) item.setTitle(tab->titleForTabbarNav());
    item.setRightBarButtonItems(tab->rightButtonsForTabbarNav());
    item.setLeftBarButtonItems(tab->leftButtonsForTabbarNav());
    // The bar shows an item as it was when shown; the tab bar's item changes while it is on top.
    if (auto nav = navigationController()) nav->updateNavigationBar();
  }
  // Passes the title and not the index, because index 2 is marketing or More depending on the
  // admin level.
  cleanNofifyWithType(tabs[index]->tabBarItem().title());
}

void MZMainViewController::cleanNofifyWithType(const std::string& title) {
  auto& push = APNSManager::sharedInstance();
  if (title == kTitles[0]) {
    cleanUnreadNotifi(0);
  } else if (title == kTitles[1]) {
    push.messagesAndFansSeen();
    cleanUnreadNotifi(1);
  } else if (title == kTitles[2]) {
    // The marketing tab reloads only if it carried a dot, so opening it with nothing new marked
    // sends no fetch from here.
    if (cleanUnreadNotifi(2)) {
      for (const auto& tab : viewControllers()) {
        if (auto market = std::dynamic_pointer_cast<MZMarketCollectionController>(tab)) {
          market->fetchNewData();
          break;
        }
      }
    }
  } else if (title == kTitles[3]) {
    push.systemNoticesSeen();
    cleanUnreadNotifi(3);
  }
}

// The tagged subview on the button is the sole record of a dot; there is no separate flag to keep
// in step. A position past the last button answers false.
bool MZMainViewController::hasDot(std::size_t position) {
  const auto& buttons = tabBar()->buttons();
  return position < buttons.size() && buttons[position]->viewWithTag(kDotTag) != nullptr;
}

// Can be repeated freely: a second request for a dot adds no second badge, removing an absent one
// does nothing, and a position past the last button is ignored.
void MZMainViewController::setDot(std::size_t position, bool wanted) {
  const auto& buttons = tabBar()->buttons();
  if (position >= buttons.size()) return;
  const auto& button = buttons[position];
  auto dot = button->viewWithTag(kDotTag);
  if (wanted && !dot) {
    // Places an 8 by 8 badge just right of the button's middle: on a button 80 wide it starts at
    // 40 + 9 = 49 and ends at 57. The width is read once, when the badge is made.
    auto badge = std::make_shared<MZBadgeView>(
        platform::Rect{button->frame().size.width / 2 + 9, 5, 8, 8});
    badge->setTag(kDotTag);
    button->addSubview(badge);
  } else if (!wanted && dot) {
    dot->removeFromSuperview();
  }
}

bool MZMainViewController::cleanUnreadNotifi(std::size_t index) {
  const auto position = buttonPosition(index);
  // Read before the removal, since afterwards the answer would be false every time;
  // cleanNofifyWithType uses it to decide on the marketing reload.
  const bool had = hasDot(position);
  setDot(position, false);
  return had;
}

// Recomputes one dot from the stored flags, so it can take a dot off as well as put one on. The
// customers dot needs a message or fans flag and another tab in front. Before the first stamps
// arrive, menuStamp_ is empty and the shop's answer is false.
void MZMainViewController::changeNotifiStateWithIndex(std::size_t position) {
  const auto& push = APNSManager::sharedInstance();
  bool wanted = false;
  if (position == 0) wanted = menuStamp_ && menuStamp_->shop_stamp;
  if (position == 3) wanted = push.hasSystemNotification() && selectedIndex() != 3;
  if (position == 1) wanted = (push.hasMessageNotification() || push.hasFansNotification()) && selectedIndex() != 1;
  setDot(position, wanted);
}

void MZMainViewController::receiveUnreadNotifi(bool chatOnly) {
  // The observer is added before makeTabs runs, so there may be no customers tab yet; the flags
  // stay in APNSManager either way.
  if (viewControllers().size() > 1) changeNotifiStateWithIndex(1);
  // The server's stamps carry the other tabs' marks, the More tab's after a system notice. The
  // chat's lines change none of them: a trickle of lines would keep a request always out on the
  // gateway's one connection, ahead of the merchant's own.
  if (!chatOnly) refreshBadge(false);
}

// Only turns the customers dot on; opening that tab is what clears it. The title test makes sure
// that the second tab really is the customers one.
void MZMainViewController::handleUnreadMessage() {
  const auto tabs = viewControllers();
  if (tabs.size() < 2 || tabs[1]->tabBarItem().title() != kTitles[1]) return;
  if (selectedIndex() != 1) setDot(1, true);
}

std::shared_ptr<platform::ViewController> MZMainViewController::getCurrentVC() {
  auto& app = platform::Application::shared();
  auto window = app.keyWindow();
  // The key window may lie above the app's own, as an alert's does. The first window at normal
  // level is taken instead; if there is none, the key window stays.
  if (window && window->windowLevel() != platform::Window::kLevelNormal) {
    for (const auto& w : app.windows()) {
      if (w->windowLevel() == platform::Window::kLevelNormal) {
        window = w;
        break;
      }
    }
  }
  if (!window) return nullptr;
  // A presented screen covers the one presenting it, so the front is the last of the chain.
  auto found = window->rootViewController();
  while (found && found->presentedViewController()) found = found->presentedViewController();
  // Applies when the front of the chain is itself a tab bar. When it is the navigation controller
  // from registerScreens, the branch below answers with the top of its stack, which is this tab
  // bar while nothing is pushed on it.
  if (auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(found)) {
    auto selected = tabs->selectedViewController();
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(selected)) return nav->topViewController();
    return selected;
  }
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(found)) return nav->topViewController();
  return found;
}

const nlohmann::json& MZMainViewController::parkedPayload() { return parkedPush(); }

void MZMainViewController::handOver(const nlohmann::json& payload) {
  if (!payload.is_object() || payload.empty()) return;
  APNSManager::sharedInstance().clear();
  auto front = getCurrentVC();
  auto nav = front ? front->navigationController() : nullptr;
  // The payload waits when there is no stack to open it on or when the guide is at the bottom of
  // the stack. The empty test guards the front() call after it.
  if (!nav || nav->viewControllers().empty() ||
      std::dynamic_pointer_cast<MZGuideViewController>(nav->viewControllers().front())) {
    // There is one slot, so a newer payload replaces one still waiting. It is read at the end of a
    // tab bar's viewDidLoad.
    parkedPush() = payload;
    return;
  }
  handleApns(nav, payload);
}

void MZMainViewController::handleApns(const std::shared_ptr<platform::NavigationController>& nav,
                                      const nlohmann::json& userInfo) {
  if (!nav || !userInfo.is_object() || userInfo.empty()) return;
  // An open search on the top screen is closed before the router is given the stack.
  if (auto top = nav->topViewController(); top && top->searchDisplayController()) {
    top->searchDisplayController()->setActive(false, false);
  }
  APNSDataHandler::handleAPNSData(userInfo, std::static_pointer_cast<MZMainViewController>(shared_from_this()), nav);
  refreshBadge(false);
}

void MZMainViewController::refreshBadge(bool first) {
  // Without a valid session the call is dropped, not queued, and the first mark goes with it.
  if (!MZKeyChainController::checkValidState()) return;
  // One request out at a time: changes while it is out are asked for once, after its answer.
  if (stampRequestOut_) {
    stampAgain_ = true;
    // Once any waiting call was a first one, the follow-up is too: calls with false, true, false
    // during one request lead to a single refreshBadge(true).
    stampAgainFirst_ = stampAgainFirst_ || first;
    return;
  }
  // Set before the request is sent; were it set afterwards, an answer given during the call would
  // leave it true and block later refreshes.
  stampRequestOut_ = true;
  std::weak_ptr<platform::ViewController> weak = shared_from_this();
  MZTabbarService::getMenuStampModelWithBlock(
      {[weak, first](platform::Result<std::optional<MZMenuStampModel>> stamps) {
         auto self = std::static_pointer_cast<MZMainViewController>(weak.lock());
         if (!self) return;
         // Cleared on failure too, and before the follow-up below, which would otherwise find a
         // request still out and queue itself again.
         self->stampRequestOut_ = false;
         // A failed answer leaves the dots and menuStamp_ as they were, but a queued refresh is
         // still sent.
         if (stamps) self->showMenuStamps(first, *stamps);
         if (std::exchange(self->stampAgain_, false)) self->refreshBadge(std::exchange(self->stampAgainFirst_, false));
       },
       "menu stamps"});
}

void MZMainViewController::showMenuStamps(bool first, const std::optional<MZMenuStampModel>& stamps) {
  // Stands before the test for missing stamps, so a successful answer without a model still shows
  // the guide.
  if (first) {
    if (auto guide = MZHomeGuideView::sharedInstance()) guide->show();
  }
  menuStamp_ = stamps;
  // An answer without a model empties menuStamp_ but leaves the dots on the buttons untouched.
  if (!menuStamp_) return;
  const auto& stamp = *menuStamp_;
  const auto tabs = viewControllers();
  const std::size_t moreIndex = buttonPosition(3);
  for (std::size_t n = 0; n < tabs.size(); ++n) {
    const std::string title = tabs[n]->title();
    bool wanted = false;
    if (title == kTitles[0]) wanted = stamp.shop_stamp;
    if (title == kTitles[1]) wanted = stamp.fans_stamp;
    if (title == kTitles[2]) wanted = stamp.market_stamp;
    if (title == kTitles[3]) {
      wanted = stamp.more_stamp;
      if (wanted && selectedIndex() == moreIndex) {
        if (auto more = std::dynamic_pointer_cast<MZTabbarProtocol>(tabs[n])) more->fetchNewData();
      }
    }
    // Later refreshes leave the customers dot to the chat and push flags.
    if (first || n != 1) setDot(n, wanted);
    // Runs after the stamp was applied, so the tab in front ends without a dot whatever the server
    // says; this also covers the customers tab, which later refreshes skip above.
    if (n == selectedIndex()) setDot(n, false);
  }
}

void MZMainViewController::becomeActiveAction() {
  checkAppVersion();
  refreshBadge(false);
}

void MZMainViewController::checkAppVersion() {
  if (!MZKeyChainController::sharedInstance()->needShowCheckApp()) return;
  // The prompt is answered by this tab bar, so the check holds it until the answer.
  auto self = std::static_pointer_cast<MZMainViewController>(shared_from_this());
  MZCheckVersionService::checkeVersionWithBlock(
      {[self](platform::Result<std::optional<MZUpgradeModel>> answer) {
         // A failed or empty answer returns before appCheckTime is written, so it does not count
         // as a check made.
         if (!answer || !*answer) return;
         const auto& model = **answer;
         char now[64];
         // Written as text with six decimals: 1700000000 seconds becomes 1700000000.000000, 17
         // characters, well within the buffer.
         std::snprintf(now, sizeof now, "%f", platform::toUnixSeconds(platform::RunLoop::main().now()));
         auto& defaults = platform::UserDefaults::standard();
         defaults.set("appCheckTime", std::string(now));
         if (auto saved = defaults.synchronize(); !saved) platform::logWarning("version check time: " + saved.error().describe());
         const auto screen = platform::Screen::main().bounds();
         std::shared_ptr<MZUpradeView> prompt;
         // Tested before need_upgrade, so a version that is no longer valid gets the forced prompt
         // even if both are set.
         if (!model.is_valid) {
           // The prompt is 310 wide or leaves 20 on each side, whichever is narrower. A screen 320
           // wide gives 280, starting at 160 - 140 = 20; one 390 wide gives 310, starting at 40.
           const double w = screen.size.width - 40 < 310 ? screen.size.width - 40 : 310;
           prompt = MZUpradeView::make({screen.size.width / 2 - w / 2, screen.size.height / 4, w, 30}, 1);
           prompt->titleLabel->setText("为了您更好的使用，请更新商家版到最新版本");
         } else if (model.need_upgrade) {
           prompt = MZUpradeView::make({screen.size.width / 2 - 135, screen.size.height / 4, 270, 30}, 2);
           prompt->titleLabel->setText(model.title);
           prompt->message = model.content;
         } else {
           return;
         }
         prompt->delegate = self;
         prompt->viewLayout();
         prompt->show();
       },
       "version check"});
}

void MZMainViewController::confirmBtnClick(platform::Control&) {
  platform::Application::shared().openURL(MZURLHelper::mzvAppStoreURL());
}

void MZMainViewController::getUserAvatar() {
  const auto adminId = MZKeyChainController::sharedInstance()->adminId();
  // An unknown admin id is passed on as no value, not as a made-up number.
  MZAccountService::getAccountById(adminId ? std::optional<std::string>(std::to_string(*adminId)) : std::nullopt,
                                   {[](platform::Result<MZAccountModel> account) {
                                      if (!account) return MZErrorToast::show(account.error(), "服务器请求错误");
                                      // The session keeps the address with the thumbnail suffix, as it keeps the logo.
                                      MZKeyChainController::sharedInstance()->saveUserAvatar(account->avatar.value_or(std::string()));
                                    },
                                    "user avatar"});
}

void MZMainViewController::getTeamLogo() {
  MZShopService::getShopInfoWithAddStatus(std::nullopt, {[](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    if (info) {
      MZKeyChainController::sharedInstance()->saveTeamLogo(info->logo());
      return;
    }
    // Just errors that came from the server are shown; other failures pass silently and leave the
    // stored logo as it was.
    if (origin == PLReplyOrigin::Server) MZErrorToast::show(info.error(), "服务器请求错误");
  }, "shop logo"});
}
