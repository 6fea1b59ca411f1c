#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/PLVelmarImagePicker.h"
#include "platform/foundation/Result.h"

// One picked picture on its way into the editor's cache folder.
class PLImageModel {
 public:
  // The full-screen picture and the thumbnail of an album asset, named by its identifier.
  static std::shared_ptr<PLImageModel> initWithAsset(const platform::PhotoAsset& asset);
  // A camera photo (or any picture) under a name no other picture of this process gets, so a
  // later photo never replaces the file of one already in the edited HTML.
  static std::shared_ptr<PLImageModel> initWithImage(std::shared_ptr<platform::Image> image);

  std::string imageId;
  std::shared_ptr<platform::Image> image;
  std::shared_ptr<platform::Image> imageThumbnail;
  // The JPEG bytes the reduction measured; they are what gets written.
  std::optional<std::string> imageData;
};

// The editor's picture input: camera or album from an action sheet, each picture reduced to the
// byte limit and written as a JPEG file into the cache folder off the main loop; the owner gets the
// files' addresses on the main loop, between the indicator's YES and NO.
class PLBrummelImagePicker : public PLVelmarImagePicker {
 public:
  using PickedBlock = std::function<void(const std::vector<std::string>& fileURLs)>;
  using IndicatorBlock = std::function<void(bool processing)>;

  static constexpr const char* kFolderName = "PLBrummelImagePicker";
  static constexpr const char* kSheetTitle = "请选择图片";

  // Null without a screen or a block.
  static std::shared_ptr<PLBrummelImagePicker> initWithViewController(
      const std::shared_ptr<platform::ViewController>& presenter, PickedBlock completion);

  static std::filesystem::path cacheFolderPath();
  // Null for an empty name, or one that would leave the folder ("..", a path separator).
  static std::optional<std::filesystem::path> cacheFilePathForImage(const std::string& name);
  // The written file's address ("file:///..."), or nothing when it could not be written.
  static std::optional<std::string> cacheImageModel(const PLImageModel& model);
  static void clearAllCaches();

  // 0: no limit.
  std::size_t maxImageSize = 0;
  void setImageProcessingIndicatorBlock(IndicatorBlock block) { indicatorBlock_ = std::move(block); }

  void showActionSheet();
  // The picture itself when its full-quality JPEG fits the limit, else the picture decoded from
  // the smaller JPEG that fits (within the picture helpers' bound of passes); an error when none fits.
  platform::Result<platform::Image> smallerImage(const platform::Image& image) const;
  static std::vector<std::shared_ptr<PLImageModel>> modelsFromAssets(
      const std::optional<std::vector<platform::PhotoAsset>>& assets);
  // Reduces, writes and reports; runs on the processing queue.
  void handlePickedImageModels(const std::vector<std::shared_ptr<PLImageModel>>& models);

  // Waits until every pick's processing has finished (tests settle on this).
  static void drainProcessing();

 private:
  PLBrummelImagePicker() = default;
  // Bytes to write for the picture: JPEG at full quality, or the reduced JPEG that fits.
  platform::Result<std::string> measuredBytes(const platform::Image& image) const;

  PickedBlock pickedBlock_;
  IndicatorBlock indicatorBlock_;
};
