#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cards/MZVerifyCardService.h"
#include "platform/ui/AlertViewDelegate.h"
#include "web/MZWebViewController.h"

// The platform's verify page of a virtual code: besides the web page screen's own actions, its
// "QRCode_consume_confirm" applies the code; a code used says so in an alert whose "确定" goes back.
class MZVerifyCardWebController : public MZWebViewController, public platform::AlertViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MZVerifyCardWebController";
  static constexpr const char* kIdentifier = "MZVerifyCardWebController";
  static constexpr const char* kConfirmAction = "QRCode_consume_confirm";
  static constexpr const char* kUsedText = "二维码使用成功";
  static constexpr const char* kNotUsedText = "二维码使用失败";
  static constexpr const char* kAnalyticsEvent = "scan_qrcode_verification_success";

  static void registerScreens();
  // Null for a missing or empty address.
  static std::shared_ptr<MZVerifyCardWebController> webViewWithUrl(const std::optional<std::string>& url,
                                                                   bool openJSBridge);
  static std::shared_ptr<MZVerifyCardWebController> webViewWithUrl(const std::optional<std::string>& url,
                                                                   std::uint64_t transition, bool openJSBridge);

  // After a verify-page call answered: records the event and pushes the page the platform named
  // from `from` (a trade's page for the cleaned code, the verify page for the code as read).
  // False when the type names no page.
  static bool openVerifiedPage(platform::ViewController& from, const MZVerifyPageModel& page, const std::string& cleaned,
                               const std::string& asRead);

  std::optional<std::string> scanResult;
  void setScanResult(std::string code) { scanResult = std::move(code); }

  void doAction(const std::string& action, const nlohmann::json& params) override;
  void alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) override;

 private:
  void pSureUse();
};
