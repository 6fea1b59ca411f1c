/*
 * Shows the More tab as a table whose section 0 is fixed (user and shop) and whose later sections
 * mirror the manager's menu groups. Requests go out through the manager, which calls back into the
 * two reload methods; these read the manager's current data instead of being handed it. Requests
 * can start before the view exists, so the reload methods put up with a missing table and
 * viewDidLoad() draws whatever has arrived by then. Blocks handed to other objects hold the screen
 * weakly, so a late answer finds either a live screen or nothing.
 */
#include "shell/more/MZMoreViewController.h"

#include <cmath>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "shell/more/MZShopSettingTableViewCell.h"
#include "shell/more/MZSystemSettingService.h"
#include "ui/MZColorManager.h"
#include "web/MZServerCustomModelActionTool.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

const platform::Color kLine = platform::Color::rgb255(232, 233, 235);

// A screen that cannot be made is logged and comes back as null, so callers test the pointer
// before they push or present it.
std::shared_ptr<platform::ViewController> fromStoryboard(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) {
    platform::logError("more tab: " + made.error().describe());
    return nullptr;
  }
  return *made;
}

// One hook at namespace scope serves each instance of the screen, so it can be installed before
// the tab is made.
platform::Hook<void(platform::ViewController&, std::function<void()>)> profileChangeHook("More tab profile change");

}  // namespace

void MZMoreViewController::setProfileChangeHook(ProfileChangeHook hook) { profileChangeHook.set(std::move(hook)); }
bool MZMoreViewController::hasProfileChangeHook() { return profileChangeHook.installed(); }

std::shared_ptr<MZMoreViewController> MZMoreViewController::make() {
  auto screen = std::make_shared<MZMoreViewController>();
  // The requests start here and not in a constructor because dataSource() calls
  // shared_from_this(), which needs a shared_ptr that already owns the object.
  screen->pLoadAllHttpData();
  return screen;
}

void MZMoreViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier, [] { return make(); });
}

std::shared_ptr<MZMoreManager> MZMoreViewController::dataSource() {
  if (manager_) return manager_;
  manager_ = std::make_shared<MZMoreManager>();
  // The screen owns the manager and the manager owns these blocks, so a strong capture would form
  // a cycle that keeps both alive for good.
  std::weak_ptr<MZMoreViewController> weak = std::static_pointer_cast<MZMoreViewController>(shared_from_this());
  manager_->loadExhibitionBlock = [weak] {
    if (auto self = weak.lock()) self->pReloadExhibitionCell();
  };
  manager_->loadMoreMenuBlock = [weak] {
    if (auto self = weak.lock()) self->pReloadMoreMenuCell();
  };
  return manager_;
}

void MZMoreViewController::pLoadAllHttpData() {
  dataSource()->fetchHttpExhibitionData();
  dataSource()->fetchHttpMoreMenuData();
}

void MZMoreViewController::fetchNewData() { pLoadAllHttpData(); }

void MZMoreViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView->setSeparatorColor(kLine);
  tableView->setSeparatorStyle(platform::TableSeparatorStyle::SingleLine);
  tableView->registerCell(kUserCell, [](const std::string& id) { return std::make_shared<MZSettingUserInfoTableViewCell>(id); });
  tableView->registerCell(kShopCell,
                          [](const std::string& id) { return std::make_shared<MZShopSettingTableViewCell>(id, false, false); });
  tableView->registerCell(kMenuCell,
                          [](const std::string& id) { return std::make_shared<MZShopSettingTableViewCell>(id, true, true); });
  auto self = std::static_pointer_cast<MZMoreViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableHeaderView(defaultTableHeader());
  view()->addSubview(tableView);
  // Banners that arrived before the view was loaded were passed over by the early return in
  // pReloadExhibitionCell(). They are drawn now that the table exists.
  pReloadExhibitionCell();
  tableView->reloadData();
}

void MZMoreViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  if (!tableView) return;
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableView->setLayoutMargins({0, 15, 0, 0});
}

// A clear strip 15 high keeps the gap above the first section when there is no banner. The banner
// header leaves the same 15 above its white strip.
std::shared_ptr<platform::View> MZMoreViewController::defaultTableHeader() const {
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, 0.5, 15));
  header->setBackgroundColor(platform::Color::clear());
  return header;
}

void MZMoreViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  std::weak_ptr<MZMoreViewController> weak = std::static_pointer_cast<MZMoreViewController>(shared_from_this());
  // The token lives in a field and is cleared in viewDidDisappear(), so a return to the foreground
  // reloads only while the tab is showing. The reload also needs checkValidState() to hold at that
  // moment.
  foregroundObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationWillEnterForegroundNotification, [weak](const auto&) {
        auto self = weak.lock();
        if (self && MZKeyChainController::checkValidState()) self->pLoadAllHttpData();
      });
  // Each appearance asks for the menu again but not for the banners, which are fetched by make(),
  // by fetchNewData() and on a return to the foreground.
  dataSource()->fetchHttpMoreMenuData();
  loadSystemNoticeCount();
  // A carousel exists only once its list has held an exhibition, hence the null tests. The timers
  // started here are stopped in viewDidDisappear().
  if (headerAutoCarouseView) headerAutoCarouseView->startTimer();
  if (footerAutoCarouseView) footerAutoCarouseView->startTimer();
}

void MZMoreViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  dataSource()->saveToLocal();
  if (headerAutoCarouseView) headerAutoCarouseView->stopTimer();
  if (footerAutoCarouseView) footerAutoCarouseView->stopTimer();
  foregroundObserver_ = {};
}

void MZMoreViewController::loadSystemNoticeCount() {
  std::weak_ptr<MZMoreViewController> weak = std::static_pointer_cast<MZMoreViewController>(shared_from_this());
  MZSystemSettingService::noticeCenterDataWithBlock({[weak](platform::Result<MZNoticeResponse> notices) {
                                                       // The error is shown before the weak pointer is
                                                       // looked at, so a failed request is reported even
                                                       // when the screen has gone.
                                                       if (!notices) {
                                                         MZErrorToast::show(notices.error(),
                                                                            std::string("服务器请求错误"));
                                                         return;
                                                       }
                                                       auto self = weak.lock();
                                                       // The answer has three states: no value leaves the
                                                       // dot as it was, true shows it and false hides it.
                                                       const auto unread = notices->hasUnread();
                                                       if (!self || !unread) return;
                                                       // The dot label is made only inside
                                                       // rightButtonsForTabbarNav(). Calling it first makes
                                                       // sure the label exists, even if the tab bar has not
                                                       // asked for its buttons yet.
                                                       self->rightButtonsForTabbarNav();
                                                       self->systemNoticeRedLB->setHidden(!*unread);
                                                     },
                                                     "notice count"});
}

std::vector<std::shared_ptr<platform::BarButtonItem>> MZMoreViewController::rightButtonsForTabbarNav() {
  // The item is built once and handed out again, so systemNoticeRedLB keeps pointing at the dot
  // inside the button that is on screen.
  if (settingsItem_) return {settingsItem_};
  auto holder = std::make_shared<platform::View>(platform::Rect(0, 0, 60, 25));
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 60, 25));
  button->setTitle(std::string("设置"));
  button->titleLabel()->setFont(platform::Font::system(16));
  button->setTitleColor(platform::Color::rgb255(80, 80, 80));
  // Opposite insets of 16 and -16 move the title sideways without narrowing the space it has.
  button->setTitleEdgeInsets({0, 16, 0, -16});
  std::weak_ptr<MZMoreViewController> weak = std::static_pointer_cast<MZMoreViewController>(shared_from_this());
  button->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->openSettings();
  });
  holder->addSubview(button);
  // The dot starts at x 63, which is 3 past the right edge of the 60 wide holder, so it can be
  // seen only while the holder does not clip its subviews.
  systemNoticeRedLB = std::make_shared<platform::Label>(platform::Rect(63, 2, 6, 6));
  // Half of the 6 point side, which turns the square label into a round dot.
  systemNoticeRedLB->layer().setCornerRadius(3);
  systemNoticeRedLB->setClipsToBounds(true);
  systemNoticeRedLB->setBackgroundColor(platform::Color::rgb255(245, 74, 46));
  systemNoticeRedLB->setHidden(true);
  holder->addSubview(systemNoticeRedLB);
  settingsItem_ = std::make_shared<platform::BarButtonItem>(holder);
  return {settingsItem_};
}

void MZMoreViewController::openSettings() {
  auto settings = fromStoryboard("ShopSetting", "systemsettingvc");
  auto nav = navigationController();
  if (settings && nav) nav->pushViewController(settings, true);
}

