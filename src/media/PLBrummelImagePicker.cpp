/*
 * Turns picked or photographed pictures into JPEG files in a cache folder and reports their file
 * addresses. The album and camera callbacks post the indicator to the main queue, then build the
 * models on one serial processing queue, where handlePickedImageModels measures, reduces and
 * writes each picture. The result block and the hiding of the indicator are posted back to the
 * main queue together. Pictures that fail on the way are logged and left out, so the address list
 * can be shorter than the pick.
 */
#include "media/PLBrummelImagePicker.h"

#include <cstdio>
#include <mutex>
#include <random>
#include <system_error>

#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"

namespace {

// Picks are processed one after another, off the main loop.
platform::DispatchQueue& processingQueue() {
  // Allocated once and not deleted, so work still queued at process exit does not meet a destroyed
  // queue. All pickers share it.
  static platform::DispatchQueue* queue = new platform::DispatchQueue("media.editor-picker");
  return *queue;
}

// The random generator is shared and not thread-safe by itself, hence the lock. Two 64-bit values
// make 32 hex digits, which with the closing zero fit the 40 characters.
std::string uniqueName() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(generator()),
                static_cast<unsigned long long>(generator()));
  return std::string(text) + ".JPG";
}

}  // namespace

std::shared_ptr<PLImageModel> PLImageModel::initWithAsset(const platform::PhotoAsset& asset) {
  auto model = std::make_shared<PLImageModel>();
  model->image = asset.fullScreenImage;
  model->imageThumbnail = asset.thumbnail;
  // The identifier becomes the file name in the cache folder, so it still has to pass
  // cacheFilePathForImage; picking the same asset again leads to the same path.
  model->imageId = PLVelmarImagePicker::imageIDOfAsset(asset);
  return model;
}

std::shared_ptr<PLImageModel> PLImageModel::initWithImage(std::shared_ptr<platform::Image> image) {
  auto model = std::make_shared<PLImageModel>();
  // Copied here and moved on the next line; the other way round the model would have no main
  // picture. One object serves as both picture and thumbnail.
  model->image = image;
  model->imageThumbnail = std::move(image);
  model->imageId = uniqueName();
  return model;
}

std::shared_ptr<PLBrummelImagePicker> PLBrummelImagePicker::initWithViewController(
    const std::shared_ptr<platform::ViewController>& presenter, PickedBlock completion) {
  if (!presenter || !completion) return nullptr;
  std::shared_ptr<PLBrummelImagePicker> picker(new PLBrummelImagePicker());
  picker->setViewController(presenter);
  picker->pickedBlock_ = std::move(completion);
  // The picker stores the callbacks built below, so a strong capture would make it own itself and
  // never go away.
  std::weak_ptr<PLBrummelImagePicker> weak = picker;
  // Both roads show the indicator first, then hand the models to the processing queue.
  auto start = [weak](std::function<std::vector<std::shared_ptr<PLImageModel>>()> makeModels) {
    auto self = weak.lock();
    if (!self) return;
    // Posted before the processing is queued, so the show request is on the main queue ahead of
    // the hide request that ends the same pick.
    platform::DispatchQueue::main().async([weak] {
      auto self = weak.lock();
      if (self && self->indicatorBlock_) self->indicatorBlock_(true);
    });
    processingQueue().async([weak, makeModels = std::move(makeModels)] {
      // The models are built here too, on the processing queue. If the picker is gone by now, the
      // pick is dropped without building them.
      if (auto self = weak.lock()) self->handlePickedImageModels(makeModels());
    });
  };
  picker->setAlbumCompletionBlock([start](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    start([assets] { return modelsFromAssets(assets); });
  });
  picker->setCameraCompletionBlock([start](std::shared_ptr<platform::Image> photo) {
    start([photo] { return std::vector<std::shared_ptr<PLImageModel>>{PLImageModel::initWithImage(photo)}; });
  });
  return picker;
}

std::filesystem::path PLBrummelImagePicker::cacheFolderPath() { return platform::AppPaths::caches() / kFolderName; }

// Decides on the name alone, without touching the disk: "a/b.JPG" is refused, while "a..b.JPG"
// passes, because two dots climb out of a folder only as a whole name. A zero character is refused
// since C file calls would end the name there.
std::optional<std::filesystem::path> PLBrummelImagePicker::cacheFilePathForImage(const std::string& name) {
  // Asset names come from library URLs; none may reach outside the folder.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return cacheFolderPath() / name;
}

