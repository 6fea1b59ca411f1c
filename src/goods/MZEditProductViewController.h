#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/MZMoveNewGoodsImagesView.h"
#include "goods/MZPictureGrid.h"
#include "goods/MZProductCategory.h"
#include "goods/MZProductService.h"
#include "goods/ProductModel.h"
#include "goods/lists/MZTagModel.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/ui/Button.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSmartTableModel.h"
#include "service/PLResultCompletion.h"

// Creates a goods item or edits one: the form, the picture grid, the checks and the save. Opened
// modally from "CreateProduct": "createproduct" is a navigation controller holding it, with
// `goodViewType` 0 (create) or 1 and `goodId` (edit); "createproductvc" is the screen alone, for a
// new item. It always ends by dismissing itself.
class MZEditProductViewController : public platform::ViewController,
                                    public platform::TextViewDelegate,
                                    public platform::TextFieldDelegate,
                                    public platform::PickerViewDataSource,
                                    public platform::PickerViewDelegate,
                                    public MZPictureGrid::Host {
 public:
  static constexpr const char* kStoryboard = "CreateProduct";
  static constexpr const char* kIdentifier = "createproductvc";
  static constexpr const char* kNavigationIdentifier = "createproduct";
  static constexpr const char* kTitlePlaceholder = "请输入商品名称";
  static constexpr std::size_t kTitleLimit = 100;
  static constexpr std::size_t kDescLimit = 25000;
  static constexpr std::size_t kMaxPictures = 15;
  static constexpr long kFirstSKUSection = 2;
  static constexpr double kBottomBarHeight = 49;
  static constexpr long kSnapshotTag = 21845;
  static constexpr long kCategoryPickerTag = 10109;
  static constexpr const char* kGotIt = "知道了";
  static constexpr const char* kDefaultError = "服务器请求错误";
  static constexpr const char* kPurchaseRightNote =
      "只有选中的会员等级和标签下的用户可以购买该商品。如果都不选择,则默认为所有用户。满足会员等级和会员标签其中之一的用户即可购买。";

  static void registerScreens();

  // --- what the opener sets
  int goodViewType = 0;
  std::string goodId;

  // --- the item and the screen's state
  std::shared_ptr<ProductModel> product;
  std::shared_ptr<ProductModel> originalProduct;
  std::string cid;
  std::optional<std::string> kindInfoString;
  std::shared_ptr<MZProductCategory> kindInfoInComponent0;
  std::optional<std::vector<std::shared_ptr<MZProductCategory>>> cachedGoodKinds;
  bool isRequestError = false;
  std::vector<MZTagModel> selectedTags;
  std::string groupString;
  bool isDisplay = false;
  std::shared_ptr<MZMoveNewGoodsImagesView> moveNewGoodsImagesView;
  std::vector<std::string> localImageURLs;
  std::map<std::string, std::string> localURLToServerURLDict;
  std::vector<std::shared_ptr<PhotoModel>> updateImageArray;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<platform::TextView> titleTextView;
  std::weak_ptr<platform::TextField> activedTextField;
  std::shared_ptr<platform::TextView> goodDescTxt;
  long firstSKUSectionIndex = kFirstSKUSection;
  long postFeeSectionIndex = 0;
  long kindInfoSectionIndex = 0;
  std::shared_ptr<platform::Image> toDeleteImage;
  std::shared_ptr<platform::View> bottomSectionView;
  double keyboardOffset = 0;
  std::shared_ptr<platform::View> maskView;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSmartTableModel> viewModel;
  std::optional<platform::IndexPath> premissionIndexpath;

  // --- pictures
  // One record per grid picture, in grid order.
  std::vector<std::shared_ptr<PhotoModel>> selectedPhotos;
  // Server pictures of a loaded item past the grid's maximum: not shown, but kept and sent after
  // the shown ones so that saving never deletes them.
  std::vector<std::shared_ptr<PhotoModel>> hiddenPhotos;
  // The grid of `moveNewGoodsImagesView` with its browser.
  std::shared_ptr<MZPictureGrid> pictureGrid;

  // --- bottom bar buttons (new mode: display and warehouse; edit mode: save)
  std::shared_ptr<platform::Button> saveButton;
  std::shared_ptr<platform::Button> displayButton;
  std::shared_ptr<platform::Button> warehouseButton;

  // --- category picker while it is shown
  std::shared_ptr<platform::PickerView> kindPicker;

  // ---- entry, loading and leaving
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void setProductToView();
  void checkSelectPhotoCount();
  void showIndicator();
  void hideIndicator();
  void addMaskView();
  void removeMaskView();
  void hideKeyboard();
  void dismiss();

  // ---- checks and saving
  void createAndDisplayProduct();
  void addToWarehouse();
  void uploadBtn_Clicked();
  // Each shows the first fault in an alert and answers false.
  bool verifySKUBeforeUpload();
  bool verifyBeforeUpload();
  bool validateDistributionProduct() const;
  void uploadUpdatedProduct();
  void updateProduct();
  void uploadNewProduct();
  void uploadImageForQiNiu(std::vector<std::shared_ptr<PhotoModel>> photos);
  void completion();
  void updateProductForUS();
  void uploadNewProductForUS();
  // The item as it is sent: tags, category and every picture, the hidden ones last.
  std::shared_ptr<ProductModel> productToSend() const;

  // ---- typing and SKU rows
  bool textViewShouldChangeText(platform::TextView&, platform::TextRange, const std::string&) override;
  void textViewDidBeginEditing(platform::TextView&) override;
  void textViewDidChange(platform::TextView&) override;
  void textViewDidEndEditing(platform::TextView&) override;
  void textFieldDidBeginEditing(platform::TextField&) override;
  void textFieldDidEndEditing(platform::TextField&) override;
  long numberOfSKUShowInTable() const;
  void skuButtonTapped();
  void deleteSKU(platform::Control& sender);
  // The SKU screen's result: the SKUs, the lowest price and the stock sum.
  void takeEditedSKUs(const std::vector<std::shared_ptr<SKUModel>>& skus);
  static std::string priceText(const std::string& typed);
  static std::string stockText(const std::string& typed);

  // ---- category, groups and switches
  void getKindsAndPromotions();
  void getGoodKindsWithCompleteBlock(PLResultCompletion<void> block);
  void chooseKindBtn_Clicked();
  void showKindSheet();
  void takeKindChoice();
  void addGroupAction();
  void reloadGroupInfo();
  void switchValueChanged(platform::Control& sender);
  void premissionValueChanged(platform::Control& sender);
  void detailButtonClick();
  long numberOfComponents(platform::PickerView&) override { return 2; }
  long numberOfRows(platform::PickerView&, long component) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;
  void didSelectRow(platform::PickerView&, long row, long component) override;

  // ---- the form
  void initDataSource();

  // ---- pictures
  std::size_t pictureCount() const override { return selectedPhotos.size(); }
  void pictureAdded(const std::shared_ptr<PhotoModel>& photo) override { selectedPhotos.push_back(photo); }
  void pictureRemoved(std::size_t index) override;
  void pictureMoved(std::size_t from, std::size_t to) override;
  void picturesChanged() override { checkSelectPhotoCount(); }
  std::optional<platform::BrowserPhoto> browserPhoto(std::size_t index) override;

  std::shared_ptr<MZEditProductViewController> self() {
    return std::static_pointer_cast<MZEditProductViewController>(shared_from_this());
  }
  std::weak_ptr<MZEditProductViewController> weakSelf() { return self(); }

 private:
  void buildBottomBar();
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide(const platform::Notification& note);
  void showFault(const std::string& message);
  void finishSending(const platform::Result<MZProductService::Saved>& result, bool created);
  void openAfterCreate(const std::string& productId);
  std::optional<platform::IndexPath> indexPathOfControl(const platform::View& control) const;
  void setNetworkActivity(bool on);

  // Form pieces, each a section builder.
  void addTitleSection();
  void addTypeSection();
  void addPriceSections();
  void addAddSpecSection();
  void addFreightSection();
  void addDescriptionSection();
  void addCategorySection();
  void addTemplateSection();
  void addPurchaseRightSection();
  void addSaleStartSection();
  void addDiscountSection();
  void addMessageSection();

  std::vector<platform::ObserverToken> observers_;
};
