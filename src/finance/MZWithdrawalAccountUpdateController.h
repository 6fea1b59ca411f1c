/*
 * Declares the form screen that the account list pushes both for a new account and for an existing
 * one. Its two factories choose the starting state, and a stored callback carries the result back,
 * so the form needs no knowledge of the screen that opened it. The controller is also the delegate
 * type for its text fields and text view, which puts input handling and saving in one object
 * sharing the fields below.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZBankPicker.h"
#include "finance/MZFinanceModels.h"
#include "finance/MZIdentifyCodeCell.h"
#include "finance/MZWithdrawVarloService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// Adds a withdrawal bank account or edits and deletes one; an SMS code confirms every add and
// update. The account list the server answers goes to `uploadlistBlock`, then the editor pops.
class MZWithdrawalAccountUpdateController : public platform::ViewController,
                                            public platform::TextFieldDelegate,
                                            public platform::TextViewDelegate {
 public:
  static constexpr const char* kStoryboard = "WithdrawalAccountUpdate";
  static constexpr const char* kIdentifier = "AccountUpdate";
  static constexpr std::size_t kMaxFieldLength = 23;
  using UploadListBlock = std::function<void(const std::vector<MZWithdrawAccountModel>&)>;

  // Hands out a shared_ptr, which the list screen gives a callback and then passes straight to the
  // navigation controller.
  static std::shared_ptr<MZWithdrawalAccountUpdateController> initWithCreateAccount();
  // Edits a copy of the account.
  static std::shared_ptr<MZWithdrawalAccountUpdateController> initWithUpdateAccount(const MZWithdrawAccountModel& account);
  // The card number in groups of four.
  static std::string grouped(const std::string& digits);
  // The card field's text after a keystroke: the blank between groups comes and goes with the
  // digit at the end, a change in the middle regroups the whole number; none when refused.
  static std::optional<std::string> cardTextAfterChange(const std::string& text, platform::TextRange range,
                                                        const std::string& replacement);

  // Replaces any callback set earlier. The list screen sets it before the push and captures itself
  // weakly, so a form that is still open does not keep the list alive.
  void setUploadlistBlock(UploadListBlock block) { uploadlistBlock = std::move(block); }

  // Held by value, so changes made here leave the list screen's own row alone until the callback
  // hands over a new list.
  MZWithdrawAccountModel accountModel;
  UploadListBlock uploadlistBlock;
  bool editMode = false;
  bool haveRegion = false;
  // This optional and the two after it keep "nothing yet" apart from a value that is present but
  // empty, such as a bank list with no entries.
  std::optional<std::string> phoneNumber;
  std::optional<std::vector<MZBankModel>> banklist;
  std::optional<MZBankModel> currentBankModel;
  std::shared_ptr<MZBankPicker> bankPicker;

  std::shared_ptr<platform::TableView> tableview;
  std::shared_ptr<PLSTableViewModel> tableViewModel;
  std::shared_ptr<PLSTableViewSectionModel> bank_SubbranchViewModel;
  std::shared_ptr<platform::SegmentedControl> segmentControl;
  std::shared_ptr<platform::Label> contactLB, bankLabel, nameTitleLabel, regionLabel, branchPlaceholder;
  std::shared_ptr<platform::TextField> cardField, nameField, codeTF;
  std::shared_ptr<platform::TextView> branchView;
  std::shared_ptr<MZIdentifyCodeCell> codeCell;
  std::shared_ptr<platform::Button> saveBtn;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void saveAction();
  void segmentValueChanged();
  void deleteAction();
  void backAction();
  void showBank();
  void showAddress();
  void reloadSubBranchSection();
  void hideKeyboard();

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textViewShouldChangeText(platform::TextView& view, platform::TextRange range, const std::string& text) override;
  void textViewDidChange(platform::TextView& view) override;
  void textViewDidEndEditing(platform::TextView& view) override;

 private:
  void loadContactMobile();
  void loadSupportBankList();
  void initViewModel();
  void refreshRows();
  void takeBank(const MZBankModel& bank);
  void updateCardFont();
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide();
  // A Result can fail outright or hold a change whose success flag is false, so not succeeding
  // takes two forms. The refusal text is a borrowed pointer and must stay valid while the call
  // uses it.
  void answerChange(const platform::Result<MZWithdrawVarloService::AccountsChange>& change, const char* refusal);
  // Kept as a member so the tokens outlast the method that obtains them.
  std::vector<platform::ObserverToken> observers_;
};
