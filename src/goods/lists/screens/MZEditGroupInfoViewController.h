/*
 * Declares a screen that shows one goods group as a table of two single-row sections and is its
 * own data source and delegate for that table. The group's data, three flags and three optional
 * callbacks come in through `make`. The name editor is held as a member and reports back through
 * the two `InMZBaseSettingModifyVC` overrides, so one object receives both the table's events and
 * the editor's answers.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZBaseSettingModifyController.h"

// One goods group: its name (renamed through the one-field editor) and the number of its goods;
// deletes the group after a confirmation. The flags read as locks: canChangeGroupName set locks the
// name, canDeleteGroup set hides deletion.
class MZEditGroupInfoViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public MZBaseSettingModifyControllerDelegate {
 public:
  using NameBlock = std::function<void(const std::string&)>;
  using NumberBlock = std::function<void(std::int64_t)>;
  using DeleteBlock = std::function<void()>;

  static constexpr const char* kTitle = "分组信息";
  static constexpr const char* kMorePicture = "card_more";

  // The callbacks default to nullptr, which leaves an empty std::function. Calling an empty one
  // throws std::bad_function_call, so test each before use.
  static std::shared_ptr<MZEditGroupInfoViewController> make(std::int64_t groupID, std::string groupName,
                                                             std::int64_t groupItemNumber, bool canChangeGroupName,
                                                             bool canDeleteGroup, bool canRemoveGoodsInGroup,
                                                             NameBlock nameChangeBlock = nullptr,
                                                             NumberBlock itemNumberChangeBlock = nullptr,
                                                             DeleteBlock groupDeleteBlock = nullptr);

  std::int64_t groupID() const { return groupID_; }
  // Returns a reference to the member: it is valid only while the screen lives and shows later
  // changes of the name.
  const std::string& groupName() const { return groupName_; }
  std::int64_t groupItemNumber() const { return groupItemNumber_; }
  bool canRemoveGoodsInGroup() const { return canRemoveGoodsInGroup_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<MZBaseSettingModifyController>& updateGroupNameVC() const { return updateGroupNameVC_; }
  // Opens the delete sheet (the more button).
  void showDeleteSheet();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // With one row in each section, the section alone tells the rows apart and the row index is 0 in
  // both.
  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  // A section takes 20 + 44 + 0.5 = 64.5 in height, so the two together take 129.
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 20.0; }
  std::optional<double> heightForFooter(platform::TableView&, long) override { return 0.5; }
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  void saveBtnClickInMZBaseSettingModifyVC(const std::string& text) override;
  void backBtnClickInMZBaseSettingModifyVC(const std::string& text) override;

  // Public because std::make_shared has to reach it. A screen built this way has group 0, an empty
  // name and all three flags false until they are filled in.
  MZEditGroupInfoViewController() = default;

 private:
  void readCount();
  void deleteGroup();
  // The pushed screen's back button shows only the arrow.
  void clearBackTitle();

  std::int64_t groupID_ = 0;
  std::string groupName_;
  std::int64_t groupItemNumber_ = 0;
  bool canChangeGroupName_ = false;
  bool canDeleteGroup_ = false;
  bool canRemoveGoodsInGroup_ = false;
  NameBlock nameChangeBlock_;
  NumberBlock itemNumberChangeBlock_;
  DeleteBlock groupDeleteBlock_;
  // Both pointers start out null, so their getters can return null early in the screen's life.
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<MZBaseSettingModifyController> updateGroupNameVC_;
};
