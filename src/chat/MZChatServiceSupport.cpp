/*
 * Reads conversation pages after pulling each row's unread count into the 32-bit range the model
 * holds. `conversationPage` does it for a page held as one tree, and `ConversationPageReader` for
 * rows that arrive singly; both go through `bound`, so they agree on which counts change.
 */
#include "chat/MZChatServiceSupport.h"

#include <algorithm>
#include <iterator>

#include "platform/foundation/Log.h"
#include "service/PLServiceReply.h"

namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

namespace {

const std::string kCountKey = "message_unread_count";

// Gives the replacement count, or nothing when the row can stay as it is: -3 gives 0, 3000000000
// gives 2147483647, and 12 gives nothing.
std::optional<std::int32_t> bound(const nlohmann::json& row) {
  if (!row.is_object()) return std::nullopt;
  auto count = row.find(kCountKey);
  return count == row.end() ? std::nullopt : MZUserMessageModel::boundedUnreadCount(*count);
}

void warnBounded(const std::string& what, std::size_t changed) {
  platform::logWarning("chat: " + what + ": " + std::to_string(changed) +
                       " unread counts out of 0 ... 2147483647 were read as the nearest bound");
}

}  // namespace

platform::Result<MZUserMessageList> conversationPage(const nlohmann::json& data, const std::string& what) {
  // The page is copied only when a row's count is out of bounds, which a sound server never sends.
  const auto rows = data.is_object() ? data.find("data_list") : data.end();
  // The order matters: `rows` may be dereferenced only once `data` is known to be an object that
  // has the key. A malformed page goes to the model unchanged, which then reports the error.
  if (!data.is_object() || rows == data.end() || !rows->is_array() ||
      std::none_of(rows->begin(), rows->end(), [&](const nlohmann::json& row) { return bound(row).has_value(); })) {
    return PLServiceReply::model<MZUserMessageList>(data, what);
  }
  nlohmann::json bounded = data;
  std::size_t changed = 0;
  for (auto& row : bounded["data_list"]) {
    if (auto count = bound(row)) {
      row[kCountKey] = *count;
      ++changed;
    }
  }
  warnBounded(what, changed);
  return PLServiceReply::model<MZUserMessageList>(bounded, what);
}

bool ConversationPageReader::prepare(nlohmann::json& row) const {
  auto count = bound(row);
  if (count) row[kCountKey] = *count;
  // Tells the caller whether the row was altered.
  return count.has_value();
}

void ConversationPageReader::prepared(std::size_t count) const { warnBounded(what(), count); }

}  // namespace MZChatServiceSupport
