#include "platform/media/CameraSource.h"

#include "platform/foundation/Singletons.h"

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
  cancel();
  ++opened_;
  pending_ = std::move(completion);
}

bool CameraSource::takePhoto(CapturedPhoto photo) {
  if (!pending_) return false;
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
  const Image& in = photo.image;
  if (photo.orientation == PhotoOrientation::Up || in.isEmpty()) return in;
  const int w = in.pixelWidth();
  const int h = in.pixelHeight();
  const bool turns = photo.orientation != PhotoOrientation::Down;
  Image out(turns ? h : w, turns ? w : h, in.scale());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int ox = x, oy = y;
      switch (photo.orientation) {
        case PhotoOrientation::Down:  // turned half a circle
          ox = w - 1 - x;
          oy = h - 1 - y;
          break;
        case PhotoOrientation::Right:  // the sensor's top is on the right: turn a quarter clockwise
          ox = h - 1 - y;
          oy = x;
          break;
        case PhotoOrientation::Left:  // a quarter counter-clockwise
          ox = y;
          oy = w - 1 - x;
          break;
        case PhotoOrientation::Up:
          break;
      }
      out.setPixel(ox, oy, in.pixel(x, y));
    }
  }
  return out;
}

}  // namespace platform
