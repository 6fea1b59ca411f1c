/*
 * Builds the JSON rows and events of the chat from a buyer object and its messages, without
 * changing either. The list row, the history row and the socket event share the same helpers for
 * register type and direction, so these agree between them. Optional fields get defaults, but uid,
 * nickname, fans_id and messages are read with [] on a const json and must be present where they
 * are used. Each result is a new object, which a caller may adjust, as the waiting list does with
 * "type".
 */
#include "local-platform/ChatWire.h"

#include <chrono>

namespace localplatform {

using nlohmann::json;

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A message without a "read" mark counts as unread. Two buyer messages, one of them marked read,
// and one merchant message give 1.
std::int64_t unreadCount(const json& buyer) {
  std::int64_t count = 0;
  for (const auto& m : buyer["messages"]) {
    if (m["from"] == "buyer" && !m.value("read", false)) ++count;
  }
  return count;
}

namespace {

std::string registerType(const json& buyer) { return buyer.value("register_type", "weixin"); }

// Seen from the shop: any sender other than "buyer" counts as outgoing.
std::string transmit(const json& message) { return message["from"] == "buyer" ? "in" : "out"; }

}  // namespace

// The newest message is the last in the list, not the one with the highest id or time, so messages
// must be appended in order. Without messages the row has m_id 0, time 0 and empty text.
json conversationRow(const json& buyer) {
  const auto& messages = buyer["messages"];
  const json last = messages.empty() ? json::object() : messages.back();
  return {{"m_id", last.value("m_id", 0)},
          {"fans_id", buyer["fans_id"]},
          {"uid", buyer["uid"]},
          {"buyer_id", buyer.value("buyer_id", 0)},
          {"external_id", 0},
          {"fans_type", buyer.value("fans_type", 1)},
          {"admin_id", 0},
          {"message_unread_count", unreadCount(buyer)},
          {"created_time", last.value("created_time", 0)},
          {"message_type", last.value("message_type", "text")},
          {"comment", ""},
          {"nickname", buyer["nickname"]},
          {"content", last.value("content", "")},
          {"avatar", buyer.value("avatar", "")},
          {"type", "own"},
          {"register_type", registerType(buyer)}};
}

// The manager fields are filled only for outgoing messages; for a buyer's message they are blank
// even if the message holds some.
json messageRow(const json& buyer, const json& message) {
  const bool fromBuyer = message["from"] == "buyer";
  return {{"m_id", message["m_id"]},
          {"uid", buyer["uid"]},
          {"register_type", registerType(buyer)},
          {"is_autoreply", 0},
          {"is_star", 0},
          {"created_time", message.value("created_time", 0)},
          {"nickname", buyer["nickname"]},
          {"avatar", buyer.value("avatar", "")},
          {"content", message["content"]},
          {"message_type", message.value("message_type", "text")},
          {"resource_url", message.value("resource_url", "")},
          {"manager_avatar", ""},
          {"memo", ""},
          {"transmit", transmit(message)},
          {"news_list", message.value("news_list", json::array())},
          {"manager_id", fromBuyer ? 0 : message.value("manager_id", 0)},
          {"manager_nickname", fromBuyer ? "" : message.value("manager_nickname", "")}};
}

// Made for incoming messages: manager_id and resource_url are fixed, not taken from the message.
json messageEvent(const json& buyer, const json& message, std::int64_t mpId) {
  return {{"m_id", message["m_id"]},
          {"mp_id", mpId},
          {"fans_id", buyer["fans_id"]},
          {"uid", buyer["uid"]},
          {"external_id", 0},
          {"register_type", registerType(buyer)},
          {"admin_id", 0},
          {"is_autoreply", 0},
          {"is_star", 0},
          {"created_time", message.value("created_time", 0)},
          {"info_type", "message"},
          {"nickname", buyer["nickname"]},
          {"avatar", buyer.value("avatar", "")},
          {"content", message["content"]},
          {"message_type", message.value("message_type", "text")},
          {"resource_url", ""},
          {"memo", ""},
          {"transmit", transmit(message)},
          {"manager_id", 0},
          {"type", "own"}};
}

}  // namespace localplatform
