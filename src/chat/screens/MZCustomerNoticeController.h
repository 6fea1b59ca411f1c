#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"

// The customer-service message settings: the notification of waiting customers' messages, then
// whether the chat shows auto-replies and the customer's actions. The preference switch cell
// changes and keeps each value; this screen only lists the items and explains them.
class MZCustomerNoticeController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  // Where the shop-settings hub's segue "gotoCustomerSetting" finds it.
  static constexpr const char* kStoryboard = "ShopManager";
  static constexpr const char* kIdentifier = "customerSetting";
  static constexpr const char* kTitle = "客服消息设置";
  static constexpr const char* kCellIdentifier = "preferenceCell";
  static constexpr double kFooterHeight = 40;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<ArrayDataSource<nlohmann::json>> itemsArrayDataSource;

  static void registerScreens();
  // The two sections of items ({"title", "id", "isOnLB"}) and their footers.
  static std::vector<std::vector<nlohmann::json>> items();
  static std::vector<std::string> footers();

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void initTableDataSource();

  std::optional<double> heightForFooter(platform::TableView& table, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView& table, long section) override;
};
