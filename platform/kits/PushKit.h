#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The system's push service as the application sees it: the registrations it asks for, the
// notification kinds the person allows, and the device token the service issues. The default
// implementation only records; the token comes from the program (a command) or a test, and the
// person's answer to the permission prompt is a setting.
class PushKit {
 public:
  // Notification kinds, as a mask.
  static constexpr int kBadge = 1;
  static constexpr int kSound = 2;
  static constexpr int kAlert = 4;

  // What the service tells the application: a token issued, or why none can be.
  struct Receiver {
    std::function<void(const std::string& token)> token;
    std::function<void(const std::string& reason)> failure;
  };

  // Whether the newer registration (settings first, then the token) exists on this system.
  bool supportsUserNotificationSettings() const;
  void setSupportsUserNotificationSettings(bool supports);
  // The kinds the person allows when asked (all by default): the answer the prompt would give.
  int personAllows() const;
  void setPersonAllows(int types);

  virtual ~PushKit() = default;

  // Newer registration: the kinds the application wants (the person is asked), then the token.
  virtual void registerUserNotificationSettings(int types);
  virtual void registerForRemoteNotifications();
  // Older registration: both at once.
  virtual void registerForRemoteNotificationTypes(int types);

  // The kinds the application may show: those asked for and allowed; none before registering.
  int allowedTypes() const;
  bool notificationsAllowed() const { return allowedTypes() != 0; }

  // The service issues a token (the system's description of its bytes). It reaches the receiver on
  // the main loop once the application has asked for one, at once when it already has.
  void issueDeviceToken(const std::string& description);
  // The service cannot give a token; reported like a token, once asked.
  void refuseDeviceToken(const std::string& reason);
  std::optional<std::string> deviceToken() const;
  bool registeredForToken() const;
  void setReceiver(Receiver receiver);

  // The calls in the order made: "settings:<types>", "remote", "types:<types>".
  std::vector<std::string> calls() const;

  // The program's kit; a recording one until a real service is installed.
  static std::shared_ptr<PushKit> shared();
  static void setShared(std::shared_ptr<PushKit> kit);

 protected:
  void record(std::string call);

 private:
  void asked(int types);
  void deliverLocked();

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  int askedTypes_ = 0;
  bool registered_ = false;
  std::optional<std::string> token_;
  std::optional<std::string> refusal_;
  Receiver receiver_;
  bool supportsUserNotificationSettings_ = true;
  int personAllows_ = kBadge | kSound | kAlert;
};

}  // namespace platform
