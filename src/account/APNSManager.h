#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

// The push manager as far as the session needs it: the one logout alert and what its button does.
// The app shell owns the screens, so it installs how the alert is shown and how the root screen
// is reached; until it does, the alert is only logged and no root screen exists.
class APNSManager {
 public:
  // Shows an alert with an empty title, the message and one button; `onTap` runs when it is pressed.
  using AlertPresenter =
      std::function<void(const std::string& message, const std::string& buttonTitle, std::function<void()> onTap)>;
  struct RootScreen {
    // Whether the application's first window has a root screen.
    std::function<bool()> exists;
    // Lets the root screen dismiss everything it presents, animated.
    std::function<void()> dismissPresented;
  };

  static APNSManager& sharedInstance();

  void setAlertPresenter(AlertPresenter presenter);
  void setRootScreen(RootScreen root);
  // Closes an open share sheet before the alert comes up.
  void setShareSheetCloser(std::function<void()> closer);
  // Takes the chat dispatcher offline and closes the chat socket when the alert's answer ends the
  // session: the chat library installs it, since this library is built before it.
  void setChatCloser(std::function<void()> closer);
  bool hasAlertPresenter() const { return static_cast<bool>(presenter_); }
  bool hasRootScreen() const { return root_.exists && root_.dismissPresented; }

  // The unread flags the tab bar marks. The stored copy is the app group's "UnreadNotify".
  static constexpr const char* kUnreadNotifyKey = "UnreadNotify";
  static constexpr const char* kUnreadNotification = "UnreadNotification";
  bool hasSystemNotification = false;
  bool hasOrderNotification = false;
  bool hasFansNotification = false;
  bool hasMessageNotification = false;
  // Sets the flag, then writes the stored copy.
  void setHasMessageNotification(bool hasMessage);
  void saveNorifyToDefaults() const;
  // Posts "UnreadNotification" with the manager as its sender.
  void notifyUnreadChanges();

  // The pending push information.
  nlohmann::json apnsInfo;
  bool isAlertShow = false;

  void clear() { apnsInfo = nullptr; }
  void disposeApns();
  void setApnsDisposable(std::function<void()> dispose) { apnsDisposable_ = std::move(dispose); }
  static std::string getContentFromAPNS(const nlohmann::json& payload);

  void handlePNNoticeForLogoutWithMessage(const std::string& message);
  // The account was signed in on another device.
  void handlePNNoticeForLogout();

  static void reset();

 private:
  void alertButtonTapped();

  AlertPresenter presenter_;
  RootScreen root_;
  std::function<void()> shareSheetCloser_;
  std::function<void()> chatCloser_;
  std::function<void()> apnsDisposable_;
};
