#include "chat/MZChatServiceSupport.h"

#include <algorithm>
#include <iterator>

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
  rows_ = Rows();
  listed_ = 0;
}

void ConversationPageReader::row(nlohmann::json&& row) { rows_.element(std::move(row)); }

std::unique_ptr<platform::JsonListRun> ConversationPageReader::run(std::size_t first, std::size_t count) {
  auto rows = std::make_unique<Rows>(first);
  rows->models.reserve(count);
  listed_ = std::max(listed_, first + count);
  return rows;
}

void ConversationPageReader::join(std::unique_ptr<platform::JsonListRun> run) {
  auto& more = static_cast<Rows&>(*run);
  rows_.next = more.next;
  if (rows_.failure) return;  // an earlier row failed the page
  if (more.failure) {
    rows_.failure = std::move(more.failure);
    rows_.models.clear();
    return;
  }
  rows_.bounded += more.bounded;
  // Put together here, on the parsing thread, rather than in `finish` on the main loop.
  rows_.models.reserve(listed_);
  rows_.models.insert(rows_.models.end(), std::make_move_iterator(more.models.begin()),
                      std::make_move_iterator(more.models.end()));
}

void ConversationPageReader::Rows::element(nlohmann::json&& row) {
  const std::size_t index = next++;
  if (failure) return;  // the page fails with its first unreadable row
  if (auto count = bound(row)) {
    row[kCountKey] = *count;
    ++bounded;
  }
  platform::json_detail::Failure f;
  // Read where it is kept, a failure dropping every row anyway.
  MZUserMessageModel& model = models.emplace_back();
  // As the list field reads its elements: a null row is refused, the failure's path starts at it.
  if (row.is_null() || !MZUserMessageModel::jsonModel().readInto(row, model, f)) {
    if (row.is_null()) f.problem = "is null";
    f.path = "[" + std::to_string(index) + "]" + (f.path.empty() || f.path[0] == '[' ? "" : ".") + f.path;
    failure = std::move(f);
    models.clear();
  }
}

platform::Result<MZUserMessageList> ConversationPageReader::finish(const nlohmann::json& reply) {
  // The rest of the page first, as its fields come before the list; the list is empty there.
  auto page = PLServiceReply::model<MZUserMessageList>(PLServiceReply::at(reply, {"data"}), what_);
  if (!page) return page;
  if (rows_.failure) {
    auto f = *rows_.failure;
    if (f.model.empty()) {
      f.model = MZUserMessageList::jsonModel().name();
      f.key = "data_list";
    }
    f.path = "data_list" + f.path;
    return platform::Error(platform::json_detail::makeError(MZUserMessageList::jsonModel().name(), f)).addContext(what_);
  }
  if (rows_.bounded > 0) warnBounded(what_, rows_.bounded);
  page->data_list = std::move(rows_.models);
  return page;
}

}  // namespace MZChatServiceSupport
