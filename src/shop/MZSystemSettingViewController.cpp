/*
 * Drives the settings table, with its notice and preference rows, a group of further rows and a
 * logout button in the footer. Two marks, a red dot for unread notices and a NEW label for an
 * upgrade, are created hidden in viewDidLoad, uncovered by service answers and placed into their
 * rows by cellForRow. The titles from rowTitle are the key by which cellForRow and didSelectRow
 * recognise a row. Logout runs from the button through an action sheet to doLogout, which clears
 * the device and dismisses the presented screens.
 */
#include "shop/MZSystemSettingViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZSignOut.h"
#include "account/PLLoginService.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "shell/more/MZNoticeCentreTableViewController.h"
#include "shell/more/MZPreferenceSettingViewController.h"
#include "shell/more/MZSystemSettingService.h"
#include "shop/MZAboutViewController.h"
#include "shop/MZCheckVersionService.h"
#include "shop/MZNetworkReachability.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

constexpr const char* kCell = "SystemSettingCell";
const platform::Color kRed = platform::Color::rgb255(255, 80, 80);

// The main screens over the guide go: the one that presented them dismisses them.
void dismissMainScreens(platform::ViewController& settings) {
  auto nav = settings.navigationController();
  auto presenter = nav ? nav->presentingViewController() : nullptr;
  if (presenter) {
    presenter->dismissViewController(true);
  } else {
    platform::logError("settings: no screen under the main screens to return to");
  }
}

}  // namespace

void MZSystemSettingViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZSystemSettingViewController>(); });
}

// The order matters: both marks must exist before getVersion can change one and before reloadData
// lets cellForRow attach them, and kCell must be registered before a cell is dequeued.
void MZSystemSettingViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("设置");
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->registerCell(kCell, platform::CellStyle::Default);
  auto self = std::static_pointer_cast<MZSystemSettingViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  // A side of 8 with a corner radius of 4 makes a round dot; at a view width of 375 it sits at x
  // 325. It stays hidden until getSystemNoticeCount learns of unread notices.
  systemNoticeLB = std::make_shared<platform::Label>(platform::Rect(view()->bounds().width() - 50, 18, 8, 8));
  systemNoticeLB->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  systemNoticeLB->layer().setCornerRadius(4);
  systemNoticeLB->setClipsToBounds(true);
  systemNoticeLB->setHidden(true);
  updateHintLabel = std::make_shared<platform::Label>(platform::Rect(view()->bounds().width() - 80, 12, 40, 20));
  updateHintLabel->setText(std::string("NEW"));
  updateHintLabel->setFont(platform::Font::system(11));
  updateHintLabel->setTextColor(platform::Color::whiteColor());
  updateHintLabel->setTextAlignment(platform::TextAlignment::Center);
  updateHintLabel->layer().setCornerRadius(4);
  updateHintLabel->setClipsToBounds(true);
  updateHintLabel->setBackgroundColor(kRed);
  updateHintLabel->setHidden(true);
  getVersion();
  const double width = view()->bounds().width();
  auto footer = std::make_shared<platform::View>(
      platform::Rect(0, 0, width, footerHeight(view()->bounds().height(), MZKeyChainController::sharedInstance()->shopRights())));
  logoutBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 40, width - 30, 44));
  logoutBtn->setTitle(std::string(kLogoutTitle));
  logoutBtn->setTitleColor(platform::Color::whiteColor());
  logoutBtn->setBackgroundColor(kRed);
  logoutBtn->layer().setCornerRadius(4);
  logoutBtn->setClipsToBounds(true);
  // The screen owns the button and the button owns this action; a strong pointer here would close
  // a cycle and keep the screen alive.
  std::weak_ptr<MZSystemSettingViewController> weak = self;
  logoutBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->logoutAction();
  });
  footer->addSubview(logoutBtn);
  tableView->setTableFooterView(footer);
  tableView->reloadData();
}

