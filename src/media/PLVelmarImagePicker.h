#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/media/AlbumSource.h"
#include "platform/ui/ViewController.h"

// Takes a photo with the camera or picks assets from the photo library over a presenting screen.
// Nobody needs to keep it: the screens it presents hold it until their handlers have run.
class PLVelmarImagePicker : public std::enable_shared_from_this<PLVelmarImagePicker> {
 public:
  // A photo, or null when the user cancelled.
  using CameraBlock = std::function<void(std::shared_ptr<platform::Image>)>;
  // The picked assets, or nothing when the user cancelled.
  using AlbumBlock = std::function<void(const std::optional<std::vector<platform::PhotoAsset>>&)>;

  static constexpr const char* kOkTitle = "好的";
  static constexpr const char* kNoCameraMessage = "设备当前不可用";
  static constexpr const char* kCameraDeniedMessage = "请在iPhone的“设置-隐私-相机”选项中，允许佩萝商家版访问你的相机。";
  static constexpr const char* kPhotoDeniedMessage = "请在iPhone的“设置-隐私-照片”选项中，允许佩萝商家版访问你的手机相册。";
  static constexpr std::size_t kDefaultMaxPickNum = 15;
  static constexpr double kFailureCloseDelay = 0.5;

  // Null without a presenter.
  static std::shared_ptr<PLVelmarImagePicker> initWithViewController(const std::shared_ptr<platform::ViewController>& presenter);

  // Null turns that road off.
  void setCameraCompletionBlock(CameraBlock block) { cameraBlock_ = std::move(block); }
  void setAlbumCompletionBlock(AlbumBlock block) { albumBlock_ = std::move(block); }
  void setMaxPickNum(std::size_t count) { maxPickNum_ = count; }
  std::size_t maxPickNum() const { return maxPickNum_; }

  void showAlbum();
  void showCamera();

 private:
  PLVelmarImagePicker() = default;
  void present(const std::string& title, const std::function<void(const std::shared_ptr<platform::ViewController>&)>& start);
  static void showAlert(const std::string& message);

  std::weak_ptr<platform::ViewController> presenter_;
  CameraBlock cameraBlock_;
  AlbumBlock albumBlock_;
  std::size_t maxPickNum_ = kDefaultMaxPickNum;
  std::vector<std::string> selected_;
};
