#pragma once

#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The application's settings: the system notices (with their unread mark), the notification
// settings, rating, the about page (with the mark of a newer version), sibling apps, jobs, and
// signing out.
class MZSystemSettingViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopSetting";
  static constexpr const char* kIdentifier = "systemsettingvc";
  static constexpr const char* kNoticeRow = "系统消息";
  static constexpr const char* kPreferenceRow = "新消息通知";
  static constexpr const char* kLogoutTitle = "退出登录";
  static constexpr const char* kRateRow = "给我们评分";
  static constexpr const char* kAboutRow = "关于我们";
  static constexpr const char* kBrotherRow = "兄弟应用";
  static constexpr const char* kJobRow = "加入我们";

  static void registerScreens();

  std::shared_ptr<platform::TableView> tableView;
  // The unread mark of the notice row.
  std::shared_ptr<platform::Label> systemNoticeLB;
  std::shared_ptr<platform::Button> logoutBtn;
  // The mark that a newer version exists.
  std::shared_ptr<platform::Label> updateHintLabel;
  // 0 no answer yet or the installed version is no longer valid, 1 up to date, 2 a newer version.
  unsigned long needUpdate = 0;

  void getVersion();
  // The footer's height by the view's height and the shop's rights.
  static double footerHeight(double viewHeight, std::optional<std::int64_t> rights);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void getSystemNoticeCount();
  // Asks first; "登出" signs out.
  void logoutAction();
  // The platform forgets the device and its tokens; whatever it answers, the chat closes, the push
  // subscription ends, the session is cleared and the main screens go, back to the guide.
  void doLogout();
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

  long numberOfSections(platform::TableView&) override { return 3; }
  long numberOfRows(platform::TableView&, long section) override { return section < 2 ? 1 : section == 2 ? 4 : 0; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};
