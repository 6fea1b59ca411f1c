#pragma once

#include <functional>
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

// The shop's information. Least form: its name and introduction; `overBlock` runs when it closes.
class MZShopInfoSettingsController : public platform::ViewController {
 public:
  static constexpr const char* kTitle = "店铺信息";
  std::function<void()> overBlock;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
};

class MZShopScreens {
 public:
  static constexpr const char* kQRStoryboard = "QRCode";
  static constexpr const char* kQRIdentifier = "ShopQRVC";
  static constexpr const char* kManagerStoryboard = "ShopManager";
  static constexpr const char* kManagerIdentifier = "shopManager";
  static constexpr const char* kShopInfoIdentifier = "shopinfosettings";
  static void registerScreens();
  // The shop's share sheet (the hub's share button, the home page's promote button); its
  // "店铺二维码" channel opens the QR screen over `controller`.
  static void showShopShareSheet(const std::shared_ptr<platform::ViewController>& controller);
};
