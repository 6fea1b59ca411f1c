/*
 * Lets a person take a photo or pick pictures from the album, and passes the answer to the block
 * set for that source. An action sheet leads to showCamera or showAlbum, which check permission,
 * put up a PickerScreen through present and register a callback with the shared source. The
 * screen's buttons talk to that source, and the callback closes the screen and calls the block.
 * The screen holds the picker strongly, while the callback holds the screen weakly. The album
 * request must be made before its screen is filled, because the screen reads it back.
 */
#include "media/PLVelmarImagePicker.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The system's picker screen while the camera or the library is open; it holds the picker, so the
// picker lives until the user has answered. It offers what the system's screens offer: the camera a
// shutter and "取消"; the library its pictures to tick (as many as the pick allows), "完成" and "取消".
class PickerScreen : public platform::ViewController {
 public:
  static constexpr const char* kShutterTitle = "拍摄";
  static constexpr const char* kDoneTitle = "完成";

  PickerScreen(std::string title, std::shared_ptr<PLVelmarImagePicker> picker) : picker_(std::move(picker)) {
    setTitle(std::move(title));
  }

  // The buttons here don't close the screen themselves: they signal the camera source, and the
  // callback given to capture does the dismissing.
  void showCamera() {
    auto bar = topBar();
    bar->addSubview(barButton(PLVelmarImagePicker::kCancelTitle, true, [] { platform::CameraSource::shared()->cancel(); }));
    // What the camera sees, between the bar and the shutter, as the phone's viewfinder shows it.
    auto finder = std::make_shared<platform::ImageView>(platform::Rect(0, 64, view()->bounds().size.width, 360));
    finder->setBackgroundColor(platform::Color::black());
    finder->setContentMode(platform::ContentMode::ScaleAspectFit);
    // The scene is read once, while the screen is being built, and nothing here refreshes it
    // later.
    finder->setImage(std::make_shared<platform::Image>(platform::CameraSource::shared()->scene()));
    view()->addSubview(finder);
    auto shutter = std::make_shared<platform::Button>(platform::ButtonType::System, platform::Rect(110, 440, 100, 44));
    shutter->setTitle(std::string(kShutterTitle));
    shutter->addAction(platform::kTouchUpInside, [](platform::Control&) { platform::CameraSource::shared()->pressShutter(); });
    view()->addSubview(shutter);
  }

