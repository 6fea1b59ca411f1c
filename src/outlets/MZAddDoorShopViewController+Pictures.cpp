// The pictures row of the outlet form: adding (camera or album, cropped or not), the browser with
// its delete, removing and reordering, the existing pictures, and the uploads of a save.
#include <cstdint>

#include "media/PLCropViewController.h"
#include "outlets/MZAddDoorShopViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "service/MZService.h"
#include "service/PLServiceError.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

std::shared_ptr<PhotoModel> pickedPhoto(const std::shared_ptr<platform::Image>& image) {
  auto photo = std::make_shared<PhotoModel>();
  photo->photoImage = image;
  photo->photoImageThumbnail = image;
  photo->photoType = PhotoModel::kPicked;
  photo->photoId = std::to_string(reinterpret_cast<std::uintptr_t>(image.get())) + ".JPG";
  return photo;
}

std::optional<std::string> fullURL(const std::optional<nlohmann::json>& result) {
  if (!result || !result->is_object()) return std::nullopt;
  auto it = result->find("attachment_full_url");
  if (it == result->end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

void MZAddDoorShopViewController::moveNewGoodsImagesViewDidSelectAddBtn(platform::CollectionView&, platform::Button&) {
  view()->endEditing(true);
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto sheet = MZBlockActionSheet::initWithTitle(
      "选择照片",
      [weak](long index) {
        auto self = weak.lock();
        if (!self) return;
        if (index == 0) self->showCamera();
        if (index == 1) self->showAlbum();
      },
      std::string("取消"), std::string("拍照"), std::string("从相册中选择"));
  sheet->showInView(view());
}

void MZAddDoorShopViewController::showCamera() {
  if (!ipc) ipc = PLVelmarImagePicker::initWithViewController(self());
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  ipc->setAlbumCompletionBlock(nullptr);
  ipc->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    self->cachedPhoto = pickedPhoto(image);
    self->cachedAssertArray.reset();
    self->askToCrop();
  });
  ipc->showCamera();
}

void MZAddDoorShopViewController::showAlbum() {
  if (!ipc) ipc = PLVelmarImagePicker::initWithViewController(self());
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  ipc->setCameraCompletionBlock(nullptr);
  ipc->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto self = weak.lock();
    if (!self || !assets || assets->empty()) return;
    self->cachedAssertArray = assets;
    self->askToCrop();
  });
  ipc->setMaxPickNum(selectedPhotos.size() >= kMaxPictures ? 0 : kMaxPictures - selectedPhotos.size());
  ipc->showAlbum();
}

void MZAddDoorShopViewController::askToCrop() {
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto answer = [weak](bool crop) {
    auto self = weak.lock();
    if (!self) return;
    auto assets = std::exchange(self->cachedAssertArray, std::nullopt);
    auto photo = std::exchange(self->cachedPhoto, nullptr);
    if (!crop) {
      if (assets) self->addNewImgToContainer(*assets);
      if (photo && photo->photoImage) self->addNewImgToContainer_Image({photo->photoImage});
      return;
    }
    std::vector<std::shared_ptr<PhotoModel>> photos;
    if (assets) {
      for (const auto& asset : *assets) {
        if (auto made = PhotoModel::initWithAsset(asset)) photos.push_back(*made);
      }
    } else if (photo) {
      photos.push_back(photo);
    }
    self->cropAndAdd(photos);
  };
  auto question = PLAlertView::alertViewWithTitle("", "需要裁剪这些图片吗");
  question->setCancelButtonWithTitle("不用了", [answer] { answer(false); });
  question->addButtonWithTitle("好的", [answer] { answer(true); });
  question->show();
}

void MZAddDoorShopViewController::cropAndAdd(const std::vector<std::shared_ptr<PhotoModel>>& photos) {
  PLCropViewController::Images images;
  for (const auto& photo : photos) {
    if (photo && photo->photoImage) images.push_back(photo->photoImage);
  }
  if (images.empty()) return;
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto crop = PLCropViewController::initWithImages(
      images, [weak](const std::optional<PLCropViewController::Images>& cropped, bool cancelled) {
        auto self = weak.lock();
        if (!self) return;
        if (!cancelled && cropped) self->addNewImgToContainer_Image(*cropped);
        self->dismissViewController(true);
      });
  presentViewController(platform::NavigationController::make(crop), true);
}

