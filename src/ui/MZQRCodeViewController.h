#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

// Draws every QR code the application shows, saves or prints: the plain code, the code with the
// shop's logo in a rounded white frame at its centre, and the printable sheet. Never shown; one
// process-wide generator (`shareInstance`).
class MZQRCodeViewController : public platform::ViewController {
 public:
  using ImageBlock = std::function<void(std::shared_ptr<platform::Image>)>;

  static constexpr const char* kErrorDomain = "ui.qrcode";
  // Light modules kept around the symbol on every side: the four the QR standard asks for, so
  // that a saved or printed code scans whatever it is later placed on.
  static constexpr int kQuietZoneModules = 4;
  static constexpr double kSheetWidth = 750;
  static constexpr double kSheetHeight = 1051;
  static constexpr const char* kSheetArtwork = "qrcode_print_750.png";

  MZQRCodeViewController();

  static std::shared_ptr<MZQRCodeViewController> shareInstance();

  std::shared_ptr<platform::ImageView> shopLogoImageView() const { return shopLogoImageView_; }

  // Each hands exactly one image to its block: before returning when no logo is drawn, else when
  // the logo request ends. A text that cannot be encoded (empty, too long) hands a null image.
  void createQRCodeImageWithQRCodeImageUrl(const std::string& text, bool hasLogoCenter, ImageBlock imageBlock);
  void createQRCodeImageWithQRCodeImageUrl(const std::string& text, bool hasLogoCenter, double width,
                                           double shopLogoWidth, ImageBlock imageBlock);
  void createQRCodePrintWithQRCodeImageUrl(const std::string& text, bool hasLogoCenter, const std::string& info,
                                           double width, ImageBlock imageBlock);

  // --- the drawing steps, pure
  // One opaque pixel per module, quiet zone included; black on white, error correction M.
  static platform::Result<platform::Image> qrModules(std::string_view text);
  // The plain code, W x W points at scale 1, every module a sharp square.
  static platform::Result<platform::Image> p_drawQRCodeWithString(std::string_view text, double width);
  static platform::Result<platform::Image> p_covertCIImage2UIImage(const platform::Image& modules, double width);
  // The code with the logo framed at its centre, opaque, at the screen's scale.
  static platform::Image p_drawImage(const platform::Image& logo, const platform::Image& qr, double width,
                                     double logoWidth);
  // The printable sheet W x W·1051/750, opaque, at the screen's scale.
  static platform::Image p_drawQRCodePrintWithQRCodeImage(const platform::Image* qr, const std::string& info,
                                                          double width);
  static bool p_contain(std::string_view text, std::string_view character);

 private:
  std::shared_ptr<platform::ImageView> shopLogoImageView_ = std::make_shared<platform::ImageView>();
};