  void showAlbum() {
    auto album = platform::AlbumSource::shared();
    // The limit and the earlier choice come from the request. Without one maxCount_ stays 0, so no
    // picture can be ticked.
    if (const auto& request = album->lastRequest()) {
      maxCount_ = request->maxCount;
      for (std::size_t i = 0; i < album->assets().size(); ++i) {
        const auto& url = album->assets()[i].url;
        // Earlier picks are matched by URL and turned into positions, since chosen_ holds indexes
        // into the album's assets.
        if (std::find(request->preselected.begin(), request->preselected.end(), url) != request->preselected.end()) {
          chosen_.push_back(i);
        }
      }
    }
    auto bar = topBar();
    bar->addSubview(barButton(PLVelmarImagePicker::kCancelTitle, true, [] { platform::AlbumSource::shared()->cancel(); }));
    std::weak_ptr<PickerScreen> weak = std::static_pointer_cast<PickerScreen>(shared_from_this());
    // The screen's view owns this button, so the capture is weak to avoid a cycle. chosen_ is read
    // at the tap and carries the latest ticks.
    bar->addSubview(barButton(kDoneTitle, false, [weak] {
      if (auto self = weak.lock()) platform::AlbumSource::shared()->choose(self->chosen_);
    }));
    constexpr double kSide = 75, kGap = 4;
    for (std::size_t i = 0; i < album->assets().size(); ++i) {
      // Four cells of 75 and five gaps of 4 fill a width of 320. Index 5 falls in column 1, row 1:
      // x = 4 + 79 = 83 and y = 68 + 79 = 147, where 68 is the bar's height plus one gap.
      const double x = kGap + static_cast<double>(i % 4) * (kSide + kGap);
      const double y = 68 + static_cast<double>(i / 4) * (kSide + kGap);
      auto cell = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(x, y, kSide, kSide));
      cell->setBackgroundImage(album->assets()[i].thumbnail);
      cell->addAction(platform::kTouchUpInside, [weak, i](platform::Control&) {
        if (auto self = weak.lock()) self->toggle(i);
      });
      cells_.push_back(cell);
      view()->addSubview(cell);
    }
    retitle();
  }

 private:
  std::shared_ptr<platform::View> topBar() {
    auto root = view();
    root->setBackgroundColor(platform::Color::whiteColor());
    auto bar = std::make_shared<platform::View>(platform::Rect(0, 0, root->bounds().size.width, 64));
    // Leaves 80 free on both sides for the buttons from barButton. At a width of 320 the heading
    // runs from 80 to 240, the left button ends at 68 and the right one starts at 252.
    auto heading = std::make_shared<platform::Label>(platform::Rect(80, 20, root->bounds().size.width - 160, 44));
    heading->setText(title());
    heading->setTextAlignment(platform::TextAlignment::Center);
    bar->addSubview(heading);
    root->addSubview(bar);
    return bar;
  }

  std::shared_ptr<platform::Button> barButton(const char* title, bool left, std::function<void()> act) {
    const double width = view()->bounds().size.width;
    auto button = std::make_shared<platform::Button>(platform::ButtonType::System,
                                                     platform::Rect(left ? 8 : width - 68, 20, 60, 44));
    button->setTitle(std::string(title));
    button->addAction(platform::kTouchUpInside, [act = std::move(act)](platform::Control&) { act(); });
    return button;
  }

  // A ticked picture is unticked; an unticked one is ticked while the pick allows more.
  void toggle(std::size_t index) {
    // chosen_ keeps the order of ticking. With a limit of 2 and pictures 0 and 3 ticked, a tap on
    // 5 does nothing; after a tap on 0 removes it, a tap on 5 leaves 3 and 5.
    auto at = std::find(chosen_.begin(), chosen_.end(), index);
    if (at != chosen_.end()) {
      chosen_.erase(at);
    } else if (chosen_.size() < maxCount_) {
      chosen_.push_back(index);
    }
    retitle();
  }

  // Goes through all the cells, so it fits after any change to chosen_. The number shown is the
  // index plus one.
  void retitle() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      const bool ticked = std::find(chosen_.begin(), chosen_.end(), i) != chosen_.end();
      // The tick in the words is how a ticked picture shows; the button keeps its one look, so a
      // reader is not told twice.
      cells_[i]->setTitle("照片 " + std::to_string(i + 1) + (ticked ? " ✓" : ""));
    }
  }

  std::shared_ptr<PLVelmarImagePicker> picker_;
  std::vector<std::shared_ptr<platform::Button>> cells_;
  // Positions in the album's assets, which match those in cells_ because showAlbum adds one cell
  // per asset in the same order.
  std::vector<std::size_t> chosen_;
  std::size_t maxCount_ = 0;
};

struct CustomMessages {
  std::optional<std::string> photo;
  std::optional<std::string> camera;
};

// Built on first use and never deleted, so it stays usable while other statics are torn down. The
// reset hook is registered once and clears the contents in place, so references handed out remain
// valid.
CustomMessages& customMessages() {
  static CustomMessages* messages = [] {
    auto* made = new CustomMessages();
    platform::registerResetHook([made] { *made = CustomMessages(); });
    return made;
  }();
  return *messages;
}

// An empty custom text counts as none and gives way to the fallback.
std::string orDefault(const std::optional<std::string>& custom, const char* fallback) {
  return custom && !custom->empty() ? *custom : std::string(fallback);
}

}  // namespace

