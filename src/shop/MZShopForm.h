#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZShopFormText.h"
#include "shop/MZTeamCategoryService.h"

// What shop creation and the confirming of the shop's information share: the checks of the name
// and the category, and the one-column category picker.
namespace MZShopForm {

inline constexpr const char* kNameEmpty = "店铺名称不能为空";
inline constexpr const char* kNameLength = "店铺名称的长度要在1-30字之内";
inline constexpr const char* kCategoryEmpty = "主营类目不能为空";
inline constexpr const char* kLoading = "数据加载中...";
inline constexpr std::size_t kNameMaxUnits = 30;
// The field whose return key opens the category picker carries the tag one below it.
inline constexpr long kNameTag = 80;
inline constexpr long kCategoryTag = 81;

// The first problem of the typed (untrimmed) name and the chosen category id, in order: blank,
// length in UTF-16 units, no category.
std::optional<std::string> problemWith(const std::string& typedName, const std::optional<std::string>& categoryId);
// Shows a check's message in a system alert with "知道了".
void showProblem(const std::string& message);
std::string trimSpacesAndTabs(const std::string& text);
bool isBlank(const std::string& text);

}  // namespace MZShopForm

// The category wheel in an action-sheet alert (system 8 on) or an older action sheet.
class MZTeamCategoryPicker : public platform::PickerViewDataSource,
                             public platform::PickerViewDelegate,
                             public platform::ActionSheetDelegate,
                             public std::enable_shared_from_this<MZTeamCategoryPicker> {
 public:
  static constexpr long kPickerTag = 20902;
  static constexpr const char* kRoom = "\n\n\n\n\n\n\n\n";
  // `onChoose` gets the chosen category and whether the newer alert was used (only then does the
  // focus move on).
  using Chosen = std::function<void(const MZTeamCategory&, bool newerAlert)>;

  static std::shared_ptr<MZTeamCategoryPicker> show(const std::shared_ptr<platform::ViewController>& controller,
                                                    std::vector<MZTeamCategory> categories,
                                                    const std::optional<std::string>& preselectedId, Chosen onChoose);

  std::vector<MZTeamCategory> categories;
  std::shared_ptr<platform::PickerView> pickerView;

  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override { return static_cast<long>(categories.size()); }
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long) override;
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

 private:
  void choose(bool newerAlert);
  Chosen onChoose_;
};
