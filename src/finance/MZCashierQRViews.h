#pragma once

#include <memory>
#include <optional>
#include <string>

#include "finance/MZCashierModels.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// A collection code over everything, on a light window of its own at raised brightness, until a
// tap anywhere ends it. Never pushed: its owner adds it as a child.
class MZQRcodeFullScreenViewController : public platform::ViewController {
 public:
  static constexpr const char* kCaption = "让顾客扫一扫，向我付款";

  // The code with a caption under it, 50 points above the middle.
  void showFullScreenWithQRcode(std::shared_ptr<platform::Image> picture, const std::string& title);
  // The printable sheet alone, centred.
  void showFullScreenWithQRcodePrint(std::shared_ptr<platform::Image> picture);
  void pHiddenThisView();

  const std::shared_ptr<platform::Window>& uiwindows() const { return uiwindows_; }
  double originbrightness() const { return originbrightness_; }
  double maxBrightNess() const { return maxBrightNess_; }
  // The picture's size on the screen: scaled by min(rW - 0.1, rH - 0.1) when it does not fit.
  static platform::Size fittedSize(platform::Size picture, platform::Size screen, bool withCaption);

 private:
  void show(std::shared_ptr<platform::Image> picture, const std::optional<std::string>& title);

  std::shared_ptr<platform::TapGestureRecognizer> tap_;
  std::shared_ptr<platform::Window> uiwindows_;
  std::weak_ptr<platform::Window> previousKey_;
  double originbrightness_ = 0;
  double maxBrightNess_ = 0;
};

// The printable collection sheet: saved to the album, shown full screen on a tap, and a link to
// apply for a printed sticker when the platform announces one.
class MZQrcodePrintPreviewViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Cashier";
  static constexpr const char* kIdentifier = "MZQrcodePrintPreviewViewController";
  static constexpr double kSheetWidth = 750;
  static void registerScreens();

  // Set by the opener before the screen loads.
  void setQrcodeUrl(std::string url) { qrcodeUrl_ = std::move(url); }

  void viewDidLoad() override;
  void saveToPhotoBtnClick();
  void applyForPeLoraStickerBtnClick();
  void tapSheet();

  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::Button>& saveToPhoto() const { return saveToPhoto_; }
  const std::shared_ptr<platform::Button>& applyForPeLoraSticker() const { return applyForPeLoraSticker_; }
  const std::shared_ptr<platform::Image>& qrcodePrintImageData() const { return qrcodePrintImageData_; }
  const std::optional<MZCashierNoticeModel>& noticeModel() const { return noticeModel_; }
  std::shared_ptr<MZQRcodeFullScreenViewController> fullScreen() const { return fullScreen_; }

 private:
  std::string qrcodeUrl_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Button> saveToPhoto_;
  std::shared_ptr<platform::Button> applyForPeLoraSticker_;
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture_;
  std::shared_ptr<platform::Image> qrcodePrintImageData_;
  std::optional<MZCashierNoticeModel> noticeModel_;
  std::shared_ptr<MZQRcodeFullScreenViewController> fullScreen_;
};
