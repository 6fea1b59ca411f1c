/*
 * Declares the editor that the hours list opens for one entry, both to add and to edit. The caller
 * stores the mode, the days already taken and the callbacks through the setters, then pushes the
 * screen; an edit also hands over the entry and a delete callback. The form is a table of three
 * sections with one row each, so the section number alone says which row is meant. Results travel
 * back through the two blocks, and the list screen decides there whether to merge, replace or
 * remove.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outlets/MZDoorShopBSTimeModel.h"
#include "outlets/MZDoorShopBSTimePickerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// One business-hours entry: the opening and closing wheels and the repeat row. It works on
// copies; the list sees a change only through the save and delete blocks.
class MZDoorShopBSTimeSettingViewController : public platform::ViewController,
                                              public platform::TableViewDataSource,
                                              public platform::TableViewDelegate {
 public:
  using Entry = std::shared_ptr<MZDoorShopBSTimeModel>;
  using EntryBlock = std::function<void(const Entry&)>;
  static constexpr const char* kStoryboard = "DoorShopBSTime";
  static constexpr const char* kIdentifier = "DoorShopBSTimeSetting";
  static constexpr std::int64_t kNewEntry = 0;
  static constexpr std::int64_t kEditEntry = 1;
  static constexpr const char* kNewTitle = "新增网点营业时间";
  static constexpr const char* kEditTitle = "编辑网点营业时间";
  static constexpr const char* kRepeatPlaceholder = "请选择";
  static constexpr const char* kNoDayMessage = "请选择重复日期";
  static constexpr const char* kLeaveQuestion = "确定放弃对营业时间编辑？";
  static constexpr const char* kLeaveQuestionOlder = "确定放弃对营业时间编辑";
  static constexpr const char* kEveryDay = "每天";

  // These setters store their value and refresh no view, so the list screen calls them before it
  // pushes the editor.
  void setType(std::int64_t value) { type = value; }
  // The pointer is shared with the list, not cloned: writing through timeModel would change the
  // listed entry at once, before any save.
  void setTimeModel(Entry model) { timeModel = std::move(model); }
  // Days held by other entries. For a new entry that is every listed day; for an edit, the entry's
  // own days are left out.
  void setCantSelectArray(std::vector<std::string> days) { cantSelectArray = std::move(days); }
  void setSaveBSTimeBlock(EntryBlock block) { saveBSTimeBlock = std::move(block); }
  // The list screen removes by pointer identity, so the block has to receive the object given to
  // setTimeModel; an equal copy would match nothing.
  void setDeleteBSTimeBlock(EntryBlock block) { deleteBSTimeBlock = std::move(block); }

  void viewDidLoad() override;
  void initUI();
  void handleRepeatDate(const std::vector<std::string>& days);
  void saveBSTime();
  void deleteBSTime();
  void saveModel();
  bool isChangeSetting() const;
  void backToLastVC();

  long numberOfSections(platform::TableView&) override { return 3; }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  // Sections 0 and 1 get a header of 40, the last one none.
  std::optional<double> heightForHeader(platform::TableView&, long section) override { return section == 2 ? 0 : 40; }
  std::optional<double> heightForFooter(platform::TableView&, long) override { return 0; }
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  std::int64_t type = kNewEntry;
  // Stays null for a new entry, since the list screen sets it just for an edit.
  Entry timeModel;
  std::vector<std::string> cantSelectArray;
  EntryBlock saveBSTimeBlock;
  // Left empty when adding. Calling an empty std::function throws std::bad_function_call, so test
  // it first.
  EntryBlock deleteBSTimeBlock;
  std::shared_ptr<MZDoorShopBSTimePickerView> openTime;
  std::shared_ptr<MZDoorShopBSTimePickerView> closeTime;
  std::shared_ptr<platform::Label> repeatDateLb;
  std::shared_ptr<platform::View> btnBg;
  std::shared_ptr<platform::Button> saveBtn;
  std::shared_ptr<platform::Button> deleteBtn;
  // Absent until the merchant chose days (or the edited entry's days were copied).
  std::optional<std::vector<std::string>> tempArray;
  std::shared_ptr<platform::TableView> tableView;

 private:
  void openRepeatChooser();
  void pop();
};
