#include "chat/MZChatServiceSupport.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "service/PLServiceReply.h"

namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

namespace {

const std::string kCountKey = "message_unread_count";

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

void ConversationPageReader::begin() {
  rows_.clear();
  read_ = 0;
  bounded_ = 0;
  failure_.reset();
}

void ConversationPageReader::row(nlohmann::json&& row) {
  const std::size_t index = read_++;
  if (failure_) return;  // the page fails with its first unreadable row
  if (auto count = bound(row)) {
    row[kCountKey] = *count;
    ++bounded_;
  }
  platform::json_detail::Failure f;
  MZUserMessageModel model{};
  // As the list field reads its elements: a null row is refused, the failure's path starts at it.
  if (row.is_null() || !MZUserMessageModel::jsonModel().readInto(row, model, f)) {
    if (row.is_null()) f.problem = "is null";
    f.path = "[" + std::to_string(index) + "]" + (f.path.empty() || f.path[0] == '[' ? "" : ".") + f.path;
    failure_ = std::move(f);
    rows_.clear();
    return;
  }
  rows_.push_back(std::move(model));
}

platform::Result<MZUserMessageList> ConversationPageReader::finish(const nlohmann::json& reply) {
  // The rest of the page first, as its fields come before the list; the list is empty there.
  auto page = PLServiceReply::model<MZUserMessageList>(PLServiceReply::at(reply, {"data"}), what_);
  if (!page) return page;
  if (failure_) {
    auto f = *failure_;
    if (f.model.empty()) {
      f.model = MZUserMessageList::jsonModel().name();
      f.key = "data_list";
    }
    f.path = "data_list" + f.path;
    return platform::Error(platform::json_detail::makeError(MZUserMessageList::jsonModel().name(), f)).addContext(what_);
  }
  if (bounded_ > 0) warnBounded(what_, bounded_);
  page->data_list = std::move(rows_);
  return page;
}

}  // namespace MZChatServiceSupport
