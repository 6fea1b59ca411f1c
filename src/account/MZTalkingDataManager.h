#pragma once

#include <optional>
#include <string>

// The application's analytics events, sent through the analytics kit.
class MZTalkingDataManager {
 public:
  static constexpr const char* kChannel = "appstore";
  static void initTalkingData();
  static void sendApnsEvent(const std::string& type, const std::optional<std::string>& message, bool inBackground);
  static void sendEvent(const std::string& name);
  static void sendEvent(const std::string& name, const std::optional<std::string>& message);
};
