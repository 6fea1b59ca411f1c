// The pictures row of the outlet form: its lists kept in step with the picture grid (which adds,
// crops, previews, deletes and reorders), the existing pictures, and the uploads of a save.
#include <cstdint>

#include "outlets/MZAddDoorShopViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

// Gives an address only when the reply is an object holding a non-empty string under that key. A
// missing reply, another type or an empty string all come back as nullopt, so the caller has one
// case to handle.
std::optional<std::string> fullURL(const std::optional<nlohmann::json>& result) {
  if (!result || !result->is_object()) return std::nullopt;
  auto it = result->find("attachment_full_url");
  if (it == result->end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// A new picture has a photo but no addresses yet. Once its upload succeeds, the entry is replaced
// by one with addresses and no photo.
void MZAddDoorShopViewController::pictureAdded(const std::shared_ptr<PhotoModel>& photo) {
  selectedPhotos.push_back({"", "", photo});
  showPhotos.push_back(photo);
}

// The index must lie inside selectedPhotos; the check here covers showPhotos alone.
void MZAddDoorShopViewController::pictureRemoved(std::size_t index) {
  selectedPhotos.erase(selectedPhotos.begin() + static_cast<long>(index));
  if (index < showPhotos.size()) showPhotos.erase(showPhotos.begin() + static_cast<long>(index));
}

// The target is the position after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D. Both
// indexes must be below the size. The entry is copied out first because erase destroys the
// original.
void MZAddDoorShopViewController::pictureMoved(std::size_t from, std::size_t to) {
  const auto size = selectedPhotos.size();
  auto moved = selectedPhotos[from];
  selectedPhotos.erase(selectedPhotos.begin() + static_cast<long>(from));
  selectedPhotos.insert(selectedPhotos.begin() + static_cast<long>(to), moved);
  if (showPhotos.size() == size) {
    auto shown = showPhotos[from];
    showPhotos.erase(showPhotos.begin() + static_cast<long>(from));
    showPhotos.insert(showPhotos.begin() + static_cast<long>(to), shown);
  }
}

// A pending picture has no address to load from, so its image in memory is shown instead.
std::optional<platform::BrowserPhoto> MZAddDoorShopViewController::browserPhoto(std::size_t index) {
  const auto& picture = selectedPhotos[index];
  if (!picture.pending()) return platform::BrowserPhoto::withURL(picture.address);
  return platform::BrowserPhoto::withImage(picture.photo->photoImage);
}

void MZAddDoorShopViewController::checkSelectPhotoCount() {
  if (tableView) tableView->reloadData();
}

// Fills both lists at once, then fetches the images. Saving stays disabled until the last image
// has answered and the grid has been set in one go.
void MZAddDoorShopViewController::loadPic() {
  if (!doorShopModel) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  saveBtn->setEnabled(false);
  const auto& thumbs = doorShopModel->image_thumb;
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    // What a save sends is the full address the thumbnail stands for.
    const std::string full = i < doorShopModel->image.size() ? doorShopModel->image[i] : thumbs[i];
    // No photo is attached because the picture is already on the server, so a save has nothing to
    // upload for it.
    selectedPhotos.push_back({thumbs[i], full, nullptr});
    auto shown = std::make_shared<PhotoModel>();
    shown->photoUrl = thumbs[i];
    shown->photoType = PhotoModel::kOnServer;
    showPhotos.push_back(shown);
  }
  // Slots and counter are shared because the callbacks run after this method returns. Each result
  // goes to its own slot, so arrival order does not matter: of three images the third may come
  // first, land in slot 2 and take the counter from 3 to 2.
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
  // With no thumbnails no callback would run, and the save button would stay disabled.
  if (thumbs.empty()) return finished();
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    // A failed load takes the default image and still counts down, so the grid keeps one image per
    // thumbnail and the wait ends.
    platform::ImageLoader::shared()->load(thumbs[i], [images, left, i, finished](platform::Result<std::shared_ptr<platform::Image>> got) {
      (*images)[i] = got && *got ? *got : MZColorManager::imageForDefaultImage();
      if (--*left == 0) finished();
    });
  }
}

// The caller must first fill updateCount with the position in selectedPhotos of each photo passed,
// in the same order. The done callback is not run after a failed upload.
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
  // Shared by the callback for each picture and the closing one; the first failure recorded is the
  // one reported.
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
        // Upload indexes count the new pictures only. With new pictures at positions 1 and 3,
        // updateCount is {1, 3}, so upload index 1 fills position 3.
        const std::size_t position = self->updateCount[static_cast<std::size_t>(index)];
        if (position < self->selectedPhotos.size()) self->selectedPhotos[position] = {*url, *url, nullptr};
      },
      [weak, failure, done](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error && !*failure) *failure = *error;
        // Must come before done: it enables the save button, while the request that done starts
        // disables it again.
        self->finishUpload(*failure);
        if (!*failure) done();
      });
  uploadImageTool->startUpload();
}

// Ends an upload either way. After a failure an added outlet gets its cached list back, so its
// pictures go up again; an edited one keeps the addresses already received, and the next save
// uploads the rest.
void MZAddDoorShopViewController::finishUpload(const std::optional<platform::Error>& failure) {
  if (uploadImageView) uploadImageView->removeAllViewFormSuperView();
  uploadImageView = nullptr;
  uploadImageTool = nullptr;
  saveBtn->setEnabled(true);
  if (!failure) return;
  MZErrorToast::show(failure);
  if (type == kAdd) {
    selectedPhotos = selectedCachePhotos;
  } else {
    // Undoes what editSave switched on and off before the upload, since sendUpdate will not run to
    // do it.
    platform::Application::shared().setNetworkActivityIndicatorVisible(false);
    if (auto more = navigationItem().rightBarButtonItem()) more->setEnabled(true);
  }
}
