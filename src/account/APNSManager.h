#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/Observable.h"

// Receives every push payload: while the application is in front it toasts the kinds that matter
// and raises the unread flags; a push the merchant opened is handed on through `apnsInfo` for
// routing. It also owns the one forced-logout alert. The app shell owns the screens, so it
// installs how the alert is shown; until it does, the alert is only logged. The alert's answer
// takes the application's first window back to its root screen.
class APNSManager {
 public:
  // Shows an alert with an empty title, the message and one button; `onTap` runs when it is pressed.
  using AlertPresenter =
      std::function<void(const std::string& message, const std::string& buttonTitle, std::function<void()> onTap)>;

  static APNSManager& sharedInstance();

  void setAlertPresenter(AlertPresenter presenter);
  // Closes an open share sheet before the alert comes up.
  void setShareSheetCloser(std::function<void()> closer);
  bool hasAlertPresenter() const { return static_cast<bool>(presenter_); }
  bool hasShareSheetCloser() const { return static_cast<bool>(shareSheetCloser_); }

  // The unread flags the tab bar marks. The stored copy is the app group's "UnreadNotify".
  static constexpr const char* kUnreadNotifyKey = "UnreadNotify";
  static constexpr const char* kUnreadNotification = "UnreadNotification";
  // Raised by a system notice; the notice centre and the More tab, once seen, lower it.
  bool hasSystemNotification() const { return hasSystemNotification_; }
  void systemNoticesSeen() { hasSystemNotification_ = false; }
  bool hasOrderNotification() const { return hasOrderNotification_; }
  bool hasFansNotification() const { return hasFansNotification_; }
  bool hasMessageNotification() const { return hasMessageNotification_; }
  // The customers tab was opened: its new messages and new fans are seen.
  void messagesAndFansSeen() {
    hasMessageNotification_ = false;
    hasFansNotification_ = false;
  }
  // Sets the flag, then writes the stored copy (only a copy that differs is written).
  void setHasMessageNotification(bool hasMessage);
  void saveNorifyToDefaults() const;
  // Posts "UnreadNotification" with the manager as its sender.
  void notifyUnreadChanges();
  // In the userInfo of "UnreadNotification": true when only the chat's unread totals changed. They
  // mark the customers tab alone, so nothing the server marks the other tabs with has changed.
  static constexpr const char* kChatOnlyKey = "chatOnly";
  // Posts "UnreadNotification" for a change of the chat's unread totals (kChatOnlyKey).
  void notifyChatUnreadChanges();

  // The payload waiting to be routed: an empty object at first, null once taken.
  const nlohmann::json& apnsInfo() const { return apnsInfo_.value(); }
  void setApnsInfo(nlohmann::json payload) { apnsInfo_.set(std::move(payload)); }
  // The forced-logout alert is up; a second one waits for its answer.
  bool logoutAlertShown() const { return logoutAlertShown_; }
  // A web notice arrived while the application was active: its page opens only if the merchant
  // asks, once. Taking it answers whether one did and forgets it.
  bool webNoticeWhileActive() const { return webNoticeWhileActive_; }
  bool takeWebNoticeWhileActive() { return std::exchange(webNoticeWhileActive_, false); }

  // Every new `apnsInfo`, the current one first on subscription.
  platform::Observable<nlohmann::json>& receiveAPNSSignal() { return apnsInfo_; }
  // Forgets the payload without telling the subscribers, so nothing routes a null.
  void clear() { apnsInfo_.setSilently(nullptr); }
  void disposeApns();
  void setApnsDisposable(std::function<void()> dispose) { apnsDisposable_ = std::move(dispose); }
  bool hasApnsDisposable() const { return static_cast<bool>(apnsDisposable_); }
  static std::string getContentFromAPNS(const nlohmann::json& payload);

  // A push that arrived while the application was active.
  void handleUserInfoForActive(const nlohmann::json& payload);
  // A push opened from outside the application, or the one that launched it.
  void handleUserInfoForInactive(const nlohmann::json& payload);
  // Raises the flag of an older notice's sub-type, then posts and writes the stored copy.
  void handlePNNotice(const std::string& subType);

  void handlePNNoticeForLogoutWithMessage(const std::string& message);
  // The account was signed in on another device.
  void handlePNNoticeForLogout();

  static void reset();
  // A payload value read as a 32-bit integer (number or numeric text); missing or other is 0.
  static std::int32_t int32At(const nlohmann::json& object, const char* key);

 private:
  void alertButtonTapped();
  void raise(bool& flag, bool save);

  platform::Observable<nlohmann::json> apnsInfo_{nlohmann::json::object()};
  bool hasSystemNotification_ = false;
  bool hasOrderNotification_ = false;
  bool hasFansNotification_ = false;
  bool hasMessageNotification_ = false;
  bool logoutAlertShown_ = false;
  bool webNoticeWhileActive_ = false;

  AlertPresenter presenter_;
  std::function<void()> shareSheetCloser_;
  std::function<void()> apnsDisposable_;
};
