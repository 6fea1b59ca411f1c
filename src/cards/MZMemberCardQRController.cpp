/*
 * Shows a card's take address as a QR code and saves that code to the photo album. `buy_url` and
 * `name` have to be set before the view loads, because viewDidLoad() reads them once and later
 * changes do not reach the screen. The address becomes a small picture with one pixel per module,
 * which is enlarged and kept in `qrImage`. That one picture feeds both the image view and the save
 * button.
 */
#include "cards/MZMemberCardQRController.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/media/PhotoAlbum.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/MZDeviceAccess.h"

void MZMemberCardQRController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  // The logo heads the screen: it lies below the navigation bar, never under it.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  // The frames are worked out once from this width. At 320 the logo starts at x 130, the code at
  // 60 and the button at 100, which centres all three.
  const double width = view()->bounds().width();
  shopLogoImageView = std::make_shared<platform::ImageView>(platform::Rect(width / 2 - 30, 30, 60, 60));
  cardNameLabel = std::make_shared<platform::Label>(platform::Rect(15, 100, width - 30, 22));
  cardNameLabel->setTextAlignment(platform::TextAlignment::Center);
  qrImageView = std::make_shared<platform::ImageView>(platform::Rect(width / 2 - 100, 135, 200, 200));
  qrImageView->setBackgroundColor(platform::Color::whiteColor());
  savePhotoButton = std::make_shared<platform::Button>();
  savePhotoButton->setFrame(platform::Rect(width / 2 - 60, 355, 120, 36));
  savePhotoButton->setTitle(kSaveTitle);
  savePhotoButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  savePhotoButton->layer().setBorderColor(platform::Color::rgb255(217, 217, 217));
  savePhotoButton->layer().setBorderWidth(0.7);
  savePhotoButton->layer().setCornerRadius(2);
  // The screen owns the button and the button owns its action, so a strong pointer in the action
  // would keep the screen alive for good. shared_from_this() also requires that the screen is
  // already held by a shared_ptr, as the registry's make_shared ensures.
  std::weak_ptr<MZMemberCardQRController> weak = std::static_pointer_cast<MZMemberCardQRController>(shared_from_this());
  savePhotoButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->savePhoto();
  });
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{shopLogoImageView, cardNameLabel, qrImageView,
                                                                                 savePhotoButton})
    view()->addSubview(part);

  // Null when the address makes no code: the screen still opens, without a code, and savePhoto()
  // then does nothing.
  qrImage = generationQRCodeWithString(buy_url);
  qrImageView->setImage(qrImage);
  const auto logo = MZKeyChainController::sharedInstance()->fetchTeamLogo();
  // A logo address that is present but empty counts as no logo.
  if (logo && !logo->empty()) {
    shopLogoImageView->setImageWithURL(*logo, MZColorManager::imageForDefaultAvatar());
  } else {
    shopLogoImageView->setImage(MZColorManager::imageForDefaultAvatar());
  }
  cardNameLabel->setText(name);
  decorateViews();
}

// Needs `shopLogoImageView` to exist, so viewDidLoad() calls it after building the views. Clipping
// makes the picture follow the rounded corners.
void MZMemberCardQRController::decorateViews() {
  shopLogoImageView->layer().setCornerRadius(4);
  shopLogoImageView->setClipsToBounds(true);
  shopLogoImageView->layer().setBorderColor(platform::Color::whiteColor());
  shopLogoImageView->layer().setBorderWidth(2);
}

// Turns a failure into null after logging it, so callers check a pointer and not a Result.
std::shared_ptr<platform::Image> MZMemberCardQRController::generationQRCodeWithString(const std::string& text) {
  auto modules = MZQRCodeViewController::qrModules(text);
  if (!modules) {
    platform::logWarning("card QR: " + modules.error().describe());
    return nullptr;
  }
  auto picture = covertCIImage2UIImage(*modules);
  if (!picture) return nullptr;
  return std::make_shared<platform::Image>(std::move(*picture));
}

// A code 25 modules wide becomes 25 * 15 = 375 pixels wide.
platform::Result<platform::Image> MZMemberCardQRController::covertCIImage2UIImage(const platform::Image& modules) {
  // Every module becomes a kScale square of its own colour: no smoothing between modules.
  const int w = modules.pixelWidth() * kScale;
  const int h = modules.pixelHeight() * kScale;
  platform::Image out(w, h, 1, platform::Color::whiteColor());
  // Integer division maps an output pixel back to its module: x 0 to 14 read column 0, x 15 to 29
  // read column 1. The last x, w - 1, still falls in the last column, so no read leaves the
  // source.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.setPixel(x, y, modules.pixel(x / kScale, y / kScale));
  }
  return out;
}

void MZMemberCardQRController::savePhoto() { actuallySavePhoto(qrImage); }

// The picture is tested first, so without a code the photo permission is not even checked.
void MZMemberCardQRController::actuallySavePhoto(const std::shared_ptr<platform::Image>& image) {
  if (!image || !MZDeviceAccess::checkPhotoPermission()) return;
  // The callback captures nothing of the screen, so it may run after the screen has closed.
  platform::PhotoAlbum::shared()->saveImage(*image, [](platform::Result<std::filesystem::path> saved) {
    if (!saved) platform::logWarning("card QR: album write failed: " + saved.error().describe());
    MZNotificationManager::showNotificationwith(std::string(saved ? kSavedToast : kSaveFailedToast));
  });
}
