/*
 * Connects the picture grid of a form to the camera, the album, the cropper and the photo browser.
 * New pictures come in through the picker, wait in cachedPhoto_ or cachedAssets_ while the user is
 * asked about cropping, and reach the grid and the host's list through add. Grid and host list are
 * two lists with matching indexes, so each removal or move must reach both exactly once. Callbacks
 * hold the grid weakly and do nothing once it is gone.
 */
#include "goods/MZPictureGrid.h"

#include <cstdint>
#include <utility>

#include "media/PLCropViewController.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"

namespace {

// A picture taken or cropped here: its provisional name stands until its upload gives it an id.
std::shared_ptr<PhotoModel> pickedPhoto(const std::shared_ptr<platform::Image>& image) {
  auto photo = std::make_shared<PhotoModel>();
  photo->photoImage = image;
  photo->photoImageThumbnail = image;
  photo->photoType = PhotoModel::kPicked;
  // The name is the image's address in decimal. The photo keeps the image alive, so no other image
  // can take that address while the photo holds it.
  photo->photoId = std::to_string(reinterpret_cast<std::uintptr_t>(image.get())) + ".JPG";
  return photo;
}

}  // namespace

PLVelmarImagePicker& MZPictureGrid::picker() {
  // Made on first use and then kept, so camera and album share one picker and its completion
  // blocks.
  if (!picker_) picker_ = PLVelmarImagePicker::initWithViewController(screen_.lock());
  return *picker_;
}

void MZPictureGrid::add(const std::vector<std::shared_ptr<PhotoModel>>& photos) {
  auto host = host_.lock();
  // Without a host nothing goes into the grid either, or the two lists would differ.
  if (!host) return;
  for (const auto& photo : photos) {
    // The grid refuses past its maximum; the form's list follows it, never the other way.
    if (!photo || view->imageArr().size() >= maxPictures_ || !photo->photoImageThumbnail) continue;
    view->addImage(photo->photoImageThumbnail);
    host->pictureAdded(photo);
  }
  // Sent once for the whole batch; a change of the grid's height has its own notice on top.
  host->picturesChanged();
}

void MZPictureGrid::addTaken(const std::vector<std::shared_ptr<platform::Image>>& images) {
  std::vector<std::shared_ptr<PhotoModel>> photos;
  for (const auto& image : images) {
    if (image) photos.push_back(pickedPhoto(image));
  }
  add(photos);
}

void MZPictureGrid::removeAt(std::size_t index) {
  auto host = host_.lock();
  if (!host || index >= host->pictureCount()) return;
  // This removal does not notify the delegate, so the host is told here, once. The cross takes the
  // other way, where the grid reports the removal itself.
  view->removeImageWithoutSelectCloseBtnAtIndex(index);
  host->pictureRemoved(index);
  host->picturesChanged();
  if (!browser) return;
  // The browser asks this class for its count and photos, which come from the host, so the host
  // must have dropped the picture first.
  browser->reloadData();
  if (host->pictureCount() == 0) {
    if (auto navigation = browser->navigationController()) navigation->popViewController(true);
  }
}

void MZPictureGrid::moveNewGoodsImagesViewDidSelectAddBtn(platform::CollectionView&, platform::Button&) {
  auto screen = screen_.lock();
  if (!screen) return;
  screen->view()->endEditing(true);
  std::weak_ptr<MZPictureGrid> weak = shared_from_this();
  auto sheet = MZBlockActionSheet::initWithTitle(
      "选择照片",
      [weak](long index) {
        auto self = weak.lock();
        if (!self) return;
        // The indexes follow the order of the titles after the cancel title: 0 is 拍照, 1 is 从相册中选择.
        // Other values do nothing.
        if (index == 0) self->showCamera();
        if (index == 1) self->showAlbum();
      },
      std::string("取消"), std::string("拍照"), std::string("从相册中选择"));
  sheet->showInView(screen->view());
}

void MZPictureGrid::showCamera() {
  std::weak_ptr<MZPictureGrid> weak = shared_from_this();
  // The picker is shared, so the block of the other source is cleared before this one is set.
  picker().setAlbumCompletionBlock(nullptr);
  picker().setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    self->cachedPhoto_ = pickedPhoto(image);
    // askToCrop looks at the assets first, so an album choice left over would win over the new
    // photo.
    self->cachedAssets_.reset();
    self->askToCrop();
  });
  picker().showCamera();
}

void MZPictureGrid::showAlbum() {
  std::weak_ptr<MZPictureGrid> weak = shared_from_this();
  picker().setCameraCompletionBlock(nullptr);
  picker().setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto self = weak.lock();
    // No list or an empty one ends here, without a question.
    if (!self || !assets || assets->empty()) return;
    self->cachedAssets_ = assets;
    self->cachedPhoto_ = nullptr;
    self->askToCrop();
  });
  const std::size_t count = view->imageArr().size();
  // Offers the places left: 7 of 9 taken gives 2. The test comes first because the subtraction is
  // unsigned and would wrap round for a list longer than the maximum, which setImages permits.
  picker().setMaxPickNum(count >= maxPictures_ ? 0 : maxPictures_ - count);
  picker().showAlbum();
}

