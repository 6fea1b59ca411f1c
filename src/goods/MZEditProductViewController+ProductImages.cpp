// The goods pictures of the edit screen: adding, cropping, previewing, deleting and reordering,
// with `selectedPhotos` kept in step with the grid.
#include <cstdint>

#include "goods/MZEditProductViewController.h"
#include "media/PLCropViewController.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "goods/MZGoodsAlert.h"

namespace {

// A provisional name for a picture taken or cropped here, until its upload gives it an id.
std::string provisionalId(const platform::Image& image) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(&image)) + ".JPG";
}

std::shared_ptr<PhotoModel> pickedPhoto(const std::shared_ptr<platform::Image>& image) {
  auto photo = std::make_shared<PhotoModel>();
  photo->photoImage = image;
  photo->photoImageThumbnail = image;
  photo->photoType = PhotoModel::kPicked;
  photo->photoId = provisionalId(*image);
  return photo;
}

}  // namespace

void MZEditProductViewController::moveNewGoodsImagesViewDidSelectAddBtn(platform::CollectionView&, platform::Button&) {
  view()->endEditing(true);
  std::weak_ptr<MZEditProductViewController> weak = self();
  auto sheet = MZBlockActionSheet::initWithTitle(
      "选择照片",
      [weak](long index) {
        auto self = weak.lock();
        if (!self) return;
        if (index == 0) self->showCamera();
        if (index == 1) self->showAlbum();
      },
      "取消", "拍照", "从相册中选择");
  sheet->showInView(view());
}

void MZEditProductViewController::showAlbum() {
  std::weak_ptr<MZEditProductViewController> weak = self();
  ipc->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto self = weak.lock();
    if (!self || !assets || assets->empty()) return;
    self->cachedAssertArray = assets;
    self->askToCrop();
  });
  ipc->setCameraCompletionBlock(nullptr);
  const std::size_t count = moveNewGoodsImagesView->imageArr().size();
  ipc->setMaxPickNum(count >= kMaxPictures ? 0 : kMaxPictures - count);
  ipc->showAlbum();
}

void MZEditProductViewController::showCamera() {
  std::weak_ptr<MZEditProductViewController> weak = self();
  ipc->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    self->cachedPhoto = pickedPhoto(image);
    self->askToCrop();
  });
  ipc->setAlbumCompletionBlock(nullptr);
  ipc->showCamera();
}

void MZEditProductViewController::askToCrop() {
  std::weak_ptr<MZEditProductViewController> weak = self();
  auto answer = [weak](bool crop) {
    auto self = weak.lock();
    if (!self) return;
    const long index = crop ? 0 : 1;
    std::vector<std::shared_ptr<PhotoModel>> photos;
    if (self->cachedAssertArray) {
      auto assets = *self->cachedAssertArray;
      self->cachedAssertArray.reset();
      if (index == 1) {
        self->addNewImgToContainer(assets);
        return;
      }
      for (const auto& asset : assets) {
        if (auto photo = PhotoModel::initWithAsset(asset)) photos.push_back(*photo);
      }
    } else if (self->cachedPhoto) {
      photos.push_back(self->cachedPhoto);
      self->cachedPhoto = nullptr;
      if (index == 1) {
        self->addNewImgToContainer_Model(photos);
        return;
      }
    }
    self->cropAndAdd(photos);
  };
  MZGoodsAlert::show("需要裁剪这些图片吗", "不用了", "好的", [answer] { answer(true); }, [answer] { answer(false); });
}

void MZEditProductViewController::addNewImgToContainer(const std::vector<platform::PhotoAsset>& assets) {
  std::vector<std::shared_ptr<PhotoModel>> added;
  for (const auto& asset : assets) {
    auto photo = PhotoModel::initWithAsset(asset);
    if (!photo) continue;
    // The grid refuses past its maximum; the list follows it, never the other way.
    if (moveNewGoodsImagesView->imageArr().size() >= kMaxPictures || !(*photo)->photoImageThumbnail) continue;
    moveNewGoodsImagesView->addImage((*photo)->photoImageThumbnail);
    added.push_back(*photo);
  }
  selectedPhotos.insert(selectedPhotos.end(), added.begin(), added.end());
  checkSelectPhotoCount();
}

