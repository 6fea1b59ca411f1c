#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/MZCustomerManager.h"
#include "customers/screens/MZCustomerTagButtonCell.h"
#include "customers/screens/MZCustomerTagTextField.h"
#include "customers/screens/MZCustomerTagsFlowLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class MZCustomerSelectedTagsViewController;

class MZCustomerSelectedTagsViewControllerDelegate {
 public:
  virtual ~MZCustomerSelectedTagsViewControllerDelegate() = default;
  virtual void customerSelectedTagsViewDidFrameChange(MZCustomerSelectedTagsViewController& view, platform::Rect from, platform::Rect to) = 0;
  virtual void customerSelectedTagsViewTextFieldDidEndChangingWithString(MZCustomerSelectedTagsViewController& view, const std::string& text) = 0;
  virtual void customerSelectedTagsViewDidModifyUserTag() = 0;
};

// The customer's tags as chips flowing in lines, followed by the inline name input. It grows with
// its lines up to 150 points (then scrolls) and tells its delegate every height change, so the view
// below can move. Delete in the empty input marks the last chip, a second delete removes it.
class MZCustomerSelectedTagsViewController : public platform::ViewController,
                                             public MZCustomerTagsFlowLayoutDelegate,
                                             public MZCustomerTagTextFieldDelegate {
 public:
  static constexpr const char* kPlaceholder = "输入标签";
  static constexpr double kMaxHeight = 150;
  static constexpr std::size_t kMaxUnits = 30;

  static std::shared_ptr<MZCustomerSelectedTagsViewController> initWithFrame(platform::Rect frame);

  std::weak_ptr<MZCustomerSelectedTagsViewControllerDelegate> delegate;
  platform::Rect frame;
  std::shared_ptr<platform::ScrollView> selectedTagsView;
  std::shared_ptr<MZCustomerTagTextField> inputTextField;
  std::shared_ptr<MZCustomerManager> dataSourceService;
  std::optional<std::size_t> selectedIndexPath;
  std::shared_ptr<platform::View> buttomLine;
  MZCustomerTagsFlowLayout layout;

  void setDataSource(std::shared_ptr<MZCustomerManager> manager) { dataSourceService = std::move(manager); }
  void reloadAllData();
  void reloadAllDataWithClearTextField();
  void hiddenKeyboard();
  // Return or a tap on the free area: a typed name becomes a chip.
  void finishInput();
  // The chips shown, in order (the input item not counted).
  std::vector<std::shared_ptr<MZCustomerTagButtonCell>> chips() const { return chips_; }

  // Widths a chip and the input item ask for (system font 14, ceiling, plus 20).
  static double chipWidth(const std::string& name);
  static double inputWidth(const std::string& text);
  // The input cut to 30 UTF-16 units and then below `viewWidth` − 46 points, on character boundaries.
  static std::string limitedInput(const std::string& text, double viewWidth);

  void viewDidLoad() override;
  double widthForItemAtIndex(std::size_t index) override;
  void didChangeHeightTo(double height) override;
  void deleteButtonClickedWhenContentIsEmptyInCustomerTagTextField(MZCustomerTagTextField& field) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
  void textFieldDidBeginEditing(platform::TextField& field) override;

 private:
  void layoutItems();
  void tapChip(std::size_t index);
  void mark(std::optional<std::size_t> index);
  // Whether the edit menu shows over one of the chips.
  bool chipMenuShown() const;
  void deleteMarked();
  void edited(const std::string& text);
  std::vector<std::shared_ptr<MZCustomerTagButtonCell>> chips_;
  std::shared_ptr<MZCustomerTagTextFieldCell> inputCell_;
  std::shared_ptr<platform::View> freeArea_;
};