void MZAddDoorShopViewController::appendPicked(const std::vector<std::shared_ptr<PhotoModel>>& photos,
                                               const std::vector<std::shared_ptr<platform::Image>>& gridImages) {
  for (std::size_t i = 0; i < photos.size() && i < gridImages.size(); ++i) {
    // The grid refuses past its maximum; the lists follow it, never the other way.
    if (selectedPhotos.size() >= kMaxPictures || !gridImages[i]) continue;
    moveView->addImage(gridImages[i]);
    selectedPhotos.push_back({"", "", photos[i]});
    showPhotos.push_back(photos[i]);
  }
  checkSelectPhotoCount();
}

void MZAddDoorShopViewController::addNewImgToContainer_Image(const std::vector<std::shared_ptr<platform::Image>>& images) {
  std::vector<std::shared_ptr<PhotoModel>> photos;
  for (const auto& image : images) photos.push_back(image ? pickedPhoto(image) : nullptr);
  appendPicked(photos, images);
}

void MZAddDoorShopViewController::addNewImgToContainer(const std::vector<platform::PhotoAsset>& assets) {
  std::vector<std::shared_ptr<PhotoModel>> photos;
  std::vector<std::shared_ptr<platform::Image>> thumbnails;
  for (const auto& asset : assets) {
    auto photo = PhotoModel::initWithAsset(asset);
    if (!photo) continue;
    photos.push_back(*photo);
    thumbnails.push_back(asset.thumbnail ? asset.thumbnail : (*photo)->photoImageThumbnail);
  }
  appendPicked(photos, thumbnails);
}

void MZAddDoorShopViewController::removeImageAtIndex(std::size_t index) {
  if (index >= selectedPhotos.size()) return;
  moveView->removeImageWithoutSelectCloseBtnAtIndex(index);
  selectedPhotos.erase(selectedPhotos.begin() + static_cast<long>(index));
  if (index < showPhotos.size()) showPhotos.erase(showPhotos.begin() + static_cast<long>(index));
  checkSelectPhotoCount();
}

void MZAddDoorShopViewController::checkSelectPhotoCount() {
  if (tableView) tableView->reloadData();
}

void MZAddDoorShopViewController::moveNewGoodsImagesViewDidChangeAtOlderHeight(platform::CollectionView&, double, double) {
  checkSelectPhotoCount();
}

void MZAddDoorShopViewController::moveNewGoodsImagesViewDidSelectCloseBtnAt(platform::CollectionView&,
                                                                           platform::IndexPath indexPath) {
  const auto index = static_cast<std::size_t>(indexPath.row);
  if (indexPath.row < 0 || index >= selectedPhotos.size()) return;
  selectedPhotos.erase(selectedPhotos.begin() + indexPath.row);
  if (index < showPhotos.size()) showPhotos.erase(showPhotos.begin() + indexPath.row);
  checkSelectPhotoCount();
}

void MZAddDoorShopViewController::moveNewGoodsImagesViewMoveAtIndexPath(platform::CollectionView&, platform::IndexPath from,
                                                                       platform::IndexPath to) {
  const auto size = static_cast<long>(selectedPhotos.size());
  if (from.row < 0 || to.row < 0 || from.row >= size || to.row >= size) return;
  auto moved = selectedPhotos[static_cast<std::size_t>(from.row)];
  selectedPhotos.erase(selectedPhotos.begin() + from.row);
  selectedPhotos.insert(selectedPhotos.begin() + to.row, moved);
  if (static_cast<long>(showPhotos.size()) == size) {
    auto shown = showPhotos[static_cast<std::size_t>(from.row)];
    showPhotos.erase(showPhotos.begin() + from.row);
    showPhotos.insert(showPhotos.begin() + to.row, shown);
  }
}

void MZAddDoorShopViewController::moveNewGoodsImagesViewDidSelectCellItemAt(platform::CollectionView&,
                                                                           platform::IndexPath indexPath) {
  tapedImageIndex = indexPath.row;
  browser = std::make_shared<platform::PhotoBrowser>(std::static_pointer_cast<platform::PhotoBrowserDelegate>(self()));
  browser->deleteMode = true;
  browser->displayActionButton = true;
  browser->zoomPhotosToFill = true;
  browser->placeholder = MZColorManager::imageForDefaultImage();
  browser->setCurrentPhotoIndex(static_cast<std::size_t>(indexPath.row));
  if (auto nav = navigationController()) nav->pushViewController(browser, true);
}

std::optional<platform::BrowserPhoto> MZAddDoorShopViewController::photoBrowserPhotoAtIndex(platform::PhotoBrowser&,
                                                                                        std::size_t index) {
  if (index >= selectedPhotos.size()) return std::nullopt;
  const auto& picture = selectedPhotos[index];
  if (!picture.pending()) return platform::BrowserPhoto::withURL(picture.address);
  return platform::BrowserPhoto::withImage(picture.photo->photoImage);
}

