#include "media/PLVelmarImagePicker.h"

#include <chrono>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/AlertView.h"

namespace {

// The system's picker screen while the camera or the library is open; it holds the picker, so the
// picker lives until the user has answered.
class PickerScreen : public platform::ViewController {
 public:
  PickerScreen(std::string title, std::shared_ptr<PLVelmarImagePicker> picker) : picker_(std::move(picker)) {
    setTitle(std::move(title));
  }

 private:
  std::shared_ptr<PLVelmarImagePicker> picker_;
};

}  // namespace

std::shared_ptr<PLVelmarImagePicker> PLVelmarImagePicker::initWithViewController(
    const std::shared_ptr<platform::ViewController>& presenter) {
  if (!presenter) return nullptr;
  std::shared_ptr<PLVelmarImagePicker> picker(new PLVelmarImagePicker());
  picker->presenter_ = presenter;
  return picker;
}

void PLVelmarImagePicker::showAlert(const std::string& message) {
  auto alert = std::make_shared<platform::AlertView>("", message, std::string(kOkTitle));
  alert->show();
}

void PLVelmarImagePicker::present(const std::string& title,
                                  const std::function<void(const std::shared_ptr<platform::ViewController>&)>& start) {
  auto presenter = presenter_.lock();
  if (!presenter) return;
  auto screen = std::make_shared<PickerScreen>(title, shared_from_this());
  presenter->presentViewController(screen, true);
  start(screen);
}

void PLVelmarImagePicker::showCamera() {
  if (!cameraBlock_) return;
  auto camera = platform::CameraSource::shared();
  if (camera->authorization() == platform::MediaAuthorization::Denied) {
    showAlert(kCameraDeniedMessage);
    return;
  }
  if (!camera->isAvailable()) {
    showAlert(kNoCameraMessage);
    return;
  }
  present("拍照", [this, camera](const std::shared_ptr<platform::ViewController>& screen) {
    std::weak_ptr<platform::ViewController> weakScreen = screen;
    auto self = shared_from_this();
    camera->capture([self, weakScreen](std::optional<platform::CapturedPhoto> photo) {
      std::shared_ptr<platform::Image> image;
      if (photo) image = std::make_shared<platform::Image>(platform::uprightImage(*photo));
      auto deliver = [self, image] {
        if (self->cameraBlock_) self->cameraBlock_(image);
      };
      if (auto screen = weakScreen.lock()) {
        screen->dismissViewController(true, deliver);
      } else {
        deliver();
      }
    });
  });
}

void PLVelmarImagePicker::showAlbum() {
  if (!albumBlock_) return;
  auto album = platform::AlbumSource::shared();
  if (album->authorization() == platform::MediaAuthorization::Denied) {
    showAlert(kPhotoDeniedMessage);
    return;
  }
  present("相册", [this, album](const std::shared_ptr<platform::ViewController>& screen) {
    std::weak_ptr<platform::ViewController> weakScreen = screen;
    auto self = shared_from_this();
    album->pick({maxPickNum_, selected_},
                [self, weakScreen](platform::Result<std::optional<std::vector<platform::PhotoAsset>>> result) {
                  auto screen = weakScreen.lock();
                  if (!result) {
                    platform::logWarning("album picker: " + result.error().describe());
                    if (!screen) return;
                    // The screen holds the picker until it closes.
                    platform::RunLoop::main().schedule(
                        std::chrono::milliseconds(static_cast<int>(kFailureCloseDelay * 1000)),
                        [screen] { screen->dismissViewController(true); });
                    return;
                  }
                  auto assets = std::move(*result);
                  if (assets) {
                    self->selected_.clear();
                    for (const auto& asset : *assets) self->selected_.push_back(asset.url);
                  }
                  auto deliver = [self, assets] {
                    if (self->albumBlock_) self->albumBlock_(assets);
                  };
                  if (screen) {
                    screen->dismissViewController(true, deliver);
                  } else {
                    deliver();
                  }
                });
  });
}