void PLVelmarImagePicker::setCustomNoPhotoPermissionMessage(std::optional<std::string> message) {
  customMessages().photo = std::move(message);
}

void PLVelmarImagePicker::setCustomNoCameraPermissionMessage(std::optional<std::string> message) {
  customMessages().camera = std::move(message);
}

// Only Denied stops the pick and raises an alert; any other authorization state passes.
bool PLVelmarImagePicker::checkPhotoPermission() {
  if (platform::AlbumSource::shared()->authorization() != platform::MediaAuthorization::Denied) return true;
  showAlert(orDefault(customMessages().photo, kPhotoDeniedMessage));
  return false;
}

bool PLVelmarImagePicker::checkCameraPermission() {
  if (platform::CameraSource::shared()->authorization() != platform::MediaAuthorization::Denied) return true;
  showAlert(orDefault(customMessages().camera, kCameraDeniedMessage));
  return false;
}

// Only the camera is asked whether it is there; any other source counts as available.
bool PLVelmarImagePicker::checkSourceTypeAvailable(SourceType source) {
  const bool available = source == SourceType::Camera ? platform::CameraSource::shared()->isAvailable() : true;
  if (!available) showAlert(kNoCameraMessage);
  return available;
}

platform::Image PLVelmarImagePicker::fixOrientationForImage(const platform::CapturedPhoto& photo) {
  return platform::uprightImage(photo);
}

// Joins the values of the first and last query pieces: a URL ending in ?id=12&ext=JPG gives 12JPG,
// and pieces in between are ignored. Without a question mark the whole URL is taken as the query.
// A single piece is both first and last, so ?id=12 gives 1212.
std::string PLVelmarImagePicker::imageIDOfAsset(const platform::PhotoAsset& asset) {
  const auto& url = asset.url;
  const auto mark = url.rfind('?');
  const std::string query = mark == std::string::npos ? url : url.substr(mark + 1);
  const auto valueOf = [](const std::string& piece) {
    const auto equals = piece.rfind('=');
    return equals == std::string::npos ? piece : piece.substr(equals + 1);
  };
  const auto firstAmp = query.find('&');
  const auto lastAmp = query.rfind('&');
  const std::string first = query.substr(0, firstAmp);
  const std::string last = lastAmp == std::string::npos ? query : query.substr(lastAmp + 1);
  return valueOf(first) + valueOf(last);
}

void PLVelmarImagePicker::setSelectedAssets(std::vector<platform::PhotoAsset> assets) { selected_ = std::move(assets); }

// Yields null without a presenter. The picker holds the presenter weakly, so each use has to lock
// it and cope with it being gone.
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

