#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outlets/MZDoorShopBSTimeModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"

// An outlet's weekly business hours: one section per entry. It works on the form's own list
// (entries are told apart by identity) and hands it back when the merchant leaves.
class MZDoorShopBSTimeViewController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  using Entry = std::shared_ptr<MZDoorShopBSTimeModel>;
  using Entries = std::vector<Entry>;
  using EntryList = std::shared_ptr<Entries>;
  using SaveBlock = std::function<void(const EntryList&)>;
  static constexpr const char* kStoryboard = "DoorShopBSTime";
  static constexpr const char* kIdentifier = "DoorShopBSTime";
  static constexpr const char* kTitle = "设置网点营业时间";
  static constexpr const char* kAddTitle = "新增营业时间";
  static constexpr const char* kFullWeekNote = "每天的营业时间都已设置，不能继续新增。可进入时间详情进行编辑";
  static constexpr double kRowHeight = 55;
  static constexpr double kFooterHeight = 50;

  void setDataSouceWithBSTimeArray(EntryList list) { bsTimeArray = std::move(list); }
  void setSaveBSTimeBlock(SaveBlock block) { saveBSTimeBlock = std::move(block); }

  void viewDidLoad() override;
  void initUI();
  void initData();
  std::vector<Entries> handleDataSource() const;
  void addBSTime();
  bool isSetEveryDay();
  // The weekdays of every entry whose weekday list differs from `weekdays`.
  std::vector<std::string> getCantSelectDate(const std::optional<std::vector<std::string>>& weekdays) const;
  // Puts the entry's days into the first entry with the same two times; whether there was one.
  bool checkHasSameBSTime(const MZDoorShopBSTimeModel& entry);
  void deleteDataSource(const Entry& entry);
  void reloadData();
  void backToLastVC();

  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 10; }
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath indexPath) override;

  SaveBlock saveBSTimeBlock;
  std::shared_ptr<platform::Button> addBtn;
  std::shared_ptr<ArrayDataSource<Entry>> BSTimeArrayDataSource;
  EntryList bsTimeArray = std::make_shared<Entries>();
  std::vector<Entries> items;
  std::shared_ptr<platform::TableView> tableView;

 private:
  void editEntry(const Entry& entry);
  bool showsFullWeekNote(long section);
};
