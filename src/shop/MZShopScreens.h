#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/MZQRBaseViewController.h"
#include "web/MZWebViewController.h"

// The shop's home page as its buyers see it; while the shop's home page itself is shown, a "推广"
// button opens the shop's share sheet.
class MZShopHomeWebController : public MZWebViewController {
 public:
  static constexpr const char* kPromoteTitle = "推广";
  // Null for a missing or empty address.
  static std::shared_ptr<MZShopHomeWebController> webViewWithUrl(const std::optional<std::string>& url);
  static bool isShopHomeWebView(const std::string& url);
  void initRightBarItem();
  void popularizeBtnAciton();
  void defaultViewDidLoad() override;
  void defaultWebViewDidFinishLoad() override;
};

// The shop's QR code in two kinds: a card (the logo on a blurred copy of it, the name and the code)
// or a plain big code; either is saved to the album. Both encode the shop's home page.
class MZShopQRViewController : public MZQRBaseViewController {
 public:
  static constexpr const char* kTitle = "店铺二维码";
  static constexpr int kBlurRadius = 10;
  static constexpr int kBlurIterations = 10;
  std::shared_ptr<platform::View> shopLogoView;
  std::shared_ptr<platform::ImageView> shopLogoImageView;
  std::shared_ptr<platform::ImageView> shopLogoBGImageView;
  std::shared_ptr<platform::ImageView> qrImageView;
  std::shared_ptr<platform::Label> shopNameLb;
  std::shared_ptr<platform::View> bottomView;

  void loadView() override;
  void viewDidLoad() override;
  void initialize();
  void initData();
  std::optional<std::string> getSimpleQRCodeUrl() override;
  std::shared_ptr<platform::View> getToAlbumView() override;
  void qrCodeKindChanged(platform::Label& label) override;

 private:
  std::shared_ptr<platform::View> saveArea_;
};

// The shop's information. Least form: its name and introduction; `overBlock` runs when it closes.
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