// Only asks; the logout itself starts from the delegate method below. Without a key window there
// is nowhere to show the sheet and the tap has no effect.
void MZSystemSettingViewController::logoutAction() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  auto sheet = std::make_shared<platform::ActionSheet>("确定要退出登录？", std::string("取消"), std::string("登出"),
                                                       std::vector<std::string>{});
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(
      std::static_pointer_cast<MZSystemSettingViewController>(shared_from_this())));
  sheet->showInView(window);
}

// Index 0 is taken as the sheet's logout button; any other index, cancel included, leaves the
// session alone.
void MZSystemSettingViewController::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) {
  if (index == 0) doLogout();
}

namespace {

// What a logout leaves behind on this device goes, whether or not the platform was told: the chat
// socket, the push subscription, the stored credentials and the shop list.
void localLogout() {
  MZSignOut::signedOut();
}

}  // namespace

// Three ways out: without a network, an alert and nothing changed; without a token, the device is
// cleared at once; otherwise the platform is told first. The screens are dismissed only in the
// last two cases.
void MZSystemSettingViewController::doLogout() {
  if (!MZNetworkReachability::shared().isReachable()) {
    auto alert = std::make_shared<platform::AlertView>("登出失败", "请检查你的网络环境", std::nullopt,
                                                       std::vector<std::string>{"知道了"});
    alert->show();
    return;
  }
  // Without a stored token there is nothing to tell the platform, but the device is still cleared.
  if (MZKeyChainController::sharedInstance()->token().empty()) {
    localLogout();
    dismissMainScreens(*this);
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZSystemSettingViewController> weak =
      std::static_pointer_cast<MZSystemSettingViewController>(shared_from_this());
  // The outcome is not looked at, so a failed request still logs the device out. Removing the
  // loading view and clearing the device do not need the screen; only the dismissal does, hence
  // the weak pointer. Clearing waits for this answer, so the stored credentials are still there
  // when the request is made.
  PLLoginService::logoutWithRemoveTokenWithResultBlock({[weak](const platform::Result<nlohmann::json>&) {
                                                          MZViewControllerLoader::dismiss();
                                                          localLogout();
                                                          if (auto screen = weak.lock()) dismissMainScreens(*screen);
                                                        },
                                                        "logout"});
}

// Asks at each appearance, so the dot is brought up to date on return from the notice screen; the
// version is asked for once, in viewDidLoad.
void MZSystemSettingViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  getSystemNoticeCount();
}

void MZSystemSettingViewController::getSystemNoticeCount() {
  std::weak_ptr<MZSystemSettingViewController> weak =
      std::static_pointer_cast<MZSystemSettingViewController>(shared_from_this());
  MZSystemSettingService::noticeCenterDataWithBlock({[weak](platform::Result<MZNoticeResponse> notices) {
                                                       // This test comes before the weak pointer is locked,
                                                       // so the error is shown even if the screen has gone
                                                       // in the meantime.
                                                       if (!notices) {
                                                         MZErrorToast::show(notices.error(),
                                                                            std::string("服务器请求错误"));
                                                         return;
                                                       }
                                                       auto self = weak.lock();
                                                       const auto unread = notices->hasUnread();
                                                       // hasUnread may give no value; the dot then keeps
                                                       // its last state instead of being hidden.
                                                       if (self && unread) self->systemNoticeLB->setHidden(!*unread);
                                                     },
                                                     "settings notice count"});
}

// Only rights equal to 1 count, and a missing value is treated as 0. A view 667 high without
// rights gives 197, one 480 high with rights 1 gives 62; exactly 500 belongs to the tall group.
double MZSystemSettingViewController::footerHeight(double viewHeight, std::optional<std::int64_t> rights) {
  const bool hasRights = rights.value_or(0) == 1;
  if (viewHeight >= 500) return hasRights ? 153 : 197;
  return hasRights ? 62 : 109;
}

