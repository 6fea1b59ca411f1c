/*
 * Declares a form screen that is its own text-field delegate and the data source and delegate of
 * its type picker, so typing, picker and switch events all reach one object. Results leave through
 * callbacks that take a shared CommentModel, one for confirming and one for deleting, while a
 * third callback answers a yes-or-no question about a model. Row, field and picker tags are class
 * constants, so the code that builds the table and the code that looks views up use the same
 * numbers.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "goods/CommentModel.h"
#include "goods/MZCommentType.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// Adds or edits one buyer-message field on a copy: its title of at most five characters, its type,
// and whether an answer is required or may take several lines.
class MZEditCommentViewController : public platform::ViewController,
                                    public platform::TextFieldDelegate,
                                    public platform::PickerViewDataSource,
                                    public platform::PickerViewDelegate {
 public:
  using CommentBlock = std::function<void(const std::shared_ptr<CommentModel>&)>;
  using CheckBlock = std::function<bool(const CommentModel&)>;
  static constexpr const char* kStoryboard = "CreateProduct";
  static constexpr const char* kIdentifier = "editCommentVC";
  static constexpr std::size_t kTitleLength = 5;
  static constexpr long kNameFieldTag = 90101;
  static constexpr long kTypeRowTag = 80102;
  static constexpr long kRequiredRowTag = 80103;
  static constexpr long kMultipleRowTag = 80104;
  static constexpr long kPickerTag = 90109;
  static constexpr long kSwitchTag = 2;

  std::shared_ptr<CommentModel> comment;
  // An empty std::function throws std::bad_function_call when it is called, so a callback the
  // caller did not set has to be tested before use. The same holds for the two callbacks below.
  CommentBlock confirmCommentBlock;
  CommentBlock deleteCommentBlock;
  CheckBlock checkCommentTitleBlock;
  std::shared_ptr<CommentModel> originModel;
  // Empty means that no type is held, which keeps that state apart from every value of the enum.
  std::optional<MZCommentType> type;
  std::shared_ptr<platform::TextField> nameTextField;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> tableViewModel;
  std::shared_ptr<platform::PickerView> typePicker;
  bool isNew = false;
  // How far the table was scrolled up to keep the title row above the keyboard.
  double keyboardOffset = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void finishComment();
  void deleteComment();
  void backAction();
  void showTypePicker();
  void refreshType(platform::PickerView& picker);
  void requiredValueChanged(platform::Switch& toggle);
  void multipleValueChanged(platform::Switch& toggle);
  void textFieldDidChange(platform::TextField& field);
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide(const platform::Notification& note);

  bool textFieldShouldReturn(platform::TextField& field) override;
  // The picker has one column, so the row alone identifies a choice.
  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;

  // The section of the multi-line switch is shown.
  bool showsMultipleSection() const;

 private:
  CommentModel& working();
  void buildTable();
  platform::ObserverToken textObserver_;
  // A vector, because showing and hiding the keyboard are separate notifications with a handler
  // each.
  std::vector<platform::ObserverToken> keyboardObservers_;
  std::shared_ptr<platform::Label> typeValue_;
  bool multipleSection_ = false;
};
