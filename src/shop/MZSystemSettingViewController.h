#pragma once

#include <memory>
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

// The application's settings, in least form: the system notices (with their unread mark), the
// notification settings and signing out. Rating, about, sibling apps and jobs come with the shop
// settings.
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

  static void registerScreens();

  std::shared_ptr<platform::TableView> tableView;
  // The unread mark of the notice row.
  std::shared_ptr<platform::Label> systemNoticeLB;
  std::shared_ptr<platform::Button> logoutBtn;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void getSystemNoticeCount();
  // Asks first; "登出" signs out.
  void logoutAction();
  // The platform forgets the device and its tokens; whatever it answers, the chat closes, the push
  // subscription ends, the session is cleared and the main screens go, back to the guide.
  void doLogout();
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long section) override { return section < 2 ? 1 : 0; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};
