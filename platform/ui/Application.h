#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/ApplicationDelegate.h"

namespace platform {

class View;
class Window;

// The running application: its windows, the first responder and the keyboard, and what it asks
// of the system (open a URL, the icon badge, the network activity flag). The system version and
// language are settings here, so tests can pick them.
class Application {
 public:
  static Application& shared();

  // --- windows
  // The window the application delegate holds (the main window).
  std::shared_ptr<Window> delegateWindow() const { return delegateWindow_; }
  void setDelegateWindow(std::shared_ptr<Window> window) { delegateWindow_ = std::move(window); }
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  // Every window shown (made key and visible, or only visible), in the order they were first shown.
  std::vector<std::shared_ptr<Window>> windows() const;
  // The windows shown in front of the key window, by a higher level, not hidden: the lowest first.
  std::vector<std::shared_ptr<Window>> windowsOverKeyWindow() const;

  // --- first responder and keyboard
  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  bool isKeyboardVisible() const { return keyboardVisible_; }
  // Resigns whatever responder holds the keyboard.
  void endEditing();
  // While the keyboard is up, its holder's accessory bar lies in the key window just above it, over
  // everything else there; this shows the bar the holder answers now (one it has replaced).
  void reloadInputViews();

  // --- system services
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  // URL schemes the system cannot open (everything else opens).
  void setUnavailableSchemes(std::set<std::string> schemes) { unavailableSchemes_ = std::move(schemes); }
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long n) { badge_ = n < 0 ? 0 : n; }
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool on) { networkActivity_ = on; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h) { statusBarHidden_ = h; }
  int statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(int style) { statusBarStyle_ = style; }

  // The system version as text ("8.0") and as the number code compares.
  const std::string& systemVersion() const { return systemVersion_; }
  double systemVersionNumber() const;
  void setSystemVersion(std::string v) { systemVersion_ = std::move(v); }
  // The user's first preferred language ("zh-Hans", "en").
  const std::string& preferredLanguage() const { return language_; }
  void setPreferredLanguage(std::string l) { language_ = std::move(l); }
  bool prefersChinese() const { return language_.rfind("zh", 0) == 0; }

  // --- life cycle, as the system drives it: each moves the state, tells the delegate and, for
  // background, foreground, terminate, resign-active and become-active, posts the moment's
  // notification (ApplicationNotifications.h) after the delegate has run.
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
  ApplicationState applicationState() const { return state_; }
  // Launches inactive, then becomes active; answers what the delegate answered.
  bool launch(const nlohmann::json& options = nlohmann::json::object());
  void resignActive();
  void enterBackground();
  void enterForeground();
  void becomeActive();
  void terminate();
  void receiveRemoteNotification(const nlohmann::json& payload);
  void registerDeviceToken(const std::string& token);
  void failToRegisterForRemoteNotifications(const std::string& reason);
  bool openURLFromOutside(const std::string& url);

  void reset();

 private:
  friend class View;
  friend class Window;
  Application() = default;
  bool makeFirstResponder(std::shared_ptr<View> view);
  void responderResigned(View& view);
  void windowBecameKey(const std::shared_ptr<Window>& window);
  void windowShown(const std::shared_ptr<Window>& window);
  void postKeyboard(bool show);
  void placeAccessory(const std::shared_ptr<View>& holder);

  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  std::shared_ptr<Window> delegateWindow_;
  std::weak_ptr<Window> keyWindow_;
  std::vector<std::weak_ptr<Window>> windows_;
  std::weak_ptr<View> firstResponder_;
  bool keyboardVisible_ = false;
  bool switchingResponder_ = false;
  std::weak_ptr<View> accessory_;
  std::set<std::string> unavailableSchemes_;
  std::vector<std::string> openedURLs_;
  long badge_ = 0;
  bool networkActivity_ = false;
  bool statusBarHidden_ = false;
  int statusBarStyle_ = 0;
  std::string systemVersion_ = "8.0";
  std::string language_ = "zh-Hans";
};

}  // namespace platform
