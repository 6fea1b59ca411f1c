#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The QR code of a card's take page under the shop's logo and the card's name; "保存图片" puts the
// code in the photo album.
class MZMemberCardQRController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kIdentifier = "memberCardQR";
  static constexpr const char* kTitle = "会员卡二维码";
  static constexpr const char* kSaveTitle = "保存图片";
  static constexpr const char* kSavedToast = "照片已经存于相册";
  static constexpr const char* kSaveFailedToast = "照片存储失败";
  static constexpr int kScale = 15;

  void viewDidLoad() override;
  void decorateViews();
  void savePhoto();
  void actuallySavePhoto(const std::shared_ptr<platform::Image>& image);

  // The code of the text's bytes at correction level "M", each module kScale pixels wide with
  // sharp edges; nothing for a text that makes no code (empty, too long).
  static std::shared_ptr<platform::Image> generationQRCodeWithString(const std::string& text);
  static platform::Result<platform::Image> covertCIImage2UIImage(const platform::Image& modules);

  std::string buy_url;
  std::string name;
  std::shared_ptr<platform::Image> qrImage;
  std::shared_ptr<platform::ImageView> shopLogoImageView, qrImageView;
  std::shared_ptr<platform::Label> cardNameLabel;
  std::shared_ptr<platform::Button> savePhotoButton;
};
