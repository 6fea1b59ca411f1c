/*
 * Offers the supported banks on a picker wheel and hands the chosen one to a block. A missing list
 * is fetched first; then an alert or an action sheet, depending on the system version, carries the
 * wheel. Both ways of confirming end in choose, which reads the row from the wheel. The fetch and
 * the alert hold the picker weakly, so the caller must keep it alive until the choice is made.
 */
#include "finance/MZBankPicker.h"

#include "finance/MZWithdrawVarloService.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "ui/MZNotificationManager.h"

std::shared_ptr<MZBankPicker> MZBankPicker::initWithBankList(std::optional<std::vector<MZBankModel>> banks,
                                                             std::int64_t originBank, SelectedBlock block) {
  auto picker = std::make_shared<MZBankPicker>();
  picker->banklist = std::move(banks);
  picker->currentBankCode = originBank;
  picker->selectedBlock = std::move(block);
  return picker;
}

std::string MZBankPicker::title(std::size_t count) {
  return "目前支持以下" + std::to_string(count) + "家银行，请选择开户银行";
}

void MZBankPicker::showInController(const std::shared_ptr<platform::ViewController>& controller) {
  // An empty list counts as given: it skips the fetch and shows a wheel without rows.
  if (banklist) return showPickerInController(controller);
  MZNotificationManager::showNotificationwith(kFetching);
  std::weak_ptr<MZBankPicker> weak = weak_from_this();
  std::weak_ptr<platform::ViewController> weakController = controller;
  MZWithdrawVarloService::getSupportBanklistFromCache(
      false, {[weak, weakController](platform::Result<std::vector<MZBankModel>> banks) {
                auto self = weak.lock();
                auto controller = weakController.lock();
                // A failed fetch ends here without a wheel, and banklist stays unset, so the next
                // call fetches again.
                if (!self || !controller || !banks) return;
                self->banklist = std::move(banks).value();
                self->showPickerInController(controller);
              },
              "supported banks"});
}

void MZBankPicker::showPickerInController(const std::shared_ptr<platform::ViewController>& controller) {
  const auto count = banklist ? banklist->size() : 0;
  // On a screen 320 wide the wheel is 304 wide; the sheet below moves it to x 8, which leaves 8 on
  // each side.
  pickerView = std::make_shared<platform::PickerView>(
      platform::Rect(0, 30, platform::Screen::main().bounds().size.width - 16, 180));
  pickerView->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(shared_from_this()));
  pickerView->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(shared_from_this()));
  long preselected = 0;
  // A code of 0 means no earlier bank. Row 0 is also kept when the code is not in the list; a
  // match on the third bank gives row 2.
  if (currentBankCode != 0 && banklist) {
    for (std::size_t i = 0; i < banklist->size(); ++i) {
      if ((*banklist)[i].bank_id == currentBankCode) {
        preselected = static_cast<long>(i);
        break;
      }
    }
  }
  pickerView->selectRow(preselected, 0, false);
  if (platform::Application::shared().systemVersionNumber() >= 8) {
    // The line breaks are there to give the alert height: the wheel is laid over them as a
    // subview.
    auto alert = std::make_shared<platform::AlertController>(title(count), "\n\n\n\n\n\n\n\n\n",
                                                             platform::AlertController::Style::ActionSheet);
    alert->view()->addSubview(pickerView);
    alert->view()->setClipsToBounds(true);
    alert->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
    std::weak_ptr<MZBankPicker> weak = weak_from_this();
    alert->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak](auto&) {
      if (auto self = weak.lock()) self->choose();
    }));
    controller->presentViewController(alert, true);
    return;
  }
  auto sheet = std::make_shared<platform::ActionSheet>(title(count) + "\n\n\n\n\n\n\n\n\n\n\n\n", "取消", std::nullopt,
                                                       std::vector<std::string>{"确定"});
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(shared_from_this()));
  auto frame = pickerView->frame();
  frame.origin.x = 8;
  pickerView->setFrame(frame);
  sheet->addSubview(pickerView);
  auto host = controller->view()->superview();
  sheet->showInView(host ? host : controller->view());
}

void MZBankPicker::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) {
  // Index 0 is taken as the confirming button; for other indexes the block is not called.
  if (index == 0) choose();
}

void MZBankPicker::choose() {
  if (!selectedBlock || !banklist || !pickerView) return;
  const long row = pickerView->selectedRow(0);
  // The row is checked because an empty list has no valid one. The block gets a reference into
  // banklist, so it must copy the model if it keeps it.
  if (row < 0 || row >= static_cast<long>(banklist->size())) return;
  selectedBlock((*banklist)[static_cast<std::size_t>(row)]);
}

long MZBankPicker::numberOfRows(platform::PickerView&, long) {
  return banklist ? static_cast<long>(banklist->size()) : 0;
}

std::optional<std::string> MZBankPicker::titleForRow(platform::PickerView&, long row, long) {
  if (!banklist || row < 0 || row >= static_cast<long>(banklist->size())) return std::nullopt;
  return (*banklist)[static_cast<std::size_t>(row)].name;
}
