#pragma once

// Whether the photo library and the camera may be used, as the media layer's sources say. Neither
// check asks the user: a denied source shows where to allow it (an alert with an empty title and
// the button "好的") and answers false; any other status answers true. Main loop only.
class MZDeviceAccess {
 public:
  static constexpr const char* kPhotoDeniedMessage =
      "请在iPhone的“设置-隐私-照片”选项中，允许佩萝商家版访问你的手机相册。";
  static constexpr const char* kCameraDeniedMessage =
      "请在iPhone的“设置-隐私-相机”选项中，允许佩萝商家版访问你的相机。";

  static bool checkPhotoPermission();
  static bool checkCameraPermission();
};