void MZAddDoorShopViewController::photoBrowserActionButtonPressedForPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) {
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto question = PLAlertView::alertViewWithTitle("", "确定要删除这张图片吗");
  question->setCancelButtonWithTitle("算了", nullptr);
  question->addButtonWithTitle("确定", [weak, index] {
    auto self = weak.lock();
    if (!self || index >= self->selectedPhotos.size()) return;
    self->removeImageAtIndex(index);
    if (!self->browser) return;
    self->browser->reloadData();
    if (self->selectedPhotos.empty()) {
      if (auto nav = self->browser->navigationController()) nav->popViewController(true);
    }
  });
  question->show();
}

void MZAddDoorShopViewController::loadPic() {
  if (!doorShopModel) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  saveBtn->setEnabled(false);
  const auto& thumbs = doorShopModel->image_thumb;
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    // What a save sends is the full address the thumbnail stands for.
    const std::string full = i < doorShopModel->image.size() ? doorShopModel->image[i] : thumbs[i];
    selectedPhotos.push_back({thumbs[i], full, nullptr});
    auto shown = std::make_shared<PhotoModel>();
    shown->photoUrl = thumbs[i];
    shown->photoType = PhotoModel::kOnServer;
    showPhotos.push_back(shown);
  }
  auto images = std::make_shared<std::vector<std::shared_ptr<platform::Image>>>(thumbs.size());
  auto left = std::make_shared<std::size_t>(thumbs.size());
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto finished = [weak, images] {
    auto self = weak.lock();
    if (!self) return;
    self->moveView->setImages(*images);
    self->saveBtn->setEnabled(true);
    MZViewControllerLoader::dismiss();
    self->checkSelectPhotoCount();
  };
  if (thumbs.empty()) return finished();
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    platform::ImageLoader::shared()->load(thumbs[i], [images, left, i, finished](platform::Result<std::shared_ptr<platform::Image>> got) {
      (*images)[i] = got && *got ? *got : MZColorManager::imageForDefaultImage();
      if (--*left == 0) finished();
    });
  }
}

void MZAddDoorShopViewController::uploadImageForQiNiu(const std::vector<std::shared_ptr<PhotoModel>>& photos,
                                                      std::function<void()> done) {
  std::vector<std::shared_ptr<platform::Image>> images;
  for (const auto& photo : photos) {
    if (photo && photo->photoImage) images.push_back(photo->photoImage);
  }
  if (images.empty() || images.size() != updateCount.size()) return done();
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  uploadImageView->setMessageLabelText(type == kEdit ? "正在编辑网点" : "正在添加网点");
  saveBtn->setEnabled(false);
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto failure = std::make_shared<std::optional<platform::Error>>();
  uploadImageTool = MZUploadImageTool::initWithUploadImages(
      images,
      [weak](double fraction) {
        auto self = weak.lock();
        if (self && self->uploadImageView)
          self->uploadImageView->updateImageWithTotalBytes(100, static_cast<std::int32_t>(fraction * 100));
      },
      [weak, failure](const std::optional<nlohmann::json>& result, std::int64_t index,
                      const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self || error || index < 0 || static_cast<std::size_t>(index) >= self->updateCount.size()) return;
        const auto url = fullURL(result);
        if (!url) {
          // A picture the store answered without its address is not on the server.
          if (!*failure) *failure = *PLServiceError::errorWithCode(PLServiceError::kReplyWithoutResponse,
                                                                  std::string(PLServiceError::kServerRequestErrorText));
          return;
        }
        if (*failure) return;
        const std::size_t position = self->updateCount[static_cast<std::size_t>(index)];
        if (position < self->selectedPhotos.size()) self->selectedPhotos[position] = {*url, *url, nullptr};
      },
      [weak, failure, done](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error && !*failure) *failure = *error;
        self->finishUpload(*failure);
        if (!*failure) done();
      });
  uploadImageTool->startUpload();
}

void MZAddDoorShopViewController::finishUpload(const std::optional<platform::Error>& failure) {
  if (uploadImageView) uploadImageView->removeAllViewFormSuperView();
  uploadImageView = nullptr;
  uploadImageTool = nullptr;
  saveBtn->setEnabled(true);
  if (!failure) return;
  MZService::showNotificationwithError(failure, std::string(PLServiceError::kServerRequestErrorText));
  if (type == kAdd) {
    selectedPhotos = selectedCachePhotos;
  } else {
    platform::Application::shared().setNetworkActivityIndicatorVisible(false);
    if (auto more = navigationItem().rightBarButtonItem()) more->setEnabled(true);
  }
}
