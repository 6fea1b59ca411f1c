#pragma once

#include <memory>
#include <vector>

#include "brochures/MZBrochureModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

class MZBrochureProductTemplateCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "brochureProductTemplateCell";
  explicit MZBrochureProductTemplateCell(const std::string& identifier);
  std::shared_ptr<platform::ImageView> templateIV;
  std::shared_ptr<platform::Button> titleBtn;
};

// Chooses the goods template of a brochure in a two-column grid: the stored list at once, then the
// server's. Choosing writes show_type and show_title into the brochure and goes back.
class MZBrochureProductTemplateController : public platform::ViewController,
                                           public platform::CollectionViewDataSource,
                                           public platform::CollectionViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MZBrochureProductTemplate";
  static constexpr const char* kIdentifier = "brochureProductTemplateVC";
  static constexpr const char* kNotYet = "更多模板正在开发中";

  std::shared_ptr<MZBrochureModel> brochure;
  std::shared_ptr<platform::CollectionView> collectionView;
  std::vector<MZBrochureProductTemplateModel> templates;

  // The item size on a screen `width` wide: two columns, a 10:9 picture, margin and title.
  static platform::Size itemSize(double width);

  void viewDidLoad() override;
  void initCollectionData();

  long numberOfItems(platform::CollectionView&, long) override { return static_cast<long>(templates.size()); }
  std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&, platform::IndexPath) override;
  void didSelectItem(platform::CollectionView&, platform::IndexPath) override;
  std::optional<platform::Size> sizeForItem(platform::CollectionView&, platform::IndexPath) override;
};
