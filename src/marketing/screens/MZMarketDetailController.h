/*
 * Declares a form screen that is its own table data source and delegate, and also the delegate of
 * the text view and text field shown in it. The table always has a section for the word's text,
 * and `showNickName` puts a name section before it. Outcomes go back to the opener as a plain
 * result code together with the word concerned. Since `showNickName` decides both the section
 * count and which index means the text, the two answers have to be changed together.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "marketing/MZMarketModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

// The word editor: writes a new word of one gift, peer-pay or wish list, or changes or deletes one.
// The opener hears of a change only after the platform accepted it, through `finishBlock`.
class MZMarketDetailController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::TextViewDelegate,
                                 public platform::TextFieldDelegate {
 public:
  static constexpr const char* kIdentifier = "detail";
  // These three are the codes for the `result` argument of `FinishBlock`. That argument is a plain
  // int, so the type does not stop another number from being passed.
  static constexpr int kChanged = 0;
  static constexpr int kAdded = 1;
  static constexpr int kDeleted = 2;
  using FinishBlock = std::function<void(int result, const std::shared_ptr<MZMarketWordModel>& word)>;

  // Set by the opener.
  std::int32_t marketType = kMarketGift;
  bool isFirstSelected = true;
  std::shared_ptr<MZMarketWordModel> wordModel;  // none for a new word; the opener's own object
  FinishBlock finishBlock;

  std::string wordDesc;
  std::string nickName;
  bool showNickName = false;
  bool hideKeyboard = false;
  std::shared_ptr<platform::TextView> descTextView;
  std::shared_ptr<platform::TextField> nameTextField;
  std::shared_ptr<platform::TableView> descTableView;
  std::shared_ptr<platform::View> headerView, footerView;
  std::shared_ptr<platform::Button> saveButton, deleteButton;

  ~MZMarketDetailController() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void saveAction();
  void confirmDeleteMarketData();
  void cancelAction();
  void addMarketData();
  void updateMarketData();
  void deleteMarketData();

  // With the name shown there are sections 0 and 1, otherwise only section 0. Each section holds a
  // single row, so the section number alone tells which input a row is for.
  long numberOfSections(platform::TableView&) override { return showNickName ? 2 : 1; }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  void textViewDidBeginEditing(platform::TextView&) override;
  void textViewDidEndEditing(platform::TextView&) override;
  void textFieldDidBeginEditing(platform::TextField&) override;
  void textFieldDidEndEditing(platform::TextField&) override;

 private:
  // The text is in the last section: index 1 when the name takes index 0, and index 0 when there
  // is no name section. It must agree with `numberOfSections`.
  bool isTextSection(long section) const { return section == (showNickName ? 1 : 0); }
  void resignInputs();
  void showProgress(bool on);
  void finish(int result, const std::shared_ptr<MZMarketWordModel>& word);
  void openHelp();
};
