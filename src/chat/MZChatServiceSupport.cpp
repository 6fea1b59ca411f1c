#include "chat/MZChatServiceSupport.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "service/PLServiceReply.h"

namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

platform::Result<MZUserMessageList> conversationPage(const nlohmann::json& data, const std::string& what) {
  static const std::string kKey = "message_unread_count";
  auto bound = [](const nlohmann::json& row) -> std::optional<std::int32_t> {
    if (!row.is_object()) return std::nullopt;
    auto count = row.find(kKey);
    return count == row.end() ? std::nullopt : MZUserMessageModel::boundedUnreadCount(*count);
  };
  // The page is copied only when a row's count is out of bounds, which a sound server never sends.
  const auto rows = data.is_object() ? data.find("data_list") : data.end();
  if (!data.is_object() || rows == data.end() || !rows->is_array() ||
      std::none_of(rows->begin(), rows->end(), [&](const nlohmann::json& row) { return bound(row).has_value(); })) {
    return PLServiceReply::model<MZUserMessageList>(data, what);
  }
  nlohmann::json bounded = data;
  std::size_t changed = 0;
  for (auto& row : bounded["data_list"]) {
    if (auto count = bound(row)) {
      row[kKey] = *count;
      ++changed;
    }
  }
  platform::logWarning("chat: " + what + ": " + std::to_string(changed) +
                       " unread counts out of 0 ... 2147483647 were read as the nearest bound");
  return PLServiceReply::model<MZUserMessageList>(bounded, what);
}

}  // namespace MZChatServiceSupport
