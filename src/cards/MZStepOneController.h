/*
 * Declares the creation step for the basic settings, a table whose layout is fixed in code and
 * whose level is picked from a wheel. The controller serves as data source and delegate for both
 * the table and the picker, so the two numberOfRows overloads differ only in their first
 * parameter's type.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "cards/MZStepBaseController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// memberCard in the base holds the data and the controls here only mirror it, so a new setting
// needs both a control and a write to the card.
class MZStepOneController : public MZStepBaseController, public platform::PickerViewDataSource, public platform::PickerViewDelegate {
 public:
  static constexpr const char* kIdentifier = "stepOne";
  static constexpr long kLevelPickerTag = 109;
  // These two texts double as state: showPostage compares the field with them to learn the current
  // setting, so the field must hold exactly one of them.
  static constexpr const char* kPostageFree = "享受免运费";
  static constexpr const char* kNoPostageFree = "不享受免运费";
  static constexpr const char* kDiscountHint = "折扣需设置在0到10之间，留空、填写10或0，为不打折";

  const char* stepTitle() const override { return "基础设置"; }
  void viewDidLoad() override;
  bool chectEmpty() override;
  // Sent with the update to name the step being saved.
  std::int64_t getMemberCardStep() const override { return 0; }

  // The level 1 to 10 shown for `levelNum` (the level times ten); 0 and 100 or more also set the card.
  int switchLevel(std::int32_t levelNum);
  // The first failing check's message, in the step's order.
  static std::optional<std::string> checkMessage(const MZMemberCardModel& card);
  void showLevel();
  void showPostage();
  void showBackground();
  void refreshBackground();

  // Has to agree with the groups in cells_; an extra group there would not be shown.
  long numberOfSections(platform::TableView&) override { return 4; }
  long numberOfRows(platform::TableView&, long section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override { return static_cast<long>(levelArray.size()); }
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;

  std::shared_ptr<platform::TextField> cardNameTF;
  std::shared_ptr<platform::TextField> cardLevelTF;
  std::shared_ptr<platform::TextField> cardDiscountTF;
  std::shared_ptr<platform::TextField> postWayTF;
  std::shared_ptr<platform::ImageView> bgIV;
  // Made anew by each showLevel and kept here so that the confirm action can read the selected
  // row.
  std::shared_ptr<platform::PickerView> levelPicker;
  std::vector<std::string> levelArray;

 private:
  std::shared_ptr<MZStepOneController> self();
  // Indexed by section, then by row; empty until viewDidLoad.
  std::vector<std::vector<std::shared_ptr<platform::TableViewCell>>> cells_;
};
