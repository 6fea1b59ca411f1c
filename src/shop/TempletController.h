#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shop/MZShopPaintService.h"

// One solution or template of the chooser's grid: its local picture, its name and the badges.
class MZTempletCollectionCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "templetCell";
  static constexpr const char* kUsingLabel = "使用中";
  explicit MZTempletCollectionCell(std::string reuseIdentifier = kIdentifier);

  void setViewBySolution(const MZSolutionModel& solution, bool ifLeading);
  void setViewByTemplate(const MZTemplateModel& chosen, bool ifLeading);
  // The bundled picture of a solution or template by its name; none for a name not listed.
  static std::optional<std::string> imageNameWith(const std::string& name);

  std::shared_ptr<platform::ImageView> imageView;
  std::shared_ptr<platform::Label> templetKinds;
  std::shared_ptr<platform::ImageView> recommand;
  std::shared_ptr<platform::ImageView> beUsingV;
  // The picture's distances to the cell's edges.
  double topConstraint = 20;
  double bottomConstraint = 0;
  double leadingConstraint = 20;
  double trailingConstraint = 15;

  void layoutSubviews() override;

 private:
  void reset(const std::string& name);
};

// The chooser of a shop's decoration, in one of two modes. With a confirm handler (solution mode)
// a new shop picks its first solution and the handler hears once that the gateway took it; without
// one (template mode) the grid lists the shop's templates and each opens its detail.
class TempletController : public platform::ViewController,
                          public platform::CollectionViewDataSource,
                          public platform::CollectionViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Templet";
  static constexpr const char* kIdentifier = "templet";
  static constexpr const char* kPCIdentifier = "templetCellPC";
  static constexpr const char* kLabelIdentifier = "templetCellLabel";
  static constexpr const char* kDescIdentifier = "templetCellDesc";
  static constexpr const char* kSkipTitle = "跳过";
  static constexpr const char* kSkipMessage = "默认开启通用模板";
  static constexpr double kHeaderHeight = 79;

  static void registerScreens();

  void setConfirmBlock(std::function<void()> block) { confirmBlock_ = std::move(block); }
  const std::function<void()>& confirmBlock() const { return confirmBlock_; }
  bool isSolutionMode() const { return static_cast<bool>(confirmBlock_); }

  // The records shown, in the server's order: solutions in solution mode, templates otherwise.
  std::vector<MZSolutionModel> solutions;
  std::vector<MZTemplateModel> templates;
  bool isPCCreated = false;

  std::shared_ptr<platform::View> headview;
  std::shared_ptr<platform::CollectionView> collectionV;
  double topConstraint = 0;
  std::shared_ptr<platform::View> coverView;
  std::shared_ptr<platform::Button> skipButton;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadData();
  void skipAction();

  // The grid's shape, as pure functions of the width, the flag and the record count.
  static long sectionCount(bool isPCCreated) { return isPCCreated ? 2 : 1; }
  static long logicalSection(long section, bool isPCCreated) { return isPCCreated ? section : section + 1; }
  static long itemCount(long logical, std::size_t records, bool isPCCreated);
  static std::string identifierFor(long logical, long item, std::size_t records, bool isPCCreated);
  static platform::Size itemSize(double width, long logical, long item, std::size_t records, bool isPCCreated);
  static platform::EdgeInsets sectionInset(long section) { return {section == 0 ? 15.0 : 0.0, 0, 0, 0}; }
  static platform::Size footerSize(double width, long logical) { return {width, logical == 0 ? 20.0 : 40.0}; }
  // The record an item shows, when it shows one.
  static std::optional<std::size_t> recordIndex(long logical, long item, std::size_t records, bool isPCCreated);

  // Data source and delegate.
  long numberOfSections(platform::CollectionView&) override { return sectionCount(isPCCreated); }
  long numberOfItems(platform::CollectionView&, long section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& grid, platform::IndexPath path) override;
  std::optional<platform::Size> sizeForItem(platform::CollectionView&, platform::IndexPath path) override;
  std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView&, long section) override {
    return sectionInset(section);
  }
  std::optional<double> minimumLineSpacing(platform::CollectionView&, long) override { return 0.0; }
  std::optional<double> minimumInteritemSpacing(platform::CollectionView&, long) override { return 0.0; }
  void didSelectItem(platform::CollectionView& grid, platform::IndexPath path) override;

 private:
  std::size_t recordCount() const { return isSolutionMode() ? solutions.size() : templates.size(); }
  void takeList(platform::Result<MZDecorList> list);
  void placeSkipButton();
  void popToShopList();

  std::function<void()> confirmBlock_;
};

// A solution's preview with its start button; the chooser hands on its confirm handler.
class MZTempletPreviewController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "templetPreview";

  std::function<void()> confirmBlock;
  MZSolutionModel solution;
  std::shared_ptr<platform::ImageView> previewIV;
  std::shared_ptr<platform::Button> startButton;

  void viewDidLoad() override;
  void startAction(platform::Button& button);
};
