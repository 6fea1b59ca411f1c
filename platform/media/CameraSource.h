#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/Image.h"

namespace platform {

enum class MediaAuthorization { NotDetermined, Restricted, Denied, Authorized };

// How a photo came off the sensor; pixels must be turned by this much to stand upright.
enum class PhotoOrientation { Up, Down, Left, Right };

struct CapturedPhoto {
  Image image;
  PhotoOrientation orientation = PhotoOrientation::Up;
};

// The device's camera. Taking the photo is the user's act: the stand-in keeps the one open
// capture until the program's settings or a test answer it with a photo or a cancel, and counts
// how often the camera was opened.
class CameraSource {
 public:
  // Nothing: the user cancelled.
  using Completion = std::function<void(std::optional<CapturedPhoto>)>;

  virtual ~CameraSource() = default;

  static std::shared_ptr<CameraSource> shared();
  // Null restores a fresh default camera (present, access granted).
  static void setShared(std::shared_ptr<CameraSource> camera);

  virtual bool isAvailable() const { return available_; }
  virtual MediaAuthorization authorization() const { return authorization_; }
  // Opens the camera; a capture still open is cancelled first, so every completion runs once.
  virtual void capture(Completion completion);

  bool isCapturing() const { return static_cast<bool>(pending_); }
  int openCount() const { return opened_; }
  // The user's answer to the open capture; false when none is open.
  bool takePhoto(CapturedPhoto photo);
  bool cancel();
  // What the lens sees: the shutter takes it as the photo (grey until the program or a test sets it).
  const Image& scene() const { return scene_; }
  void setScene(Image scene) { scene_ = std::move(scene); }
  bool pressShutter() { return takePhoto({scene_, PhotoOrientation::Up}); }

  void setAvailable(bool available) { available_ = available; }
  void setAuthorization(MediaAuthorization authorization) { authorization_ = authorization; }

 private:
  bool available_ = true;
  MediaAuthorization authorization_ = MediaAuthorization::Authorized;
  Completion pending_;
  int opened_ = 0;
  Image scene_{640, 480, 1, Color::rgb255(128, 128, 128)};
};

// Turns the pixels so the photo stands upright (orientation Up), at the same scale.
Image uprightImage(const CapturedPhoto& photo);

}  // namespace platform
