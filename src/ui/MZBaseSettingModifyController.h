/*
 * Declares the text-setting form together with the delegate it reports to. A host obtains a form
 * from one of the factories, then sets a delegate, blocks or a change rule; these are looked up at
 * the moment of a tap or an edit, so they may be set or replaced after the form is built. The form
 * acts as the delegate of its own field and as data source and delegate of its own table, which is
 * how typing and row requests come back to it.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// Both reports are optional; the defaults do nothing.
class MZBaseSettingModifyControllerDelegate {
 public:
  virtual ~MZBaseSettingModifyControllerDelegate() = default;
  virtual void saveBtnClickInMZBaseSettingModifyVC(const std::string& text) { (void)text; }
  virtual void backBtnClickInMZBaseSettingModifyVC(const std::string& text) { (void)text; }
};

// The screen that edits one text setting: one field in a grouped table with the keyboard up and a
// red "保存" button under it. It reports save and back with the typed text and never closes
// itself: its host sends the change, locks the form meanwhile and closes it.
class MZBaseSettingModifyController : public platform::ViewController,
                                      public platform::TextFieldDelegate,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
 public:
  using TextBlock = std::function<void(const std::string&)>;
  using ChangeRule = std::function<bool(std::size_t location, std::size_t length, const std::string& replacement)>;
  static constexpr const char* kUntitled = "未命名";
  static constexpr const char* kPlaceholder = "未设置";
  static constexpr const char* kSaveTitle = "保存";
  // One identifier is enough because the table has a single row, and the cell found under it is
  // the one that contains the field.
  static constexpr const char* kCellIdentifier = "cell";

  // Leaves the field, table and button null; they exist only after pBaseInitWithTitle.
  MZBaseSettingModifyController() = default;

  static std::shared_ptr<MZBaseSettingModifyController> init();
  static std::shared_ptr<MZBaseSettingModifyController> initWithTitle(const std::string& title,
                                                                      const std::optional<std::string>& content);
  // Passing a back title adds a left bar button and makes the view type 1; the overload without it
  // leaves the type at 0.
  static std::shared_ptr<MZBaseSettingModifyController> initWithTitle(const std::string& title,
                                                                      const std::optional<std::string>& content,
                                                                      const std::string& backTitle);
  // Builds the whole form; subclasses made with make_shared call it themselves.
  void pBaseInitWithTitle(const std::string& title, const std::optional<std::string>& content,
                          const std::optional<std::string>& backTitle);

  // Locks the field and the button while the host's request runs.
  void showProtectView(bool on);
  void saveBtnClick();
  void backBtnClick();
  // Returns whether the navigation may pop by itself; false means the press was turned into a back
  // report.
  bool navigationShouldPopOnBackButton() override;

  const std::string& titleStr() const { return titleStr_; }
  // The content the form was opened with. Typing does not update it, so the current text has to be
  // read from textField().
  const std::optional<std::string>& contentStr() const { return contentStr_; }
  std::shared_ptr<platform::TextField> textField() const { return textField_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  std::shared_ptr<platform::Button> saveButton() const { return saveButton_; }
  std::int64_t viewType() const { return viewType_; }
  // Changes only how a navigation back press is answered; it neither adds nor removes the left bar
  // button.
  void setViewType(std::int64_t t) { viewType_ = t; }
  // Null when no delegate was set or it has been destroyed. The returned pointer keeps the
  // delegate alive while a report is running.
  std::shared_ptr<MZBaseSettingModifyControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MZBaseSettingModifyControllerDelegate> d) { delegate_ = std::move(d); }
  void setSaveBtnBlock(TextBlock b) { saveBtnBlock_ = std::move(b); }
  void setBackBtnBlock(TextBlock b) { backBtnBlock_ = std::move(b); }
  // An empty function removes the rule, and edits are then accepted again.
  void setTextFieldChangeRule(ChangeRule r) { textFieldChangeRule_ = std::move(r); }

  bool textFieldShouldChangeCharacters(platform::TextField&, platform::TextRange range,
                                       const std::string& replacement) override;
  // Must stay at one row: there is a single field, and a second cell would take it away from the
  // first.
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 20.0; }

 private:
  std::string titleStr_;
  std::optional<std::string> contentStr_;
  std::shared_ptr<platform::TextField> textField_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> saveButton_;
  std::int64_t viewType_ = 0;
  // Weak, so the form does not keep its host alive; once the host is gone the report to it is
  // skipped.
  std::weak_ptr<MZBaseSettingModifyControllerDelegate> delegate_;
  // The blocks are held strongly for the form's lifetime, so one that captures the form by
  // shared_ptr would keep it from being freed.
  TextBlock saveBtnBlock_;
  TextBlock backBtnBlock_;
  ChangeRule textFieldChangeRule_;
};
