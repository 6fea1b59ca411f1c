#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// One fixed page template in the chooser's grid. A goods item on a custom template is warned
// before it leaves it, since the phone cannot switch back.
class MZProductTemplateCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "templateProductCell";
  static constexpr const char* kInUse = "正在使用";
  static constexpr const char* kUseThis = "使用此模版";

  explicit MZProductTemplateCell(std::string reuseIdentifier = kReuseIdentifier);
  void willMoveToSuperview(platform::View* superview) override;

  bool isSelectCustomTemplate = false;
  bool isSelected() const { return isSelected_; }
  void setIsSelected(bool selected);
  void setTemplateType(std::int64_t type);
  static std::string imageNameWithTitle(const std::string& title);
  // The control a person taps to use this template.
  void selectTemplate();
  void confirmSelectTemplate();
  static std::string noticeMessage();

  std::function<void(long)> SelectBlcok;
  std::shared_ptr<platform::Label> templateTitle;
  std::shared_ptr<platform::ImageView> templateImg;
  std::shared_ptr<platform::Button> templateBtn;
  std::shared_ptr<platform::Button> selectButton;

 private:
  bool isSelected_ = false;
};

// Switches a goods item to one of the two fixed page templates. The chosen id goes back when the
// screen leaves by a tap or by its back button, but only once one is chosen: an item on a custom
// template keeps it unless a fixed one is tapped.
class MZProductPageTemplateController : public platform::ViewController,
                                        public platform::CollectionViewDataSource,
                                        public platform::CollectionViewDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateProduct";
  static constexpr const char* kIdentifier = "ProductPageTemplate";
  static constexpr std::int64_t kNoRow = 9999;
  static constexpr double kCustomRowHeight = 86;

  std::int64_t templateType = -1;
  std::optional<std::string> customeTemplateName;
  std::function<void(std::int64_t)> confirmTemplateBlock;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::CollectionView> collectionView;
  std::vector<std::int64_t> titleItems;
  std::int64_t selectRow = kNoRow;

  static std::string titleForTemplate(std::int64_t id);

  void viewDidLoad() override;
  void backToLastVC();
  platform::Size itemSize();
  double rowHeight(long section);

  long numberOfItems(platform::CollectionView&, long section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&, platform::IndexPath) override;
  void didSelectItem(platform::CollectionView&, platform::IndexPath) override;
  std::optional<platform::Size> sizeForItem(platform::CollectionView&, platform::IndexPath) override;

 private:
  void initUI();
  void initData();
  void handBack();
  // Chooses the fixed template at the index, hands it back and leaves.
  void chooseItem(long index);
};