// needUpdate has three states: 0 while nothing is known, 1 for no upgrade needed, 2 for one
// needed. It is reset first, so an error or an answer without a model leaves it at 0.
void MZSystemSettingViewController::getVersion() {
  needUpdate = 0;
  std::weak_ptr<MZSystemSettingViewController> weak =
      std::static_pointer_cast<MZSystemSettingViewController>(shared_from_this());
  MZCheckVersionService::checkeVersionWithBlock({[weak](platform::Result<std::optional<MZUpgradeModel>> answer) {
                                                   auto screen = weak.lock();
                                                   if (!screen || !answer || !*answer) return;
                                                   const auto& upgrade = **answer;
                                                   // An answer not marked valid shows the NEW label too
                                                   // but leaves needUpdate at 0, and that is what the
                                                   // About screen is then given.
                                                   if (!upgrade.is_valid) {
                                                     screen->updateHintLabel->setHidden(false);
                                                   } else {
                                                     screen->updateHintLabel->setHidden(!upgrade.need_upgrade);
                                                     screen->needUpdate = upgrade.need_upgrade ? 2 : 1;
                                                   }
                                                 },
                                                 "settings version check"});
}

namespace {

// Sections 0 and 1 have one title whatever the row; any other section takes its title from
// `others`, so section 2, row 1 gives kAboutRow. A row outside 0 to 3 gives empty text. The bound
// of 4 has to follow the length of the array.
const char* rowTitle(platform::IndexPath indexPath) {
  static const char* const others[] = {MZSystemSettingViewController::kRateRow, MZSystemSettingViewController::kAboutRow,
                                       MZSystemSettingViewController::kBrotherRow, MZSystemSettingViewController::kJobRow};
  if (indexPath.section == 0) return MZSystemSettingViewController::kNoticeRow;
  if (indexPath.section == 1) return MZSystemSettingViewController::kPreferenceRow;
  if (indexPath.row >= 0 && indexPath.row < 4) return others[indexPath.row];
  return "";
}

}  // namespace

std::shared_ptr<platform::TableViewCell> MZSystemSettingViewController::cellForRow(platform::TableView& table,
                                                                                  platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCell, indexPath);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cell->textLabel()->setText(std::string(rowTitle(indexPath)));
  cell->textLabel()->setFont(platform::Font::system(16));
  if (indexPath.section == 0) {
    // One dot serves the whole table, so it is taken off the cell that held it before and put on
    // the cell now used for this row.
    systemNoticeLB->removeFromSuperview();
    cell->contentView()->addSubview(systemNoticeLB);
  }
  // The std::string makes this a comparison of text; == on two character pointers would compare
  // their addresses.
  if (std::string(rowTitle(indexPath)) == kAboutRow) {
    updateHintLabel->removeFromSuperview();
    cell->contentView()->addSubview(updateHintLabel);
  }
  return cell;
}

void MZSystemSettingViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const std::string title = rowTitle(indexPath);
  auto nav = navigationController();
  // Ignores a null screen or a missing navigation controller, so the branches below need no checks
  // of their own. `nav` is captured by reference, which holds because the lambda is only used
  // within this call.
  auto push = [&nav](std::shared_ptr<platform::ViewController> screen) {
    if (nav && screen) nav->pushViewController(std::move(screen), true);
  };
  if (title == kNoticeRow || title == kPreferenceRow) {
    const bool notices = title == kNoticeRow;
    auto made = platform::ScreenRegistry::shared().instantiate(
        notices ? MZNoticeCentreTableViewController::kStoryboard : MZPreferenceSettingViewController::kStoryboard,
        notices ? MZNoticeCentreTableViewController::kIdentifier : MZPreferenceSettingViewController::kIdentifier);
    if (!made) {
      platform::logError("settings: " + made.error().describe());
    } else {
      push(*made);
    }
  } else if (title == kRateRow) {
    platform::Application::shared().openURL(MZURLHelper::mzvAppStoreURL());
  } else if (title == kAboutRow) {
    // Passes needUpdate as it stands at the tap: still 0 if the version answer has not arrived.
    push(std::make_shared<MZAboutViewController>(needUpdate));
  } else if (title == kBrotherRow) {
    push(MZWebViewController::webViewWithUrl(MZURLHelper::brotherAppURL()));
  } else if (title == kJobRow) {
    push(MZWebViewController::webViewWithUrl(MZURLHelper::jobURL()));
  }
  // Reached from every branch, so the row does not stay highlighted even when its screen could not
  // be made.
  table.deselectRow(indexPath, true);
}
