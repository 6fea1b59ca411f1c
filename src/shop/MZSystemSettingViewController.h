#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The application's settings, in least form: the system notices (with their unread mark) and the
// notification settings. Rating, about, sibling apps, jobs and logout come with the shop settings.
class MZSystemSettingViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopSetting";
  static constexpr const char* kIdentifier = "systemsettingvc";
  static constexpr const char* kNoticeRow = "系统消息";
  static constexpr const char* kPreferenceRow = "新消息通知";

  static void registerScreens();

  std::shared_ptr<platform::TableView> tableView;
  // The unread mark of the notice row.
  std::shared_ptr<platform::Label> systemNoticeLB;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void getSystemNoticeCount();

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long section) override { return section < 2 ? 1 : 0; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};
