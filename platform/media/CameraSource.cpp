/*
 * Holds one shared camera and its single open capture. A capture stores its completion, and a
 * photo or a cancel takes it out and runs it, so each answer ends the capture.
 */
#include "platform/media/CameraSource.h"

#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageOrientation.h"

namespace platform {

namespace {

std::shared_ptr<CameraSource>& slot() {
  static std::shared_ptr<CameraSource> camera = [] {
    registerResetHook([] { slot() = std::make_shared<CameraSource>(); });
    return std::make_shared<CameraSource>();
  }();
  return camera;
}

}  // namespace

std::shared_ptr<CameraSource> CameraSource::shared() { return slot(); }

void CameraSource::setShared(std::shared_ptr<CameraSource> camera) {
  slot() = camera ? std::move(camera) : std::make_shared<CameraSource>();
}

void CameraSource::capture(Completion completion) {
  // The older completion runs with no photo before the new one is stored; storing first would
  // cancel the new capture instead.
  cancel();
  ++opened_;
  pending_ = std::move(completion);
}

bool CameraSource::takePhoto(CapturedPhoto photo) {
  if (!pending_) return false;
  // Moved out and cleared before the call, so the completion may open another capture without it
  // being wiped afterwards.
  auto done = std::move(pending_);
  pending_ = nullptr;
  done(std::move(photo));
  return true;
}

bool CameraSource::cancel() {
  if (!pending_) return false;
  auto done = std::move(pending_);
  pending_ = nullptr;
  done(std::nullopt);
  return true;
}

Image uprightImage(const CapturedPhoto& photo) {
  if (photo.orientation == PhotoOrientation::Up || photo.image.isEmpty()) return photo.image;
  static constexpr ImageOrientation kOrientations[] = {ImageOrientation::Up, ImageOrientation::Down,
                                                       ImageOrientation::Left, ImageOrientation::Right};
  // The table is indexed by the enum's value, so its entries must stay in the order of
  // PhotoOrientation.
  Image out = uprightImage(photo.image, kOrientations[static_cast<int>(photo.orientation)]);
  out.setScale(photo.image.scale());
  return out;
}

}  // namespace platform