void MZMoreViewController::autoCarouselView(MZAutoCarouselView& carousel, unsigned long didClick) {
  // Both banners report to this one delegate, so the address of the sender decides which list the
  // index belongs to. Anything other than the header carousel is looked up in the footer's
  // exhibitions.
  const auto& list = &carousel == headerAutoCarouseView.get() ? dataSource()->headerExhibitionData
                                                                : dataSource()->footerExhibitionData;
  // The picture list and the exhibition list are separate vectors, so the index is checked against
  // the one read here: index 2 with two exhibitions does nothing.
  if (didClick >= list.size()) return;
  const auto& exhibition = list[didClick];
  if (!exhibition.isH5Url) return;
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::addTokenToURL(exhibition.h5Url), true);
  auto nav = navigationController();
  if (page && nav) nav->pushViewController(page, true);
}

// Rebuilds the header and footer of the table from the manager's exhibitions. The manager may call
// it before the view is loaded; it then returns at once, and viewDidLoad() calls it again.
void MZMoreViewController::pReloadExhibitionCell() {
  if (!isViewLoaded() || !tableView) return;
  const double width = view()->bounds().width();
  // A width of 375 gives 93.75, rounded to 94. The header picture is then 345 by 64 inside its
  // margins of 15, the whole header is 109 high with the gap above it, and the footer picture is
  // 375 by 94.
  const double height = std::round(width * 0.25);
  auto self = std::static_pointer_cast<MZMoreViewController>(shared_from_this());
  auto& manager = *dataSource();
  if (!manager.headerExhibitionData.empty()) {
    if (!headerAutoCarouseView) {
      headerAutoCarouseView = MZAutoCarouselView::initWithFrame(platform::Rect(15, 15, width - 30, height - 30), 0);
      headerAutoCarouseView->setDelegate(std::static_pointer_cast<MZAutoCarouselViewDelegate>(self));
    }
    headerAutoCarouseView->setImageArr(manager.headerExhibitionImageArr);
    auto white = std::make_shared<platform::View>(platform::Rect(0, 15, width, height));
    white->setBackgroundColor(platform::Color::whiteColor());
    auto line = std::make_shared<platform::Layer>(platform::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(kLine);
    white->layer().addSublayer(line);
    // The carousel is reused while the white strip around it is new on each reload, so it leaves
    // the old strip before it joins the new one.
    headerAutoCarouseView->removeFromSuperview();
    white->addSubview(headerAutoCarouseView);
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, height + 15));
    header->setBackgroundColor(platform::Color::clear());
    header->addSubview(white);
    tableView->setTableHeaderView(header);
  } else {
    // A later reply can bring no exhibitions, so the plain strip has to replace a banner that is
    // already showing. The footer is taken away in the same case.
    tableView->setTableHeaderView(defaultTableHeader());
  }
  if (!manager.footerExhibitionData.empty()) {
    if (!footerAutoCarouseView) {
      footerAutoCarouseView = MZAutoCarouselView::initWithFrame(platform::Rect(0, 0, width, height), 20);
      footerAutoCarouseView->setDelegate(std::static_pointer_cast<MZAutoCarouselViewDelegate>(self));
    }
    footerAutoCarouseView->setImageArr(manager.footerExhibitionImageArr);
    tableView->setTableFooterView(footerAutoCarouseView);
  } else {
    tableView->setTableFooterView(nullptr);
  }
}

void MZMoreViewController::pReloadMoreMenuCell() {
  // A menu that arrives before viewDidLoad() needs no work here, because that method ends with a
  // reload of its own.
  if (tableView) tableView->reloadData();
}

// Turns a table position into a menu row: section 2, row 0 is moreMunu[1][0]. The fixed section
// and positions outside the menu give null. The pointer leads into the manager's own vectors, so
// it must not be kept past a change of the menu.
const MZServerCustomPageModel* MZMoreViewController::menuRow(platform::IndexPath indexPath) const {
  if (!manager_ || indexPath.section < 1) return nullptr;
  const auto group = static_cast<std::size_t>(indexPath.section - 1);
  if (group >= manager_->moreMunu.size()) return nullptr;
  const auto& rows = manager_->moreMunu[group];
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return nullptr;
  return &rows[static_cast<std::size_t>(indexPath.row)];
}

long MZMoreViewController::numberOfSections(platform::TableView&) {
  return 1 + static_cast<long>(dataSource()->moreMunu.size());
}