void MZEditProductViewController::addNewImgToContainer_Model(const std::vector<std::shared_ptr<PhotoModel>>& photos) {
  for (const auto& photo : photos) {
    if (moveNewGoodsImagesView->imageArr().size() >= kMaxPictures || !photo->photoImageThumbnail) continue;
    selectedPhotos.push_back(photo);
    moveNewGoodsImagesView->addImage(photo->photoImageThumbnail);
  }
  checkSelectPhotoCount();
}

void MZEditProductViewController::cropAndAdd(const std::vector<std::shared_ptr<PhotoModel>>& photos) {
  PLCropViewController::Images images;
  for (const auto& photo : photos) {
    if (photo->photoImage) images.push_back(photo->photoImage);
  }
  if (images.empty()) return;
  std::weak_ptr<MZEditProductViewController> weak = self();
  auto crop = PLCropViewController::initWithImages(
      images, [weak](const std::optional<PLCropViewController::Images>& cropped, bool cancelled) {
        auto self = weak.lock();
        if (!self) return;
        if (!cancelled && cropped) {
          std::vector<std::shared_ptr<PhotoModel>> made;
          for (const auto& image : *cropped) {
            if (image) made.push_back(pickedPhoto(image));
          }
          self->addNewImgToContainer_Model(made);
        }
        self->dismissViewController(true);
      });
  presentViewController(platform::NavigationController::make(crop), true);
}

void MZEditProductViewController::moveNewGoodsImagesViewDidChangeAtOlderHeight(platform::CollectionView&, double, double) {
  checkSelectPhotoCount();
}

void MZEditProductViewController::moveNewGoodsImagesViewDidSelectCloseBtnAt(platform::CollectionView&,
                                                                            platform::IndexPath indexPath) {
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(selectedPhotos.size()))
    selectedPhotos.erase(selectedPhotos.begin() + indexPath.row);
}

void MZEditProductViewController::moveNewGoodsImagesViewMoveAtIndexPath(platform::CollectionView&, platform::IndexPath from,
                                                                        platform::IndexPath to) {
  const auto size = static_cast<long>(selectedPhotos.size());
  if (from.row < 0 || to.row < 0 || from.row >= size || to.row >= size) return;
  auto photo = selectedPhotos[static_cast<std::size_t>(from.row)];
  selectedPhotos.erase(selectedPhotos.begin() + from.row);
  selectedPhotos.insert(selectedPhotos.begin() + to.row, photo);
}

void MZEditProductViewController::moveNewGoodsImagesViewDidSelectCellItemAt(platform::CollectionView&,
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

std::optional<platform::BrowserPhoto> MZEditProductViewController::photoBrowserPhotoAtIndex(platform::PhotoBrowser&,
                                                                                           std::size_t index) {
  if (index >= selectedPhotos.size()) return std::nullopt;
  const auto& photo = *selectedPhotos[index];
  if (photo.photoType != PhotoModel::kPicked && photo.photoUrl) return platform::BrowserPhoto::withURL(*photo.photoUrl);
  return platform::BrowserPhoto::withImage(photo.photoImage);
}

void MZEditProductViewController::photoBrowserActionButtonPressedForPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) {
  std::weak_ptr<MZEditProductViewController> weak = self();
  MZGoodsAlert::show("确定要删除这张图片吗", "算了", "确定", [weak, index] {
    if (auto self = weak.lock()) self->deletePhotoAtIndex(static_cast<long>(index));
  });
}

void MZEditProductViewController::deletePhotoAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(selectedPhotos.size())) return;
  moveNewGoodsImagesView->removeImageWithoutSelectCloseBtnAtIndex(static_cast<std::size_t>(index));
  selectedPhotos.erase(selectedPhotos.begin() + index);
  checkSelectPhotoCount();
  if (!browser) return;
  browser->reloadData();
  if (selectedPhotos.empty()) {
    if (auto nav = browser->navigationController()) nav->popViewController(true);
  }
}
