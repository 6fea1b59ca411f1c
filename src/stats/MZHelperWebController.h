#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "web/MZWebViewController.h"

// A statistics page that may offer a second page, its help page, from a bar button; the page's
// own title names the screen once it has loaded.
class MZHelperWebController : public MZWebViewController {
 public:
  static constexpr const char* kStoryboard = "StatisticsWebController";
  static constexpr const char* kIdentifier = "MZHelperWebController";
  static constexpr const char* kHelpPicture = "nav_help_btn";
  static constexpr const char* kHelpLabel = "帮助";

  // Null for a missing or empty address.
  static std::shared_ptr<MZHelperWebController> webViewWithUrl(const std::optional<std::string>& url);
  static std::shared_ptr<MZHelperWebController> webViewWithUrl(const std::optional<std::string>& url,
                                                               std::uint64_t transition, bool openJSBridge);
  static void registerScreens();

  // No help button while empty.
  std::string helpUrl;
  void pushHelpController();

  void defaultViewDidLoad() override;
};