std::optional<std::string> PLBrummelImagePicker::cacheImageModel(const PLImageModel& model) {
  auto path = cacheFilePathForImage(model.imageId);
  if (!path) return std::nullopt;
  // Done for each picture, because clearAllCaches removes the folder itself.
  if (auto made = platform::createDirectories(path->parent_path()); !made) {
    platform::logWarning("editor picture cache: " + made.error().describe());
    return std::nullopt;
  }
  std::string bytes;
  // Bytes measured earlier go out unchanged; encoding again could give a size other than the one
  // checked against the limit.
  if (model.imageData) {
    bytes = *model.imageData;
  } else {
    if (!model.image) return std::nullopt;
    auto encoded = platform::ImageCodec::encodeJPEG(*model.image, 1.0);
    if (!encoded) {
      platform::logWarning("editor picture cache: " + encoded.error().describe());
      return std::nullopt;
    }
    bytes = std::move(*encoded);
  }
  // An atomic write keeps a reader of the address from seeing half a picture.
  if (auto written = platform::writeFileAtomically(*path, bytes); !written) {
    platform::logWarning("editor picture cache: " + written.error().describe());
    return std::nullopt;
  }
  // An absolute path brings its own leading slash, which gives the three slashes of a file
  // address.
  return "file://" + path->string();
}

// Addresses handed out earlier stop working after this. The error code form does not throw, and a
// folder that does not exist is no error.
void PLBrummelImagePicker::clearAllCaches() {
  std::error_code ec;
  std::filesystem::remove_all(cacheFolderPath(), ec);
  if (ec) platform::logWarning("editor picture cache: " + ec.message());
}

void PLBrummelImagePicker::showActionSheet() { showActionSheetWithTitle(kSheetTitle); }

platform::Result<std::string> PLBrummelImagePicker::measuredBytes(const platform::Image& image) const {
  if (maxImageSize == 0) return platform::ImageCodec::encodeJPEG(image, 1.0);
  return smallTheImageBackData(image, maxImageSize);
}

platform::Result<platform::Image> PLBrummelImagePicker::smallerImage(const platform::Image& image) const {
  // Without a limit the picture comes back as it is, with no JPEG round trip.
  if (maxImageSize == 0) return image;
  return smallTheImage(image, maxImageSize);
}

std::vector<std::shared_ptr<PLImageModel>> PLBrummelImagePicker::modelsFromAssets(
    const std::optional<std::vector<platform::PhotoAsset>>& assets) {
  std::vector<std::shared_ptr<PLImageModel>> models;
  // No selection gives an empty list, so the pick still runs to its end: the owner gets an empty
  // address list and the indicator is hidden.
  if (!assets) return models;
  for (const auto& asset : *assets) models.push_back(PLImageModel::initWithAsset(asset));
  return models;
}

void PLBrummelImagePicker::handlePickedImageModels(const std::vector<std::shared_ptr<PLImageModel>>& models) {
  std::vector<std::string> addresses;
  for (const auto& model : models) {
    // A model without a picture is skipped without a log entry; the remaining addresses keep the
    // order of the pick.
    if (!model || !model->image) continue;
    auto bytes = measuredBytes(*model->image);
    if (!bytes) {
      // A picture that cannot be brought under the limit is left out rather than cached too big.
      platform::logWarning("editor picture " + model->imageId + ": " + bytes.error().describe());
      continue;
    }
    if (maxImageSize > 0) {
      // Under a limit the model's picture is replaced by what the reduced bytes show, so both
      // match. If decoding fails, the former picture stays and the bytes are still written. This
      // has to come before the bytes are moved into the model.
      if (auto decoded = platform::ImageCodec::decode(*bytes)) model->image = std::make_shared<platform::Image>(std::move(*decoded));
    }
    model->imageData = std::move(*bytes);
    if (auto address = cacheImageModel(*model)) addresses.push_back(std::move(*address));
  }
  // The blocks are taken now: the indicator shown for this pick is hidden even when the picker
  // has been replaced meanwhile.
  platform::DispatchQueue::main().async([picked = pickedBlock_, indicator = indicatorBlock_, addresses] {
    // The owner has the addresses before the indicator goes away.
    if (picked) picked(addresses);
    if (indicator) indicator(false);
  });
}

// Waits for the processing queue alone. The result blocks are posted to the main queue, so they
// may still be waiting there when this returns.
void PLBrummelImagePicker::drainProcessing() { processingQueue().drain(); }
