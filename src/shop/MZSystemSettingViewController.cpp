#include "shop/MZSystemSettingViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZService.h"
#include "shell/more/MZNoticeCentreTableViewController.h"
#include "shell/more/MZPreferenceSettingViewController.h"
#include "shell/more/MZSystemSettingService.h"

namespace {

constexpr const char* kCell = "SystemSettingCell";

}  // namespace

void MZSystemSettingViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZSystemSettingViewController>(); });
}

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
  systemNoticeLB = std::make_shared<platform::Label>(platform::Rect(view()->bounds().width() - 50, 18, 8, 8));
  systemNoticeLB->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  systemNoticeLB->layer().setCornerRadius(4);
  systemNoticeLB->setClipsToBounds(true);
  systemNoticeLB->setHidden(true);
  tableView->reloadData();
}

void MZSystemSettingViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  getSystemNoticeCount();
}

void MZSystemSettingViewController::getSystemNoticeCount() {
  std::weak_ptr<MZSystemSettingViewController> weak =
      std::static_pointer_cast<MZSystemSettingViewController>(shared_from_this());
  MZSystemSettingService::noticeCenterDataWithBlock({[weak](platform::Result<MZNoticeResponse> notices) {
                                                       if (!notices) {
                                                         MZService::showNotificationwithError(notices.error(),
                                                                                              std::string("服务器请求错误"));
                                                         return;
                                                       }
                                                       auto self = weak.lock();
                                                       const auto unread = notices->hasUnread();
                                                       if (self && unread) self->systemNoticeLB->setHidden(!*unread);
                                                     },
                                                     "settings notice count"});
}

std::shared_ptr<platform::TableViewCell> MZSystemSettingViewController::cellForRow(platform::TableView& table,
                                                                                  platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCell, indexPath);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cell->textLabel()->setText(std::string(indexPath.section == 0 ? kNoticeRow : kPreferenceRow));
  if (indexPath.section == 0) {
    systemNoticeLB->removeFromSuperview();
    cell->contentView()->addSubview(systemNoticeLB);
  }
  return cell;
}

void MZSystemSettingViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const bool notices = indexPath.section == 0;
  auto made = platform::ScreenRegistry::shared().instantiate(
      notices ? MZNoticeCentreTableViewController::kStoryboard : MZPreferenceSettingViewController::kStoryboard,
      notices ? MZNoticeCentreTableViewController::kIdentifier : MZPreferenceSettingViewController::kIdentifier);
  if (!made) {
    platform::logError("settings: " + made.error().describe());
  } else if (auto nav = navigationController()) {
    nav->pushViewController(*made, true);
  }
  table.deselectRow(indexPath, true);
}
