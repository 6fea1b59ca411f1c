#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "service/PLResultCompletion.h"
#include "shop/MZShopPaintService.h"

class MZUpLoadImageViewWidget;
class MZUploadImageTool;
class PLVelmarImagePicker;

// A header for a template: a picture cropped from the album or the camera, or the address of one
// of the platform's backgrounds.
using MZTemplateHeader = std::variant<std::shared_ptr<platform::Image>, std::string>;

// One template of the shop: its example page under its header, the header change and the button
// that makes it the shop's home page.
class MZTemplateDetailController : public platform::ViewController {
 public:
  static constexpr const char* kFlowerName = "鲜花速递";
  static constexpr double kWideHeaderRatio = 2.1323529411764706;
  static constexpr double kNarrowHeaderRatio = 3.1521739130434785;
  static constexpr double kExampleRatio = 0.6498599439775911;
  static constexpr const char* kOpenTitle = "启用该模板";
  static constexpr const char* kInUseTitle = "正在使用";
  static constexpr const char* kChangeTitle = "更换";
  static constexpr const char* kUploadingText = "正在上传图片";
  static constexpr const char* kWebSite = "www.pelora.cn";

  static void registerScreens();
  static std::shared_ptr<MZTemplateDetailController> initWithTemplate(MZTemplateModel chosen, bool isPC);
  static bool isFlower(const MZTemplateModel& chosen) { return chosen.name == kFlowerName; }
  static double headerHeight(double width, bool flower) { return width / (flower ? kWideHeaderRatio : kNarrowHeaderRatio); }
  static std::string pcQuestion();

  MZTemplateModel templateModel;
  bool is_PC = false;
  std::optional<MZTemplateHeader> needUploadShopBgUrl;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::ImageView> headBgIV;
  std::shared_ptr<platform::ImageView> exampleIV;
  std::shared_ptr<platform::Button> openBtn;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImgaeTool;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void bgViewTaped();
  // The chooser's answer: kept for a template not in use, sent at once for the one in use.
  void headerChosen(const MZTemplateHeader& header);
  void startAction();
  void judgeNeedUploadShopbg();
  void openTemplate();
  void uploadShopBgWithImage(const MZTemplateHeader& header, std::function<void()> then);
  void updateTemplateImageWithImage(std::shared_ptr<platform::Image> picture, const std::string& url,
                                    std::function<void()> then);
  void getImageUrlFromQiniuWithImage(std::shared_ptr<platform::Image> picture, PLResultCompletion<std::string> block);

 private:
  bool inUse() const { return templateModel.is_homepage; }
  void showHeader(const MZTemplateHeader& header);
  void removeUploadOverlay();
};

// Where a new header comes from: the album, the camera (both cropped to the header's shape) or the
// platform's backgrounds.
class MZTemplateChooseBGController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public platform::CollectionViewDataSource,
                                     public platform::CollectionViewDelegate {
 public:
  static constexpr const char* kIdentifier = "chooseBG";
  static constexpr const char* kImageCell = "imageCell";
  static constexpr double kWideK = 0.59375;
  static constexpr double kNarrowK = 0.4375;
  // Crop ratio indices of the crop screen: 16:9 and 16:5.
  static constexpr std::int64_t kWideCrop = 5;
  static constexpr std::int64_t kNarrowCrop = 6;

  std::function<void(const MZTemplateHeader&)> changeBgBlock;
  bool is_flower_template = false;
  std::vector<std::string> imgArray;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::CollectionView> collectionV;
  std::shared_ptr<PLVelmarImagePicker> picker;

  static double gridRowHeight(double width, std::size_t count, bool wide);
  static platform::Size gridItemSize(double width, bool wide);

  void viewDidLoad() override;
  void loadImageUrls();
  void layoutGrid();
  void pushToCropVCWithImage(std::shared_ptr<platform::Image> picture);
  void showAlbum();
  void showCamera();

  long numberOfSections(platform::TableView&) override { return 2; }
  // Section 0: the album and the camera; section 1: the caption of the grid below the table.
  long numberOfRows(platform::TableView&, long section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

  long numberOfSections(platform::CollectionView&) override { return 1; }
  long numberOfItems(platform::CollectionView&, long) override { return static_cast<long>(imgArray.size()); }
  std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& grid, platform::IndexPath path) override;
  std::optional<platform::Size> sizeForItem(platform::CollectionView&, platform::IndexPath) override;
  void didSelectItem(platform::CollectionView& grid, platform::IndexPath path) override;
};

// The platform's backgrounds one page each, full width, before one is taken.
class MZTemplatePreviewBGController : public platform::ViewController, public platform::ScrollViewDelegate {
 public:
  static constexpr const char* kTitle = "预览背景图片";
  static constexpr const char* kOkTitle = "确认";

  static std::shared_ptr<MZTemplatePreviewBGController> initWithImgUrls(std::vector<std::string> urls,
                                                                        std::int64_t currentIndex, bool isWideRadio);
  // The page a scroll settles on.
  static std::int64_t settledPage(double offsetX, double width);

  std::vector<std::string> imageUrls;
  std::int64_t currentIndex = 0;
  bool isWideRadio = false;
  std::function<void(const std::string&)> okBlock;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::PageControl> pageControl;

  void viewDidLoad() override;
  void scrollViewDidEndDecelerating(platform::ScrollView& scroll) override;
  void okAction();
};
