/*
 * Shows a collection code full screen in a brightened window of its own, and previews the
 * printable sheet with buttons to save it and to open a notice's page. The preview builds its
 * views first, then asks for the sheet picture and the notice; each answer fills its own field and
 * view, in whichever order they come. Saving, the full-screen tap and the notice link read those
 * fields, so what they do depends on what has arrived. The full-screen part notes the screen
 * brightness and key window when it opens and sets them again when tapped away.
 */
#include "finance/MZCashierQRViews.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "finance/MZCashierService.h"
#include "finance/MZWithdrawalContact.h"
#include "platform/foundation/Log.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZQRCodeViewController.h"
#include "web/MZWebViewController.h"
#include "ui/MZDeviceAccess.h"

// ---- MZQRcodeFullScreenViewController

platform::Size MZQRcodeFullScreenViewController::fittedSize(platform::Size picture, platform::Size screen, bool withCaption) {
  // A side of 0 would be divided by below, so a picture without area is returned as it is.
  if (picture.width <= 0 || picture.height <= 0) return picture;
  const double rW = screen.width / picture.width;
  // A caption takes 100 of the height, split around the picture by show.
  const double rH = (withCaption ? screen.height - 100 : screen.height) / picture.height;
  if (rW >= 1 && rH >= 1) return picture;
  // The tighter ratio less 0.1 leaves a margin. A 750 x 1051 picture on a 375 x 667 screen without
  // caption has ratios 0.5 and about 0.63, so the scale is 0.4 and the result 300 x 420.4. A ratio
  // of 0.1 or less would turn negative, so the scale stops at 0.
  const double scale = std::max(0.0, std::min(rW - 0.1, rH - 0.1));
  return {picture.width * scale, picture.height * scale};
}

void MZQRcodeFullScreenViewController::showFullScreenWithQRcode(std::shared_ptr<platform::Image> picture,
                                                                const std::string& title) {
  show(std::move(picture), title);
}

void MZQRcodeFullScreenViewController::showFullScreenWithQRcodePrint(std::shared_ptr<platform::Image> picture) {
  show(std::move(picture), std::nullopt);
}

void MZQRcodeFullScreenViewController::show(std::shared_ptr<platform::Image> picture, const std::optional<std::string>& title) {
  auto& screen = platform::Screen::main();
  originbrightness_ = screen.brightness();
  // A brightness of 0.5 goes to 0.9 and one of 0.95 goes to 1.0, so the screen gets brighter
  // unless it is already at full.
  maxBrightNess_ = originbrightness_ < 0.9 ? 0.9 : 1.0;
  screen.setBrightness(maxBrightNess_);

  const auto size = screen.bounds().size;
  const bool caption = title.has_value();
  // The size has to be read before the picture is moved into the image view. A null picture gets
  // size zero, and the window still opens.
  const auto shown = picture ? fittedSize(picture->size(), size, caption) : platform::Size{};
  auto image = std::make_shared<platform::ImageView>(std::move(picture));
  image->setFrame(platform::Rect(0, 0, shown.width, shown.height));
  // With a caption the picture sits 50 above the middle to leave room for the label. On a screen
  // 667 high, a picture shown 400 high ends at 483.5 and the label runs from 503.5 to 523.5.
  image->setCenter({size.width / 2, caption ? size.height / 2 - 50 : size.height / 2});

  // Ending an earlier display first: one window at a time, and the brightness it found is kept.
  if (uiwindows_) {
    uiwindows_->setHidden(true);
    uiwindows_.reset();
  }
  // The controller owns tap_ and tap_ owns the action, so a strong capture would keep the
  // controller alive in a cycle.
  std::weak_ptr<ViewController> weak = weak_from_this();
  tap_ = std::make_shared<platform::TapGestureRecognizer>();
  tap_->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<MZQRcodeFullScreenViewController>(weak.lock())) self->pHiddenThisView();
  });
  // This must be read before makeKeyAndVisible below, which makes the new window the key one.
  previousKey_ = platform::Application::shared().keyWindow();
  uiwindows_ = std::make_shared<platform::Window>(screen.bounds());
  uiwindows_->setWindowLevel(platform::Window::kLevelNormal);
  uiwindows_->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  uiwindows_->addGestureRecognizer(tap_);
  uiwindows_->addSubview(image);
  if (caption) {
    auto label = std::make_shared<platform::Label>();
    label->setFrame(platform::Rect(0, image->frame().maxY() + 20, size.width, 20));
    label->setText(*title);
    label->setFont(platform::Font::system(17));
    label->setTextColor(platform::Color::rgb255(80, 80, 80));
    label->setTextAlignment(platform::TextAlignment::Center);
    uiwindows_->addSubview(label);
  }
  uiwindows_->makeKeyAndVisible();
}

void MZQRcodeFullScreenViewController::pHiddenThisView() {
  // Without a window there is nothing to undo, so a repeated call does not set the brightness
  // again.
  if (!uiwindows_) return;
  platform::Screen::main().setBrightness(originbrightness_);
  uiwindows_->setHidden(true);
  uiwindows_.reset();
  // The window under it takes the keys again.
  if (auto previous = previousKey_.lock()) previous->makeKeyAndVisible();
}

// ---- MZQrcodePrintPreviewViewController

void MZQrcodePrintPreviewViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZQrcodePrintPreviewViewController>(); });
}

void MZQrcodePrintPreviewViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("收款二维码");
  // The sheet heads the screen below the navigation bar: none of it lies under the bar.
  setExtendsUnderTopBars(false);
  auto root = view();
  root->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  const auto b = root->bounds();
  // Margins of 30 on each side, never below zero width. On a view 375 wide the sheet is 315 wide
  // and about 441.4 high, so it ends near 461.4 and the save button starts near 481.4.
  const double width = std::max(0.0, b.width() - 60);
  imageView_ = std::make_shared<platform::ImageView>(platform::Rect(30, 20, width, width * 1051 / 750));
  saveToPhoto_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                    platform::Rect(30, imageView_->frame().maxY() + 20, width, 44));
  saveToPhoto_->setTitle(std::string("保存到手机"));
  saveToPhoto_->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  applyForPeLoraSticker_ = std::make_shared<platform::Button>(
      platform::ButtonType::Custom, platform::Rect(30, saveToPhoto_->frame().maxY() + 10, width, 30));
  // A link on the light ground: a custom button's white title would not show there.
  applyForPeLoraSticker_->setTitleColor(MZWithdrawalContact::kLinkColor);
  // The link stays hidden until a notice with is_show set arrives, since its title and address
  // come from that notice.
  applyForPeLoraSticker_->setHidden(true);
  root->addSubview(imageView_);
  root->addSubview(saveToPhoto_);
  root->addSubview(applyForPeLoraSticker_);

  std::weak_ptr<ViewController> weak = weak_from_this();
  // The callbacks below go through this and do nothing once the screen is gone; the sheet and the
  // notice may be answered after it was left.
  auto self = [weak] { return std::static_pointer_cast<MZQrcodePrintPreviewViewController>(weak.lock()); };
  saveToPhoto_->addAction(platform::kTouchUpInside, [self](platform::Control&) {
    if (auto me = self()) me->saveToPhotoBtnClick();
  });
  applyForPeLoraSticker_->addAction(platform::kTouchUpInside, [self](platform::Control&) {
    if (auto me = self()) me->applyForPeLoraStickerBtnClick();
  });
  // A recognizer that already exists is reused without adding a second action, so one tap opens
  // one display.
  if (!tapGesture_) {
    tapGesture_ = std::make_shared<platform::TapGestureRecognizer>();
    tapGesture_->addAction([self](platform::GestureRecognizer&) {
      if (auto me = self()) me->tapSheet();
    });
  }
  // The image view has to accept touches for the recognizer on it to fire.
  imageView_->setUserInteractionEnabled(true);
  imageView_->addGestureRecognizer(tapGesture_);

  const auto shop = MZKeyChainController::sharedInstance()->shopName().value_or("");
  // qrcodeUrl_ must be set before the view loads, because the sheet is requested here. Without a
  // shop name the sheet is made with an empty one.
  MZQRCodeViewController::shareInstance()->createQRCodePrintWithQRCodeImageUrl(
      qrcodeUrl_, false, shop, kSheetWidth, [self](std::shared_ptr<platform::Image> sheet) {
        auto me = self();
        if (!me) return;
        // The picture is kept as well as shown: the full-screen tap and saving take it from this
        // field.
        me->qrcodePrintImageData_ = sheet;
        me->imageView_->setImage(std::move(sheet));
      });
  MZCashierService::getButtomNoticeModelWithResultBlock(
      {[self](platform::Result<MZCashierNoticeModel> notice) {
         auto me = self();
         if (!me) return;
         // The error itself is not shown: the sticker link just stays away.
         me->noticeModel_ = notice ? std::optional(std::move(*notice)) : std::nullopt;
         const bool show = me->noticeModel_ && me->noticeModel_->is_show;
         me->applyForPeLoraSticker_->setHidden(!show);
         if (show) me->applyForPeLoraSticker_->setTitle(me->noticeModel_->title);
       },
       "cashier bottom notice"});
}

void MZQrcodePrintPreviewViewController::tapSheet() {
  // The member keeps the full-screen controller alive while its window is up; its tap handler
  // holds it only weakly and could not close the window without an owner.
  fullScreen_ = std::make_shared<MZQRcodeFullScreenViewController>();
  addChildViewController(fullScreen_);
  fullScreen_->showFullScreenWithQRcodePrint(qrcodePrintImageData_);
}

void MZQrcodePrintPreviewViewController::saveToPhotoBtnClick() {
  // The field is null until the sheet has been made, so an early press ends with this message.
  if (!qrcodePrintImageData_) {
    MZNotificationManager::showNotificationwith("二维码为空");
    return;
  }
  // A refused permission shows its own alert and nothing more.
  if (!MZDeviceAccess::checkPhotoPermission()) return;
  // The block captures nothing of this screen, so the result is shown even after the screen was
  // left. The cause of a failure goes to the log only.
  platform::PhotoAlbum::shared()->saveImage(*qrcodePrintImageData_, [](platform::Result<std::filesystem::path> saved) {
    if (!saved) platform::logWarning("collection sheet: album write failed: " + saved.error().describe());
    MZNotificationManager::showNotificationwith(saved ? "保存成功" : "保存失败");
  });
}

void MZQrcodePrintPreviewViewController::applyForPeLoraStickerBtnClick() {
  if (!noticeModel_ || !noticeModel_->is_show) return;
  auto page = MZWebViewController::webViewWithUrl(noticeModel_->url);
  if (!page) return;
  // The back title belongs to the screen underneath, so it is set here, before the push; the empty
  // text leaves the pushed page's back button without words.
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}
