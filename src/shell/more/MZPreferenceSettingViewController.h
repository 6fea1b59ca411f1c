/*
 * Declares a settings screen that is both the controller and the delegate of its table, with the
 * parts that viewDidLoad creates.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"

// The notification settings: whether the system lets the application notify, the disputed-order
// notice (information only) and new-order reminders, then sound and vibration.
class MZPreferenceSettingViewController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopSetting";
  static constexpr const char* kIdentifier = "preferencesetting";
  // Shown by notifiStateLb; the fixed labels in the table's rows take their text from the cell
  // class instead.
  static constexpr const char* kOn = "已开启";
  static constexpr const char* kOff = "已关闭";

  // The pointers here and below are null until viewDidLoad has run.
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Label> notifiStateLb;
  std::shared_ptr<ArrayDataSource<nlohmann::json>> itemsArrayDataSource;
  // Indexed by table section, so its order must follow the sections of itemsArrayDataSource.
  std::vector<std::string> footerDescArr;
  std::shared_ptr<platform::View> fakeCellView;

  void viewDidLoad() override;

  // --- platform::TableViewDelegate
  std::optional<double> heightForFooter(platform::TableView& table, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView& table, long section) override;
};
