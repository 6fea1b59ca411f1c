#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "cards/MZStepBaseController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// Step two: the card type, a normal card's upgrade conditions or a timed card's term.
class MZStepTwoController : public MZStepBaseController, public platform::PickerViewDataSource, public platform::PickerViewDelegate {
 public:
  static constexpr const char* kIdentifier = "stepTwo";
  static constexpr long kLevelPickerTag = 109;
  static constexpr long kTitleTag = 101;
  static constexpr long kValueTag = 201;
  static constexpr double kKeyboardHeight = 216;

  const char* stepTitle() const override { return "领取设置"; }
  void viewDidLoad() override;
  bool chectEmpty() override;
  std::int64_t getMemberCardStep() const override { return 1; }

  // The first failing check of a timed card in the step's order; `stockShown` and `levelShown`
  // are what the stock and level rows show. A normal card needs no condition.
  static std::optional<std::string> checkMessage(const MZMemberCardModel& card, const std::string& stockShown,
                                                 const std::string& levelShown);
  // Only a new card of a shop that sells cards chooses its type.
  bool canChooseType() const;
  void getDowngradeCards();
  void reloadModel(const std::optional<MZMemberOptionModel>& model);
  void showTypeSheet();
  void showConditionAlert(long row);
  void showDownLevel(const std::shared_ptr<platform::TextField>& field);
  void hidekeyboard();
  static void alertShowWithTitle(const std::string& message);

  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;

  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override { return static_cast<long>(levelArray.size()); }
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;

  std::vector<mzMemberOptionItem> levelArray;
  std::shared_ptr<platform::PickerView> levelPicker;
  // The value fields of the rows, kept across reloads (checks read what they show).
  std::shared_ptr<platform::TextField> typeTF, tradeTF, amountTF, pointsTF, termNameTF, daysTF, priceTF, stockTF, downLevelTF;

 private:
  std::shared_ptr<MZStepTwoController> self();
  bool timed() const { return memberCard && memberCard->isTimed(); }
  MZMemberCardSkuModel& term();
};
