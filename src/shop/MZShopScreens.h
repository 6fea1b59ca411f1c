#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "web/MZWebViewController.h"

// The shop's home page as its buyers see it, with a share button.
class MZShopHomeWebController : public MZWebViewController {
 public:
  // Null for a missing or empty address.
  static std::shared_ptr<MZShopHomeWebController> webViewWithUrl(const std::optional<std::string>& url);
};

// The shop's QR code: its home page's address as a code to scan, with the shop's name.
class MZShopQRViewController : public platform::ViewController {
 public:
  static constexpr const char* kTitle = "店铺二维码";
  std::shared_ptr<platform::ImageView> codeView;
  std::shared_ptr<platform::Label> nameLabel;
  std::shared_ptr<platform::Label> addressLabel;
  void viewDidLoad() override;
};

// The hub of the shop's settings, in least form: its title and the shop it is about.
class MZShopManagerViewController : public platform::ViewController {
 public:
  static constexpr const char* kTitle = "店铺管理";
  void viewDidLoad() override;
};

class MZShopScreens {
 public:
  static constexpr const char* kQRStoryboard = "QRCode";
  static constexpr const char* kQRIdentifier = "ShopQRVC";
  static constexpr const char* kManagerStoryboard = "ShopManager";
  static constexpr const char* kManagerIdentifier = "shopManager";
  static void registerScreens();
};
