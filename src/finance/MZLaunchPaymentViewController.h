#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZCashierModels.h"
#include "finance/MZCashierWidgets.h"
#include "platform/graphics/Image.h"
#include "platform/kits/ShareKits.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The fixed-amount collection code with its amount, handed to the buyer by chat, the share sheet
// or a printable picture in the album. The amount is whole cents: the shown text, the share texts
// and the chat message all come from it.
class MZLaunchPaymentViewController final : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Cashier";
  static constexpr const char* kIdentifier = "launchPayment";
  static constexpr const char* kTitle = "收款金额";
  static constexpr const char* kClose = "关闭";
  static constexpr const char* kSendTitle = "发送给客户";
  static constexpr const char* kSendStoryboard = "Webview";
  static constexpr const char* kSendIdentifier = "sendproductnv";
  static constexpr long kSendType = 3;
  static constexpr double kCodeSize = 150;
  static constexpr double kSheetWidth = 750;

  // What the send-to-customer screen is given.
  struct SendContent {
    long sendType = kSendType;
    std::string customerContent;
    std::string content;
  };
  // How the send screen's first screen takes the texts; installed by the chat screens' folder.
  using SendSetUp = std::function<void(platform::ViewController& firstScreen, const SendContent& content)>;
  static void setSendSetUp(SendSetUp setUp);

  static void registerScreens();
  static const std::vector<std::string>& shareEntries();
  // "¥ 12.00" from 1200.
  static std::string moneyText(std::int64_t cents);
  // "【Tea】向你收款¥ 8.00元X".
  static std::string customerMessage(const std::string& shop, const std::string& moneyTxt, const std::string& url);

  // Set before presentation.
  void setMoneyCents(std::int64_t cents);
  // Yuan as a number: rounded to the nearest cent, halves away from zero.
  void setMoney(double yuan);
  void setQrCode(const std::string& url);
  void setIdSendToCustomer(std::int64_t id) { idSendToCustomerInShareSheet = id; }
  void setDiscount(std::optional<MZCashierDiscountModel> discount);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void shareToCustomer();
  void saveToPhotoGallery();
  void p_backToParentViewController();
  void messageComposeDidFinish(platform::ShareKits::ComposerResult result);
  void imageDidFinishSaving(bool failed);
  // The share sheet's "发送给客户" with the address it shares.
  void presentSendScreen(const std::string& url);

  std::shared_ptr<platform::ImageView> qrcodeImageView;
  std::shared_ptr<platform::Image> qrcodeImageData;
  std::optional<std::string> qrcodeImageUrl;
  std::shared_ptr<platform::Label> moneyLbl;
  std::string moneyTxt;
  std::int64_t moneyCents = 0;
  std::int64_t idSendToCustomerInShareSheet = 0;
  std::shared_ptr<platform::Label> detailLbl;
  std::shared_ptr<platform::Button> shareToCustomerBtn;
  std::shared_ptr<platform::Button> saveToPhotoGallery_;
  std::shared_ptr<MZCashierDiscountButton> discountBtn;
  std::optional<MZCashierDiscountModel> discountModel;
};
