#pragma once

#include <optional>
#include <string>

// The one way named usage events reach the analytics kit.
class MZTalkingDataManager {
 public:
  static constexpr const char* kAppId = "7AC04B1E62D83F0A5E17C9B24D6E0F38";
  static constexpr const char* kChannel = "appstore";
  static constexpr const char* kOrderEvent = "order_process_success";
  static constexpr const char* kPushEvent = "receive_push_message";
  static void initTalkingData();
  static void sendApnsEvent(const std::string& type, const std::optional<std::string>& message, bool inBackground);
  static void sendEvent(const std::string& name);
  static void sendEvent(const std::string& name, const std::optional<std::string>& message);
  // "order_process_success" with the trade action as "type" ("change_price", "send_goods", "close", "memo").
  static void sendOrderEventType(const std::string& type);
};
