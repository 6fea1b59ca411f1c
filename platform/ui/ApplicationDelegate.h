#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// Where the application stands: in front and receiving events, in front but not receiving
// (a push banner tapped, a call), or behind other applications.
enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// What the application object tells its delegate, on the main thread, as the system drives it.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // `options` may hold "remoteNotification", the payload of a push that launched the application.
  virtual bool didFinishLaunching(const nlohmann::json& /*options*/) { return true; }
  virtual void willResignActive() {}
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}
  virtual void didBecomeActive() {}
  virtual void willTerminate() {}
  virtual void didRegisterForRemoteNotifications(const std::string& /*deviceToken*/) {}
  virtual void didFailToRegisterForRemoteNotifications(const std::string& /*reason*/) {}
  virtual void didReceiveRemoteNotification(const nlohmann::json& /*payload*/) {}
  // Another application opened one of this application's URLs; answers whether it was taken.
  virtual bool handleOpenURL(const std::string& /*url*/) { return false; }
};

}  // namespace platform
