#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The web page screen: which page it loads and how it was asked to show it.
class MZWebViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "MZWebViewController";
  static constexpr const char* kIdentifier = "MZWebViewController";

  // Null for a missing or empty URL.
  static std::shared_ptr<MZWebViewController> webViewWithUrl(const std::optional<std::string>& url);
  static std::shared_ptr<MZWebViewController> webViewWithUrl(const std::optional<std::string>& url, bool transition,
                                                             bool openJSBridge);
  // Registers the screen under its storyboard name and identifier.
  static void registerScreens();

  const std::string& url() const { return url_; }
  bool transition() const { return transition_; }
  bool openJSBridge() const { return openJSBridge_; }
  // Whether the page may lie under the navigation and tab bars.
  bool extendsUnderBars = true;

 private:
  std::string url_;
  bool transition_ = false;
  bool openJSBridge_ = false;
};
