/*
 * Builds the overview's two navigation bar buttons, the shop logo on the left and the plus menu on
 * the right, and carries out what they open: the shop's home page, the product editor, the share
 * sheet and the QR screen. The items belong to the tab bar controller's navigation item: the two
 * methods for the tab bar return them, while hiding and reloading set them there directly. Both
 * ways of giving items ask showsBarItems first, so the level and the balance are judged in one
 * place.
 */
#include "stats/MZOverviewViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "account/MZShopRights.h"
#include "account/MZTalkingDataManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "shop/MZShopScreens.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/share/MZShareController.h"

namespace {

// A picture that cannot be found becomes null, so the button or menu entry is still made, just
// without it.
std::shared_ptr<platform::Image> named(const char* name) {
  auto found = platform::ImageCodec::named(name);
  return found ? *found : nullptr;
}

// The failure is logged here and null returned, so callers need only a null test; push makes that
// test itself.
std::shared_ptr<platform::ViewController> fromStoryboard(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) {
    platform::logError("overview: " + made.error().describe());
    return nullptr;
  }
  return *made;
}

}  // namespace

bool MZOverviewViewController::showsBarItems() const {
  const auto& rights = MZShopRights::shared();
  // A balance state that is not there yet counts as enough: the items stay until a check has found
  // the balance short. Level 0 gets no items at all.
  return rights.level() != 0 && (!rights.arrears() || rights.arrears()->is_enough);
}

std::optional<std::string> MZOverviewViewController::titleForTabbarNav() {
  if (MZShopRights::shared().level() == 0) return std::string(kCustomerServiceTitle);
  // A session without a shop name gives an empty title, not a missing one.
  return MZKeyChainController::sharedInstance()->shopName().value_or(std::string());
}

void MZOverviewViewController::loadLogo() {
  // The button is made once and kept, so a later call only changes its picture, also on the item
  // that already shows it.
  if (!leftBtn) {
    leftBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 30, 30));
    leftBtn->layer().setCornerRadius(15);
    leftBtn->setClipsToBounds(true);
    // The shop's logo opens the shop's home page, whatever picture it shows or lacks.
    platform::accessibility::setLabel(*leftBtn, "店铺主页");
    std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
    leftBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->gotoShop();
    });
  }
  // The default picture goes in first and stays if the address is missing or empty, or the load
  // fails.
  leftBtn->setImage(MZColorManager::imageForDefaultImage());
  const auto logo = MZKeyChainController::sharedInstance()->fetchTeamLogo();
  if (!logo || logo->empty()) return;
  // The load may end after the button is gone, so it holds the button weakly and not the
  // controller.
  std::weak_ptr<platform::Button> button = leftBtn;
  platform::ImageLoader::shared()->load(*logo, [button](platform::Result<std::shared_ptr<platform::Image>> got) {
    auto shown = button.lock();
    if (shown && got && *got) shown->setImage(*got);
  });
}

// Makes a new button on each call, unlike loadLogo, and puts it in rightBtn; reloadBarItem calls
// this only when there is none yet.
void MZOverviewViewController::makeMenuButton() {
  rightBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 22, 22));
  // The picture is a white "+" on a blue disc: the title the display reads lies on it, in the
  // picture's white, so the bar shows what the phone shows (a title beside it was white on white).
  rightBtn->setBackgroundImage(named("addAndShare"));
  rightBtn->setTitle(std::string("+"));
  rightBtn->setTitleColor(platform::Color::whiteColor());
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  rightBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->showMenu();
  });
}

std::vector<std::shared_ptr<platform::BarButtonItem>> MZOverviewViewController::leftButtonsForTabbarNav() {
  if (!showsBarItems()) return {};
  loadLogo();
  return {std::make_shared<platform::BarButtonItem>(leftBtn)};
}

std::vector<std::shared_ptr<platform::BarButtonItem>> MZOverviewViewController::rightButtonsForTabbarNav() {
  if (!showsBarItems()) return {};
  makeMenuButton();
  return {std::make_shared<platform::BarButtonItem>(rightBtn)};
}

void MZOverviewViewController::hideBarItemWhenProhibit() {
  auto tabs = tabBarController();
  if (!tabs) return;
  tabs->navigationItem().setLeftBarButtonItems({});
  tabs->navigationItem().setRightBarButtonItems({});
  // The bar is told to update after both sides are changed, so it is redrawn once.
  if (auto nav = tabs->navigationController()) nav->updateNavigationBar();
}

