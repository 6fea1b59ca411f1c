#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/MZCustomerManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// One customer's tags: the chosen ones as chips with the name input after them, the shop's tags
// below to pick from, and while typing the unchosen tags that match. "完成" saves; leaving with a
// change asks first. The profile is handed the saved names (or those it opened with).
class MZCustomerTagsViewController : public platform::ViewController,
                                     public MZCustomerManagerDelegate,
                                     public platform::TextFieldDelegate {
 public:
  static constexpr const char* kDone = "完成";
  static constexpr const char* kPlaceholder = "添加标签";
  using SelectedTagsBlock = std::function<void(const std::vector<std::string>& names)>;

  static std::shared_ptr<MZCustomerTagsViewController> initWithCustomerName(std::string customerName, std::int32_t fansId,
                                                                           std::int32_t buyerId, SelectedTagsBlock needRefresh);

  std::string customerName;
  std::int32_t fansId = 0;
  std::int32_t buyerId = 0;
  SelectedTagsBlock selectedTagsBlock;
  std::shared_ptr<MZCustomerManager> dataSourceService;
  std::shared_ptr<platform::View> selectedView;
  std::shared_ptr<platform::TextField> input;
  std::shared_ptr<platform::View> allView;
  std::shared_ptr<platform::TableView> filterTable;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  bool navigationShouldPopOnBackButton() override;
  void finishEditingTags();

  void beginFetch() override;
  void endFetchWithResult(bool ok) override;
  void beginUpdate() override;
  void endUpdateWithResult(bool ok) override;

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

  // Chip look: 0 a chosen chip (selected: marked for deletion), 1 a shop tag (selected: carried).
  static void applyChipLook(platform::Button& chip, unsigned type, bool selected);
  // Chips of the given widths laid in rows from the left margin, wrapping before the right one; a
  // chip wider than a row is cut to it. Answers the frames and the height the rows take.
  struct ChipRows {
    std::vector<platform::Rect> frames;
    double height = 0;
  };
  static ChipRows layoutChips(const std::vector<double>& widths, double width);
  // The chosen chips' area grows with its rows up to this height; the area below moves with it.
  static constexpr double kMaxSelectedHeight = 150;

 private:
  void reloadSelected();
  void reloadAll();
  void textChanged(const std::string& text);
  void commitInput();
  void pop();
  std::shared_ptr<PLSTableViewModel> filterModel_ = std::make_shared<PLSTableViewModel>();
  bool leaving_ = false;
};