// Calls start before returning, which is why showCamera and showAlbum can capture a plain this in
// it. If the presenter is gone, no screen opens and neither block is called.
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
  // Permission is tested first and a failure ends the test, so a person sees one alert at most.
  if (!checkCameraPermission() || !checkSourceTypeAvailable(SourceType::Camera)) return;
  auto camera = platform::CameraSource::shared();
  present("拍照", [this, camera](const std::shared_ptr<platform::ViewController>& screen) {
    std::weak_ptr<platform::ViewController> weakScreen = screen;
    // The callback may run long after this function returns, so it holds the picker itself. If the
    // screen has gone by then, deliver runs directly and the answer still arrives.
    auto self = shared_from_this();
    camera->capture([self, weakScreen](std::optional<platform::CapturedPhoto> photo) {
      std::shared_ptr<platform::Image> image;
      // Without a photo the image stays null, and the block is still called with that null.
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
    std::static_pointer_cast<PickerScreen>(screen)->showCamera();
  });
}

void PLVelmarImagePicker::showAlbum() {
  // With no block to take the answer nothing opens, and the permission alert isn't raised either.
  if (!albumBlock_) return;
  if (!checkPhotoPermission()) return;
  auto album = platform::AlbumSource::shared();
  present("相册", [this, album](const std::shared_ptr<platform::ViewController>& screen) {
    std::weak_ptr<platform::ViewController> weakScreen = screen;
    auto self = shared_from_this();
    platform::AlbumSource::Request request;
    request.maxCount = maxPickNum_;
    for (const auto& asset : selected_) request.preselected.push_back(asset.url);
    request.pushesToPhotos = true;
    request.showsSavedPhotosOnTop = false;
    request.changesStatusBarStyle = true;
    request.navigationBarStyle = navigationBarStyle_;
    album->pick(std::move(request),
                [self, weakScreen](platform::Result<std::optional<std::vector<platform::PhotoAsset>>> result) {
                  auto screen = weakScreen.lock();
                  // There are three outcomes: an error is logged and closes the screen after a
                  // delay without calling the block, while an empty optional and a list of assets
                  // are both passed on to it.
                  if (!result) {
                    platform::logWarning("album picker: " + result.error().describe());
                    // The task scheduled below captures the locked screen strongly, so the screen
                    // is still there when the delay ends.
                    if (!screen) return;
                    // The screen holds the picker until it closes.
                    platform::RunLoop::main().schedule(
                        std::chrono::milliseconds(static_cast<int>(kFailureCloseDelay * 1000)),
                        [screen] { screen->dismissViewController(true); });
                    return;
                  }
                  auto assets = std::move(*result);
                  // albumBlock_ is looked up at delivery, not when the pick began, so it is tested
                  // again here.
                  auto deliver = [self, assets] {
                    if (self->albumBlock_) self->albumBlock_(assets);
                  };
                  if (screen) {
                    screen->dismissViewController(true, deliver);
                  } else {
                    deliver();
                  }
                });
    std::static_pointer_cast<PickerScreen>(screen)->showAlbum();
  });
}

void PLVelmarImagePicker::showActionSheetWithTitle(const std::string& title) {
  auto presenter = presenter_.lock();
  if (!presenter) return;
  // Before system version 8 the older ActionSheet is used, and the choice comes back as a button
  // index through actionSheetClickedButtonAtIndex instead of through action handlers.
  if (platform::Application::shared().systemVersionNumber() < 8) {
    auto sheet = std::make_shared<platform::ActionSheet>(title, std::string(kCancelTitle), std::string(kCameraTitle),
                                                         std::vector<std::string>{kAlbumTitle});
    sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(shared_from_this()));
    sheet->showInView(presenter->view());
    return;
  }
  // The sheet's actions hold the picker weakly: the screen that made it keeps it.
  std::weak_ptr<PLVelmarImagePicker> weakSelf = shared_from_this();
  auto sheet = std::make_shared<platform::AlertController>(title, std::nullopt,
                                                           platform::AlertController::Style::ActionSheet);
  sheet->addAction(std::make_shared<platform::AlertAction>(kCancelTitle, platform::AlertAction::Style::Cancel));
  sheet->addAction(std::make_shared<platform::AlertAction>(kCameraTitle, platform::AlertAction::Style::Destructive,
                                                           [weakSelf](platform::AlertAction&) {
                                                             if (auto self = weakSelf.lock()) self->showCamera();
                                                           }));
  sheet->addAction(std::make_shared<platform::AlertAction>(kAlbumTitle, platform::AlertAction::Style::Default,
                                                           [weakSelf](platform::AlertAction&) {
                                                             if (auto self = weakSelf.lock()) self->showAlbum();
                                                           }));
  presenter->presentViewController(sheet, true);
}

// The cancel index is asked of the sheet and ruled out first. 0 and 1 follow the order in which
// showActionSheetWithTitle passes the camera and album titles, so both places must change
// together; other indexes are ignored.
void PLVelmarImagePicker::actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) {
  if (index == sheet.cancelButtonIndex()) return;
  if (index == 0) {
    showCamera();
  } else if (index == 1) {
    showAlbum();
  }
}