void MZPictureGrid::askToCrop() {
  std::weak_ptr<MZPictureGrid> weak = shared_from_this();
  auto answer = [weak](bool crop) {
    auto self = weak.lock();
    if (!self) return;
    // Both caches are emptied as they are read, so the same pictures cannot be added twice by a
    // second answer.
    auto assets = std::exchange(self->cachedAssets_, std::nullopt);
    auto photo = std::exchange(self->cachedPhoto_, nullptr);
    std::vector<std::shared_ptr<PhotoModel>> photos;
    if (assets) {
      // An album picture that does not read is left out.
      for (const auto& asset : *assets) {
        if (auto made = PhotoModel::initWithAsset(asset)) photos.push_back(*made);
      }
    } else if (photo) {
      photos.push_back(photo);
    }
    if (crop) return self->cropAndAdd(photos);
    self->add(photos);
  };
  // The texts go no before yes, but the handlers go yes before no: 好的 crops, 不用了 adds the pictures
  // as they are.
  ask_(kCropQuestion, "不用了", "好的", [answer] { answer(true); }, [answer] { answer(false); });
}

void MZPictureGrid::cropAndAdd(const std::vector<std::shared_ptr<PhotoModel>>& photos) {
  auto screen = screen_.lock();
  PLCropViewController::Images images;
  for (const auto& photo : photos) {
    // Only photos with a full image can be cropped; the others are left out of the result.
    if (photo && photo->photoImage) images.push_back(photo->photoImage);
  }
  if (!screen || images.empty()) return;
  std::weak_ptr<MZPictureGrid> weak = shared_from_this();
  std::weak_ptr<platform::ViewController> weakScreen = screen;
  auto crop = PLCropViewController::initWithImages(
      images, [weak, weakScreen](const std::optional<PLCropViewController::Images>& cropped, bool cancelled) {
        auto self = weak.lock();
        auto screen = weakScreen.lock();
        if (!self || !screen) return;
        // The crops come back as plain images and enter as new photos with their own provisional
        // names. Cancelling adds nothing, not even the uncropped pictures.
        if (!cancelled && cropped) self->addTaken(*cropped);
        screen->dismissViewController(true);
      });
  screen->presentViewController(platform::NavigationController::make(crop), true);
}

void MZPictureGrid::moveNewGoodsImagesViewDidSelectCloseBtnAt(platform::CollectionView&, platform::IndexPath indexPath) {
  auto host = host_.lock();
  // The grid has already dropped its picture while the host still has it, so the index is checked
  // against the host's older, longer list. With three pictures and the cross on row 2, the host
  // still counts 3 and the index passes.
  if (!host || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= host->pictureCount()) return;
  host->pictureRemoved(static_cast<std::size_t>(indexPath.row));
  host->picturesChanged();
}

void MZPictureGrid::moveNewGoodsImagesViewMoveAtIndexPath(platform::CollectionView&, platform::IndexPath from, platform::IndexPath to) {
  auto host = host_.lock();
  if (!host) return;
  const auto size = static_cast<long>(host->pictureCount());
  if (from.row < 0 || to.row < 0 || from.row >= size || to.row >= size) return;
  // The host must take out first and then insert at the target, as the grid does, or the lists
  // drift apart. The number of pictures stays the same, so picturesChanged is not sent.
  host->pictureMoved(static_cast<std::size_t>(from.row), static_cast<std::size_t>(to.row));
}

void MZPictureGrid::moveNewGoodsImagesViewDidChangeAtOlderHeight(platform::CollectionView&, double, double) {
  if (auto host = host_.lock()) host->picturesChanged();
}

void MZPictureGrid::moveNewGoodsImagesViewDidSelectCellItemAt(platform::CollectionView&, platform::IndexPath indexPath) {
  auto screen = screen_.lock();
  if (!screen) return;
  // Each tap makes a new browser; it is kept in the member so that removeAt can refresh or close
  // it.
  browser = std::make_shared<platform::PhotoBrowser>(std::static_pointer_cast<platform::PhotoBrowserDelegate>(shared_from_this()));
  browser->deleteMode = true;
  browser->displayActionButton = true;
  browser->zoomPhotosToFill = true;
  browser->placeholder = MZColorManager::imageForDefaultImage();
  browser->setCurrentPhotoIndex(static_cast<std::size_t>(indexPath.row));
  if (auto navigation = screen->navigationController()) navigation->pushViewController(browser, true);
}

std::size_t MZPictureGrid::numberOfPhotosInPhotoBrowser(platform::PhotoBrowser&) {
  auto host = host_.lock();
  return host ? host->pictureCount() : 0;
}

std::optional<platform::BrowserPhoto> MZPictureGrid::photoBrowserPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) {
  auto host = host_.lock();
  // An index past the host's list gives no photo instead of reaching the host.
  if (!host || index >= host->pictureCount()) return std::nullopt;
  return host->browserPhoto(index);
}

void MZPictureGrid::photoBrowserActionButtonPressedForPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) {
  std::weak_ptr<MZPictureGrid> weak = shared_from_this();
  // The browser's action button serves as delete. The index is fixed when the question is asked,
  // and removeAt checks it again against the list at the time of the answer. 算了 has no handler.
  ask_(kDeleteQuestion, "算了", "确定", [weak, index] {
    if (auto self = weak.lock()) self->removeAt(index);
  }, nullptr);
}