// Run whenever the overlay uncovers the overview; the items come back only for those the tab bar
// would give them to (administrators while the balance is enough).
void MZOverviewViewController::reloadBarItem() {
  // A selected overview tab implies that there is a tab bar controller, which is why the pointer
  // below is used without a test of its own.
  if (!overviewTabSelected() || !showsBarItems()) return;
  auto tabs = tabBarController();
  loadLogo();
  if (!rightBtn) makeMenuButton();
  tabs->navigationItem().setLeftBarButtonItems({std::make_shared<platform::BarButtonItem>(leftBtn)});
  tabs->navigationItem().setRightBarButtonItems({std::make_shared<platform::BarButtonItem>(rightBtn)});
  if (auto nav = tabs->navigationController()) nav->updateNavigationBar();
}

void MZOverviewViewController::showMenu() {
  MZTalkingDataManager::sendEvent("home_plus_click");
  // An earlier menu is dismissed before its pointer is replaced, so two menus do not lie on top of
  // each other.
  if (menu) menu->dismiss();
  const auto& screen = platform::Screen::main();
  const double width = screen.bounds().width();
  // The comparison is in pixels, points times scale: 414 by 736 points at scale 3 gives 1242 by
  // 2208 and the larger menu.
  const bool largest = screen.bounds().width() * screen.scale() == 1242 && screen.bounds().height() * screen.scale() == 2208;
  // The menu keeps 10 points from the right edge: on a screen 414 wide the large one starts at 414
  // - 162 - 10 = 242, on one 375 wide the small one at 375 - 135 - 10 = 230.
  const platform::Rect frame = largest ? platform::Rect(width - 162 - 10, 57, 162, 102) : platform::Rect(width - 135 - 10, 57, 135, 85);
  menu = std::make_shared<platform::PopoverMenu>(
      frame, std::vector<platform::PopoverMenuItem>{{"添加商品", named("shelfProduct_white")},
                                                    {"推广店铺", named("shareProduct_white")}});
  menu->setDelegate(std::static_pointer_cast<platform::PopoverMenuDelegate>(
      std::static_pointer_cast<MZOverviewViewController>(shared_from_this())));
  auto nav = navigationController();
  if (nav) menu->showInView(nav->view());
}

void MZOverviewViewController::popoverMenuDidChoose(platform::PopoverMenu& chosen, std::size_t index) {
  chosen.dismiss();
  // The index follows the order of the entries given in showMenu, adding a product first and
  // sharing second; a reordered menu needs this changed with it.
  if (index == 0) createProductAction();
  else shareAction();
}

void MZOverviewViewController::createProductAction() {
  // The right is tested at the tap, so the menu shows the entry to everyone and answers with an
  // alert where it is lacking.
  if (!MZPermissionList::hasPermissionWithFunc(1)) {
    PLAlertView::showAlertViewWithTitle("", "暂无权限", "确定", {}, nullptr);
    return;
  }
  auto editor = fromStoryboard("CreateProduct", "createproductvc");
  // The editor gets a navigation controller of its own because it is presented over the overview,
  // not pushed.
  if (editor) presentViewController(platform::NavigationController::make(editor), true);
}

void MZOverviewViewController::shareAction() {
  auto session = MZKeyChainController::sharedInstance();
  // A missing logo is shared as an empty text, and so is a missing shop name after its lead-in
  // below.
  const std::string logo = session->fetchTeamLogo().value_or(std::string());
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  MZShareController::shareInstance().showShareSheetWithSort(
      {"微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "店铺二维码", "短信"},
      "发现一家好店: " + session->shopName().value_or(std::string()), "好东西！看过来！", MZURLHelper::shareShopURL(), logo,
      logo, std::nullopt,
      [weak](const std::string&, const std::string&) {
        // Both arguments are ignored: whenever the sheet calls back, the QR screen opens.
        if (auto self = weak.lock()) self->shareShopQR();
      },
      shared_from_this());
}

// If the screen cannot be made, push receives null and the tap has no effect beyond the log entry.
void MZOverviewViewController::shareShopQR() { push(fromStoryboard(MZShopScreens::kQRStoryboard, MZShopScreens::kQRIdentifier)); }

void MZOverviewViewController::gotoShop() { push(MZShopHomeWebController::webViewWithUrl(MZURLHelper::shareShopURL())); }
