#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

// The opening bank of a withdrawal account, chosen on one wheel over the calling screen: in an
// action-style alert from system 8 on, in an action sheet below. Fetches the banks when it was
// given none.
class MZBankPicker : public platform::PickerViewDataSource,
                     public platform::PickerViewDelegate,
                     public platform::ActionSheetDelegate,
                     public std::enable_shared_from_this<MZBankPicker> {
 public:
  using SelectedBlock = std::function<void(const MZBankModel&)>;
  static constexpr const char* kFetching = "获取银行列表中...";

  static std::shared_ptr<MZBankPicker> initWithBankList(std::optional<std::vector<MZBankModel>> banks,
                                                        std::int64_t originBank, SelectedBlock block);
  // The title with its count, as the alert shows it (the sheet adds three more line breaks).
  static std::string title(std::size_t count);

  void showInController(const std::shared_ptr<platform::ViewController>& controller);
  void showPickerInController(const std::shared_ptr<platform::ViewController>& controller);

  std::optional<std::vector<MZBankModel>> banklist;
  std::int64_t currentBankCode = 0;
  SelectedBlock selectedBlock;
  std::shared_ptr<platform::PickerView> pickerView;

  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long) override;
  void actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) override;

 private:
  void choose();
};
