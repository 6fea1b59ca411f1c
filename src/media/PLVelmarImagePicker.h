#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/media/AlbumSource.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ViewController.h"

// Takes a photo with the camera or picks assets from the photo library over a presenting screen.
// Nobody needs to keep it: the screens it presents hold it until their handlers have run.
class PLVelmarImagePicker : public std::enable_shared_from_this<PLVelmarImagePicker>,
                            public platform::ActionSheetDelegate {
 public:
  enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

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
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kCameraTitle = "拍照";
  static constexpr const char* kAlbumTitle = "从相册中选择";

  // Process-wide texts of the refusal alerts; null or empty shows the default text.
  static void setCustomNoPhotoPermissionMessage(std::optional<std::string> message);
  static void setCustomNoCameraPermissionMessage(std::optional<std::string> message);
  // Only a denied access refuses (with its alert); not determined and restricted go on.
  static bool checkPhotoPermission();
  static bool checkCameraPermission();
  // False, with the alert "设备当前不可用", when the device lacks the source.
  static bool checkSourceTypeAvailable(SourceType source);
  static platform::Image fixOrientationForImage(const platform::CapturedPhoto& photo);
  // The asset URL's query: the value of its first piece followed by that of its last
  // ("id=5A1B&ext=JPG" gives "5A1BJPG", a lone "id=5A1B" gives "5A1B5A1B").
  static std::string imageIDOfAsset(const platform::PhotoAsset& asset);

  // Null without a presenter.
  static std::shared_ptr<PLVelmarImagePicker> initWithViewController(const std::shared_ptr<platform::ViewController>& presenter);

  // Null turns that road off.
  void setCameraCompletionBlock(CameraBlock block) { cameraBlock_ = std::move(block); }
  void setAlbumCompletionBlock(AlbumBlock block) { albumBlock_ = std::move(block); }
  void setMaxPickNum(std::size_t count) { maxPickNum_ = count; }
  std::size_t maxPickNum() const { return maxPickNum_; }

  // Assets shown as chosen when the album opens, as the screen set them: a pick leaves them alone,
  // so each opening starts from the screen's choice, not from the previous pick.
  void setSelectedAssets(std::vector<platform::PhotoAsset> assets);
  const std::vector<platform::PhotoAsset>& selectedAssets() const { return selected_; }
  void setNavigationBarStyle(std::int64_t style) { navigationBarStyle_ = style; }
  std::int64_t navigationBarStyle() const { return navigationBarStyle_; }
  std::shared_ptr<platform::ViewController> viewController() const { return presenter_.lock(); }

  void showAlbum();
  void showCamera();
  // "拍照" and "从相册中选择" with "取消": the older action sheet below system version 8, an alert
  // controller from 8 on.
  void showActionSheetWithTitle(const std::string& title);

  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

 protected:
  PLVelmarImagePicker() = default;
  void setViewController(const std::shared_ptr<platform::ViewController>& presenter) { presenter_ = presenter; }

 private:
  void present(const std::string& title, const std::function<void(const std::shared_ptr<platform::ViewController>&)>& start);
  static void showAlert(const std::string& message);

  std::weak_ptr<platform::ViewController> presenter_;
  CameraBlock cameraBlock_;
  AlbumBlock albumBlock_;
  std::size_t maxPickNum_ = kDefaultMaxPickNum;
  std::vector<platform::PhotoAsset> selected_;
  std::int64_t navigationBarStyle_ = 0;
};
