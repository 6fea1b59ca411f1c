#pragma once

#include <cstdint>
#include <optional>
#include <typeinfo>
#include <string>

#include <nlohmann/json.hpp>

// The statistics library's front door: turns event names and their details into event records
// for the recorder. Class operations only; the one setting it keeps is the verification threshold.
class PLHarrowenStatistics {
 public:
  static constexpr const char* kFirstLaunchKey = "HarrowenStatistics.FirstLaunchEvent";
  static constexpr const char* kDeviceInfoKey = "HarrowenStatistics.DeviceInfo";
  static constexpr const char* kFirstLaunchValue = "tracked";
  static constexpr std::int64_t kDefaultVerificationThreshold = 2000;
  static constexpr std::int64_t kMinimumVerificationThreshold = 500;
  static constexpr std::int64_t kMinimumEventSendThreshold = 5;

  static void setCrashReportEnabled(bool enabled);
  static void setUserId(const std::optional<std::string>& userId);
  static void setEventSendThreshold(std::int64_t threshold);
  static void setVerificationThreshold(std::int64_t threshold);
  static double verificationThreshold();
  static void startSendingVerificationRequests();
  static void stopSendingVerificationRequests();
  static void setHostUrl(const std::string& url);

  // Null for an empty name; `details` only when the dictionary has entries.
  static nlohmann::json eventByName(const std::string& name, const nlohmann::json& details = nullptr);
  static void trackEvent(const std::string& name, const nlohmann::json& details = nullptr, bool sendImmediately = false);
  static void trackPageBegin(const std::string& page);
  static void trackPageEnd(const std::string& page);
  // The page name the page operations expect: the object's class name.
  template <class T>
  static std::optional<std::string> uiName(const T* object) {
    if (!object) return std::nullopt;
    return className(typeid(*object));
  }
  static std::string className(const std::type_info& type);
  static void trackChannelRegisterEvent(const std::string& channelId);
  static void trackUserRegisterEvent(const nlohmann::json& details);
  static bool trackAppFirstLaunchEvent(const std::optional<std::string>& key);
  static bool trackAppFirstLaunchEvent() { return trackAppFirstLaunchEvent(std::string(kFirstLaunchKey)); }
  static void trackAppLaunchEventWithIDFA(const std::optional<std::string>& idfa);
  static void trackAppLaunchEvent() { trackAppLaunchEventWithIDFA(std::nullopt); }
  static void registerDeviceInfo();
  static nlohmann::json deviceInfoEvent();
  static bool deviceInfoChanged();
  // Compact JSON text; nothing when the value cannot be written.
  static std::optional<std::string> JSONFromObject(const nlohmann::json& object);
  static void sendAllEvents();
  static void sendVerificationRequrest();
  static std::string getDeviceId();
};