long MZMoreViewController::numberOfRows(platform::TableView&, long section) {
  if (section == 0) return 2;
  const auto& manager = *dataSource();
  // A negative section would wrap to a huge number in this cast. That does no harm, since the next
  // line tests the section before group is used as an index.
  const auto group = static_cast<std::size_t>(section - 1);
  if (section < 1 || group >= manager.moreMunu.size()) return 0;
  // Never more rows than the group holds, whatever the counts say.
  const std::size_t count = group < manager.sectionAndRowNum.size() ? manager.sectionAndRowNum[group] : 0;
  // A count of 5 over a group of 3 rows gives 3, and a group for which there is no count shows no
  // rows.
  return static_cast<long>(std::min(count, manager.moreMunu[group].size()));
}

std::shared_ptr<platform::TableViewCell> MZMoreViewController::cellForRow(platform::TableView& table,
                                                                          platform::IndexPath indexPath) {
  if (indexPath.section == 0 && indexPath.row == 0) {
    auto cell = table.dequeueReusableCell(kUserCell, indexPath);
    if (auto user = std::dynamic_pointer_cast<MZSettingUserInfoTableViewCell>(cell)) {
      const auto session = MZKeyChainController::sharedInstance();
      if (auto avatar = session->fetchUserAvatar(); avatar && !avatar->empty()) {
        user->iconImageView->setImageWithURL(*avatar, MZColorManager::imageForDefaultAvatar());
      } else {
        // The placeholder is set explicitly, because a reused cell may still show an earlier
        // picture.
        user->iconImageView->setImage(MZColorManager::imageForDefaultAvatar());
      }
      user->userNameLbl->setText(session->nickName().value_or(std::string()));
      user->userTelLbl->setText(session->accountName().value_or(std::string()));
    }
    return cell;
  }
  if (indexPath.section == 0) {
    auto cell = table.dequeueReusableCell(kShopCell, indexPath);
    if (auto shop = std::dynamic_pointer_cast<MZShopSettingTableViewCell>(cell)) {
      shop->textLbl->setText(MZKeyChainController::sharedInstance()->shopName().value_or(std::string()));
      if (auto detail = shop->detailTextLabel()) detail->setText(std::string(kSwitchShop));
    }
    return cell;
  }
  auto cell = table.dequeueReusableCell(kMenuCell, indexPath);
  auto menu = std::dynamic_pointer_cast<MZShopSettingTableViewCell>(cell);
  // menuRow() checks the position again, so a row that is no longer in the menu leaves the cell as
  // it was dequeued instead of reading past the group.
  if (const auto* row = menuRow(indexPath); row && menu) menu->setRow(*row);
  return cell;
}

std::optional<double> MZMoreViewController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  return indexPath.section == 0 && indexPath.row == 0 ? 80 : 44;
}

void MZMoreViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto nav = navigationController();
  std::weak_ptr<MZMoreViewController> weak = std::static_pointer_cast<MZMoreViewController>(shared_from_this());
  if (indexPath.section == 0 && indexPath.row == 0) {
    auto settings = fromStoryboard("UserSetting", "mine_setting");
    if (settings && nav) {
      // The hook runs before the push, so the settings screen has its block by the time it shows.
      // Without a hook the screen opens all the same, but a profile change does not reload the
      // user row from here.
      if (auto hook = profileChangeHook.get()) {
        hook(*settings, [weak] {
          auto self = weak.lock();
          if (self && self->tableView) self->tableView->reloadRows({{0, 0}}, platform::TableRowAnimation::Automatic);
        });
      }
      nav->pushViewController(settings, true);
    }
  } else if (indexPath.section == 0) {
    // The team screen is presented, not pushed, so this branch works without a navigation
    // controller.
    if (auto teams = fromStoryboard("Message", "team")) presentViewController(teams, true);
  } else if (const auto* row = menuRow(indexPath)) {
    // Copied because row points into the manager's vectors, and both the read mark and the action
    // that follow could change the menu under it.
    const MZServerCustomPageModel tapped = *row;
    // The manager counts groups without the fixed section, so table position (2, 1) is passed on
    // as (1, 1).
    dataSource()->hasReadMenuWithIndexPath({indexPath.section - 1, indexPath.row});
    // The reload comes after the read mark, so the cell is filled again from the row as the
    // manager now holds it.
    table.reloadRows({indexPath}, platform::TableRowAnimation::Automatic);
    MZServerCustomModelActionTool::actionFromVC(*this, tapped);
  }
  table.deselectRow(indexPath, true);
}
