/*
 * Checks a shop's name and category before they are sent, and lets the user choose a category on a
 * one-column wheel. The checks are plain functions that return a message or nothing, and showing
 * that message is a separate step for the caller. The picker feeds the wheel from its own category
 * list, shows it in an alert or an older action sheet depending on the system, and both ways of
 * confirming end in choose, which calls the caller's block.
 */
#include "shop/MZShopForm.h"

#include "platform/foundation/Utf16.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace MZShopForm {

// An empty text is blank too; a line break is not, because only spaces and tabs are skipped.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// For "  ab\t" first is 2 and last is 3, so two characters from index 2 remain: "ab". Spaces
// inside the text stay.
std::string trimSpacesAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<std::string> problemWith(const std::string& typedName, const std::optional<std::string>& categoryId) {
  if (isBlank(typedName)) return std::string(kNameEmpty);
  // Counts the name as typed, so surrounding spaces use up the limit, and a character outside the
  // basic plane, such as most emoji, counts as two units.
  const auto units = platform::utf16Length(typedName);
  if (units == 0 || units > kNameMaxUnits) return std::string(kNameLength);
  if (!categoryId || categoryId->empty()) return std::string(kCategoryEmpty);
  return std::nullopt;
}

void showProblem(const std::string& message) {
  auto alert = std::make_shared<platform::AlertView>("", message, std::string("知道了"));
  alert->show();
}

}  // namespace MZShopForm

std::shared_ptr<MZTeamCategoryPicker> MZTeamCategoryPicker::show(const std::shared_ptr<platform::ViewController>& controller,
                                                                 std::vector<MZTeamCategory> categories,
                                                                 const std::optional<std::string>& preselectedId,
                                                                 Chosen onChoose) {
  auto picker = std::make_shared<MZTeamCategoryPicker>();
  // The list must be in place before the wheel gets its data source and before a row is selected,
  // since both rely on its size.
  picker->categories = std::move(categories);
  picker->onChoose_ = std::move(onChoose);
  picker->pickerView = std::make_shared<platform::PickerView>(
      platform::Rect(0, 0, platform::Screen::main().bounds().width() - 16, 180));
  picker->pickerView->setTag(kPickerTag);
  picker->pickerView->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(picker));
  picker->pickerView->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(picker));
  if (preselectedId) {
    for (std::size_t i = 0; i < picker->categories.size(); ++i) {
      // Ids are compared as decimal text, so 42 matches "42" but not "042". Without a match no row
      // is selected here.
      if (std::to_string(picker->categories[i].category_id) == *preselectedId) picker->pickerView->selectRow(static_cast<long>(i), 0, false);
    }
  }
  if (platform::Application::shared().systemVersionNumber() >= 8) {
    auto alert = std::make_shared<platform::AlertController>(std::nullopt, std::string(kRoom),
                                                             platform::AlertController::Style::ActionSheet);
    alert->view()->addSubview(picker->pickerView);
    alert->view()->setClipsToBounds(true);
    alert->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
    // The action does not keep the picker alive; the pointer returned from show is there for the
    // caller to hold until the choice is made.
    std::weak_ptr<MZTeamCategoryPicker> weak = picker;
    alert->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak](auto&) {
      if (auto self = weak.lock()) self->choose(true);
    }));
    controller->presentViewController(alert, true);
    return picker;
  }
  auto sheet = std::make_shared<platform::ActionSheet>(kRoom, "取消", std::string("确定"), std::vector<std::string>{});
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(picker));
  auto frame = picker->pickerView->frame();
  // The wheel is 16 narrower than the screen, so starting at 8 centres it: on a width of 320 it
  // spans 8 to 312.
  frame.origin.x = 8;
  picker->pickerView->setFrame(frame);
  sheet->addSubview(picker->pickerView);
  auto host = controller->view()->superview();
  sheet->showInView(host ? host : controller->view());
  return picker;
}

std::optional<std::string> MZTeamCategoryPicker::titleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || static_cast<std::size_t>(row) >= categories.size()) return std::nullopt;
  return categories[static_cast<std::size_t>(row)].name;
}

void MZTeamCategoryPicker::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) {
  if (index == 0) choose(false);
}

// An empty list or a row outside it calls nothing, so the block can rely on getting a category
// from the list.
void MZTeamCategoryPicker::choose(bool newerAlert) {
  if (!pickerView || !onChoose_) return;
  const long row = pickerView->selectedRow(0);
  if (row < 0 || static_cast<std::size_t>(row) >= categories.size()) return;
  onChoose_(categories[static_cast<std::size_t>(row)], newerAlert);
}
