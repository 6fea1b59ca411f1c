/*
 * Keeps the state behind a table screen on which days are picked. A caller hands in the chosen
 * days, the unavailable days and a callback through the setters. The table then asks for its rows
 * through the data source methods, and reports taps through didSelectRow.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The weekdays of one business-hours entry. Days other entries use cannot be chosen; the choice
// goes back only on confirm, in week order.
class MZDoorShopSetRepeatDateController : public platform::ViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "DoorShopBSTime";
  static constexpr const char* kIdentifier = "DoorShopSetRepeatDate";
  static constexpr const char* kTitle = "设置重复营业时间";
  static constexpr int kChosen = 1;
  static constexpr int kFree = 0;
  static constexpr int kTaken = -1;
  using Block = std::function<void(const std::vector<std::string>&)>;

  // Takes its argument by value and moves it, so a caller that passes a named vector keeps its own
  // copy.
  void setSelectArray(std::vector<std::string> days) { selectArray = std::move(days); }
  void setCantSelectArray(std::vector<std::string> days) { cantSelectArray = std::move(days); }
  void setSetRepeatDateBlock(Block block) { SetRepeatDateBlock = std::move(block); }

  void viewDidLoad() override;
  void initUI();
  void initData();
  std::vector<std::string> getRepeatArray() const;
  void confirmClick();
  void backToLastVC();
  // Both lookups use at(): a day past the end of selectStatusArray, or an entry with no "status"
  // key, throws, so the array must be filled first.
  int statusOf(std::size_t day) const { return selectStatusArray.at(day).at("status").get<int>(); }

  // Rows are counted from dateArray while statusOf indexes selectStatusArray; one row index fits
  // both if their lengths match.
  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(dateArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  std::vector<std::string> selectArray;
  std::vector<std::string> cantSelectArray;
  Block SetRepeatDateBlock;
  std::shared_ptr<platform::Button> confirmBtn;
  std::vector<std::string> dateArray;
  std::vector<nlohmann::json> selectStatusArray;
  std::shared_ptr<platform::TableView> tableView;
};
