// Checks and saving of the goods edit screen.
#include <cstdlib>

#include "account/MZTalkingDataManager.h"
#include "goods/MZCreateProductSuccessController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/MZGoodsAlert.h"
#include "goods/MZGoodsBlanks.h"
#include "goods/MZMoney.h"
#include "goods/MZProductService.h"
#include "goods/MZRichTextEditorController.h"
#include "goods/lists/MZProductDataManager.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"

namespace {

// Only a missing or empty text counts. Spaces are not looked at here; specification values were
// already trimmed when their field ended editing.
bool isBlank(const std::optional<std::string>& text) { return !text || text->empty(); }

// Empty text gives 0. A number too large for 64 bits is clamped to the maximum, so it still fails
// an upper limit check.
std::int64_t leadingInt64(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again without end. An empty search text would match everywhere, hence the early
// return.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string removeFileScheme(const std::string& url) { return replaceAll(url, "file://", ""); }

std::string lastPathComponent(const std::string& url) {
  const auto slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

// The id an upload reply gives its picture: "attachment_id" as text, nothing without one.
std::optional<std::string> attachmentId(const std::optional<nlohmann::json>& reply) {
  if (!reply || !reply->is_object()) return std::nullopt;
  auto it = reply->find("attachment_id");
  if (it == reply->end()) return std::nullopt;
  // An empty id falls through to the last return and counts as none. The number 42 gives "42",
  // while 4.5 gives nothing.
  if (it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

// isDisplay has to be set before the save starts: it is read much later, when the new item is sent
// and again when the reply decides which screen follows. Updating an existing item does not use
// it.
void MZEditProductViewController::createAndDisplayProduct() {
  isDisplay = true;
  uploadBtn_Clicked();
}

void MZEditProductViewController::addToWarehouse() {
  isDisplay = false;
  uploadBtn_Clicked();
}

// Fields write to product when their editing ends, so the keyboard is put away before anything is
// checked. SKU faults are reported ahead of those of the item itself, and the title is trimmed
// first so that one made of blanks counts as empty. A goodViewType other than 0 updates an
// existing item.
void MZEditProductViewController::uploadBtn_Clicked() {
  hideKeyboard();
  if (!product) product = std::make_shared<ProductModel>();
  if (!verifySKUBeforeUpload()) return;
  if (product->title) product->title = MZGoodsBlanks::trimmed(*product->title);
  if (!verifyBeforeUpload()) return;
  if (goodViewType != 0) {
    uploadUpdatedProduct();
  } else {
    uploadNewProduct();
  }
}

// Stops at the first fault, shows it and returns false; a product without SKUs passes. The
// specification value is required, and compared for duplicates, only while specifications can be
// edited here.
bool MZEditProductViewController::verifySKUBeforeUpload() {
  const auto& skus = product->skus;
  // Locked specifications are edited on the SKU screen, which leaves checks to saving: their
  // prices and stocks are checked here too, or a price of 0 would become the item's price.
  for (std::size_t i = 0; i < skus.size(); ++i) {
    const auto& sku = *skus[i];
    if (product->allowUpdateSKUProperties &&
        (sku.propertiesArray.empty() || isBlank(sku.propertiesArray.front().value))) {
      showFault("请添加规格名称");
      return false;
    }
    if (sku.price.empty()) {
      showFault("请输入SKU价格");
      return false;
    }
    if (MZMoney::fenFromText(sku.price) <= 0) {
      showFault("SKU价格必须大于0");
      return false;
    }
    if (sku.quantity.empty()) {
      showFault("请输入SKU库存");
      return false;
    }
    if (!product->allowUpdateSKUProperties) continue;
    const auto& value = *sku.propertiesArray.front().value;
    // Comparing with later SKUs is enough, since earlier pairs were covered in previous rounds.
    // With values A, B, A the fault appears at i = 0, j = 2. A later SKU whose value is still
    // missing does not match and is reported on its own turn.
    for (std::size_t j = i + 1; j < skus.size(); ++j) {
      const auto& other = skus[j]->propertiesArray;
      if (!other.empty() && other.front().value == value) {
        showFault("商品规格属性重复");
        return false;
      }
    }
  }
  return true;
}

// The chain reports one fault at a time, in the order of its conditions. An item with SKUs may
// lack its own price and stock, but the upper stock limit applies to it too. Freight is compared
// in fen: "999" is 99900 and passes, "999.01" is 99901 and does not.
bool MZEditProductViewController::verifyBeforeUpload() {
  const bool hasSKU = !product->skus.empty();
  const std::string title = product->title.value_or("");
  const char* fault = nullptr;
  if (moveNewGoodsImagesView->imageArr().empty()) {
    fault = "请添加至少一张商品图片";
  } else if (title.empty() || title == kTitlePlaceholder) {
    fault = "请输入商品名称";
  } else if (platform::utf16Length(title) > kTitleLimit) {
    fault = "商品名称不能超过100个字";
  } else if (product->price.empty() && !hasSKU) {
    fault = "请输入价格";
  } else if (MZMoney::fenFromText(product->price) <= 0 && !hasSKU) {
    fault = "价格必须大于0";
  } else if (product->postFee.empty()) {
    fault = "请输入运费";
  } else if (const auto fee = MZMoney::fenFromText(product->postFee); fee < 0 || fee > 99900) {
    fault = "运费必须在0-999区间内";
  } else if (product->count.empty() && !hasSKU) {
    fault = "请输入库存";
  } else if (leadingInt64(product->count) >= 1000000000) {
    fault = "库存数量太大了，请合理设置";
  } else if (!kindInfoString) {
    fault = "请选择品类";
  } else if (platform::utf16Length(product->desc) > kDescLimit) {
    fault = "描述不能超过25000个字符";
  }
  if (fault) showFault(fault);
  return fault == nullptr;
}

// False means the edit touches what distributors depend on: the lock on specifications, the number
// of SKUs, or their content or the item price. Without an original there is nothing to compare, so
// it returns true.
bool MZEditProductViewController::validateDistributionProduct() const {
  if (!originalProduct) return true;
  if (product->allowUpdateSKUProperties != originalProduct->allowUpdateSKUProperties ||
      product->skus.size() != originalProduct->skus.size()) {
    return false;
  }
  if (product->allowUpdateSKUProperties && !product->skus.empty()) {
    // The SKUs are compared as the JSON text built from them, so a difference in any value that
    // goes into that JSON counts as a change.
    return MZProductService::jsonText(product->getSKUJsonArray()) ==
           MZProductService::jsonText(originalProduct->getSKUJsonArray());
  }
  return product->price == originalProduct->price;
}

// The warning concerns only a supplier's own item with item_type 0. Nothing has been sent when it
// appears, and the update runs only from the confirm callback.
void MZEditProductViewController::uploadUpdatedProduct() {
  const bool supplier = originalProduct && originalProduct->is_supplier_item && originalProduct->item_type == 0;
  if (supplier && !validateDistributionProduct()) {
    std::weak_ptr<MZEditProductViewController> weak = self();
    MZGoodsAlert::show("您对商品所做的操作会造成分销商下架您的商品，确定要更改吗？", "取消", "确定更改", [weak] {
      if (auto self = weak.lock()) self->updateProduct();
    });
    return;
  }
  updateProduct();
}

// Pictures already on the server are left out of the upload. With no others and no local pictures
// in the description, the upload and completion() are skipped, so the indicator that completion()
// would show is started here.
void MZEditProductViewController::updateProduct() {
  setNetworkActivity(true);
  updateImageArray.clear();
  for (const auto& photo : selectedPhotos) {
    if (photo->photoType != PhotoModel::kOnServer) updateImageArray.push_back(photo);
  }
  if (updateImageArray.empty() && localImageURLs.empty()) {
    showIndicator();
    updateProductForUS();
    return;
  }
  uploadImageForQiNiu(updateImageArray);
}

void MZEditProductViewController::uploadNewProduct() {
  if (selectedPhotos.empty() && localImageURLs.empty()) return;
  setNetworkActivity(true);
  uploadImageForQiNiu(selectedPhotos);
}

// The list is taken by value, so the description's pictures added below do not join the goods
// pictures in selectedPhotos. Goods and description pictures travel in one upload, and
// completion() sends the item afterwards.
void MZEditProductViewController::uploadImageForQiNiu(std::vector<std::shared_ptr<PhotoModel>> photos) {
  for (const auto& url : localImageURLs) {
    auto photo = std::make_shared<PhotoModel>();
    photo->photoType = PhotoModel::kLocalFile;
    photo->photoUrl = url;
    photo->photoId = lastPathComponent(url);
    auto bytes = platform::readFile(removeFileScheme(url));
    // A file that cannot be read or decoded is passed over, and the rest are still uploaded.
    if (!bytes) continue;
    auto image = platform::ImageCodec::decode(*bytes);
    if (!image) continue;
    photo->photoImage = std::make_shared<platform::Image>(std::move(*image));
    photos.push_back(photo);
  }
  // These two lists are filled together and must stay parallel: the upload reports an index into
  // images, and the same index finds the photo in sending.
  std::vector<std::shared_ptr<platform::Image>> images;
  std::vector<std::shared_ptr<PhotoModel>> sending;
  for (const auto& photo : photos) {
    if (!photo->photoImage) continue;
    images.push_back(photo->photoImage);
    sending.push_back(photo);
  }
  if (images.empty()) {
    // Nothing could be read to send: the item goes out with what it has.
    completion();
    return;
  }
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  uploadImageView->setMessageLabelText(MZUpLoadImageViewWidget::kUploadingText);
  std::weak_ptr<MZEditProductViewController> weak = self();
  // Two callbacks share this flag. Each lambda holds a copy of the pointer, so a missing id noted
  // by the first is seen by the last, which then stops the save.
  auto failed = std::make_shared<bool>(false);
  uploadImageTool = MZUploadImageTool::initWithUploadImages(
      images,
      [weak](double fraction) {
        auto self = weak.lock();
        // The fraction is scaled to a total of 100 and cut to a whole number, so 0.425 shows as
        // 42.
        if (self && self->uploadImageView)
          self->uploadImageView->updateImageWithTotalBytes(100, static_cast<std::int32_t>(fraction * 100));
      },
      [weak, sending, failed](const std::optional<nlohmann::json>& reply, std::int64_t index,
                              const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self || error || index < 0 || static_cast<std::size_t>(index) >= sending.size()) return;
        // Without an id the picture is not on the server; its provisional name must never be sent.
        auto id = attachmentId(reply);
        if (!id) {
          *failed = true;
          return;
        }
        auto& photo = *sending[static_cast<std::size_t>(index)];
        if (photo.photoType == PhotoModel::kLocalFile) {
          // An id was found, so the reply is known to exist and be an object. The pair stored here
          // lets completion() swap the local address in the description for the server's.
          if (reply->contains("attachment_full_url") && (*reply)["attachment_full_url"].is_string()) {
            self->localURLToServerURLDict[photo.photoUrl.value_or("")] = (*reply)["attachment_full_url"].get<std::string>();
          }
        } else if (photo.photoType == PhotoModel::kPicked) {
          // The photo object is shared with selectedPhotos, so the id set here is what
          // productToSend() picks up later.
          photo.photoId = *id;
        }
      },
      [weak, failed](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        self->removeMaskView();
        if (self->uploadImageView) self->uploadImageView->removeAllViewFormSuperView();
        self->uploadImageTool = nullptr;
        if (error || *failed) {
          self->setNetworkActivity(false);
          MZErrorToast::show(error, kDefaultError);
          return;
        }
        self->completion();
      });
  addMaskView();
  uploadImageTool->startUpload();
}

// Runs once the pictures are dealt with, and needs the address map filled by the upload. The
// description is rewritten and the local list emptied before sending, so saving again after a
// failed request does not upload those pictures a second time.
void MZEditProductViewController::completion() {
  if (!localImageURLs.empty()) {
    std::string desc = product->desc;
    for (const auto& url : localImageURLs) {
      auto it = localURLToServerURLDict.find(url);
      if (it != localURLToServerURLDict.end()) desc = replaceAll(desc, url, it->second);
    }
    product->desc = desc;
    localURLToServerURLDict.clear();
    localImageURLs.clear();
    // Uploaded: the description now names the server's copies.
    MZRichTextEditorController::clearAllImageCaches();
  }
  showIndicator();
  if (goodViewType != 0) {
    updateProductForUS();
  } else {
    uploadNewProductForUS();
  }
}

// Tags, category and pictures are filled in on a copy, so the product behind the form keeps its
// own. Hidden photos follow the selected ones, which keeps the order chosen in the grid at the
// front.
std::shared_ptr<ProductModel> MZEditProductViewController::productToSend() const {
  auto copy = product->copy();
  copy->tags = selectedTags;
  copy->cid = std::strtoll(cid.c_str(), nullptr, 10);
  std::vector<std::shared_ptr<PhotoModel>> images = selectedPhotos;
  images.insert(images.end(), hiddenPhotos.begin(), hiddenPhotos.end());
  copy->images = images;
  return copy;
}

void MZEditProductViewController::updateProductForUS() {
  setNetworkActivity(true);
  // The request may outlast the screen. With a weak pointer the reply is simply dropped if the
  // screen has gone.
  std::weak_ptr<MZEditProductViewController> weak = self();
  MZProductService::updateProduct(productToSend(), {[weak](platform::Result<MZProductService::Saved> result) {
                                                      if (auto self = weak.lock()) self->finishSending(result, false);
                                                    },
                                                    "goods item update"});
}

void MZEditProductViewController::uploadNewProductForUS() {
  setNetworkActivity(true);
  std::weak_ptr<MZEditProductViewController> weak = self();
  MZProductService::createProduct(productToSend(), isDisplay,
                                  {[weak](platform::Result<MZProductService::Saved> result) {
                                     if (auto self = weak.lock()) self->finishSending(result, true);
                                   },
                                   "goods item add"});
}

// Both kinds of save end here. On an error the screen stays open with its data, so the user can
// try again. On success the change is announced before the screen closes, and only a new item
// meant for display leads on to the success screen.
void MZEditProductViewController::finishSending(const platform::Result<MZProductService::Saved>& result, bool created) {
  hideIndicator();
  setNetworkActivity(false);
  if (!result) {
    MZErrorToast::show(result.error(), kDefaultError);
    return;
  }
  // The lists and the preview page take the saved item from the reply; none asks for it again.
  using Change = MZProductDataManager::ItemChange;
  MZProductDataManager::sharedInstance().notifyItemChanged({created ? Change::Kind::Created : Change::Kind::Edited, result->listed});
  if (!created) {
    dismissViewController(true);
    return;
  }
  MZTalkingDataManager::sendEvent("create_goods_success");
  if (isDisplay) {
    openAfterCreate(result->item ? result->item->produce_id.value_or("") : std::string());
  } else {
    dismissViewController(true);
  }
}

// Replaces this screen with the success screen without showing the one beneath. If that screen
// cannot be made or there is no presenter, this one just closes. The presenter is fetched first
// because the dismissal comes before the new presentation.
void MZEditProductViewController::openAfterCreate(const std::string& productId) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZCreateProductSuccessController::kStoryboard,
                                                             MZCreateProductSuccessController::kNavigationIdentifier);
  auto presenter = presentingViewController();
  if (!made || !presenter) {
    dismissViewController(true);
    return;
  }
  auto success = *made;
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(success)) {
    if (auto first = std::dynamic_pointer_cast<MZCreateProductSuccessController>(nav->viewControllers().front()))
      first->productId = productId;
  }
  std::shared_ptr<platform::View> snapshot;
  if (auto window = platform::Application::shared().keyWindow()) {
    // The picture has to be taken while this screen is still visible. Laid over the presenter's
    // view, it covers the gap between the unanimated dismissal and the animated presentation.
    snapshot = std::make_shared<platform::ImageView>(window->bounds());
    std::static_pointer_cast<platform::ImageView>(snapshot)->setImage(window->renderImage());
    snapshot->setTag(kSnapshotTag);
  }
  dismissViewController(false);
  if (snapshot) presenter->view()->addSubview(snapshot);
  // Any presenter can show it: a navigation controller through its top screen, any other itself.
  std::shared_ptr<platform::ViewController> host = presenter;
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(presenter)) {
    if (auto top = nav->topViewController()) host = top;
  }
  std::weak_ptr<platform::ViewController> weakPresenter = presenter;
  // The callback finds the snapshot by its tag and depends only on the presenter, as this screen
  // may be gone by then. The snapshot stays until the new screen is up.
  host->presentViewController(success, true, [weakPresenter] {
    auto presenter = weakPresenter.lock();
    if (!presenter) return;
    if (auto snapshot = presenter->view()->viewWithTag(kSnapshotTag)) snapshot->removeFromSuperview();
  });
}
