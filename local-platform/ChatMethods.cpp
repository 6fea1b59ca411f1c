// The chat back end's calls: conversations, their messages, sending and marking read.
#include "local-platform/GatewayMethods.h"

#include "local-platform/ReadJson.h"
#include "local-platform/ChatWire.h"

namespace localplatform {

namespace {

using nlohmann::json;

json conversations(GatewayCall& call) {
  const auto offset = std::max<std::int64_t>(0, call.number("offset").value_or(0));
  const auto limit = std::max<std::int64_t>(0, call.number("limit").value_or(20));
  json list = json::array();
  std::int64_t unread = 0, unreadConversations = 0;
  const auto& buyers = call.data.chat["buyers"];
  for (std::size_t i = 0; i < buyers.size(); ++i) {
    const auto count = unreadCount(buyers[i]);
    unread += count;
    if (count > 0) ++unreadConversations;
    if (static_cast<std::int64_t>(i) >= offset && static_cast<std::int64_t>(list.size()) < limit) {
      list.push_back(conversationRow(buyers[i]));
    }
  }
  return chatData({{"unread_count", unreadConversations}, {"message_unread_count", unread}, {"data_list", list}});
}

json dialogues(GatewayCall& call) {
  json* buyer = call.data.buyer(call.param("uid"));
  if (!buyer) return chatError(20001, "没有这个客户");
  const auto limit = std::max<std::int64_t>(1, call.number("limit").value_or(20));
  const auto before = call.number("m_id").value_or(0);
  const bool newer = call.param("is_new") == "1";
  json page = json::array();
  const auto& messages = (*buyer)["messages"];
  // Newest first, as a page of history is read.
  for (auto it = messages.rbegin(); it != messages.rend() && static_cast<std::int64_t>(page.size()) < limit; ++it) {
    const auto id = (*it)["m_id"].get<std::int64_t>();
    if (before > 0 && (newer ? id <= before : id >= before)) continue;
    page.push_back(messageRow(*buyer, *it));
  }
  return chatData({{"marked_count", 0}, {"data_list", page}});
}

json send(GatewayCall& call) {
  auto posted = readJson(call.param("data"));
  if (!posted.is_object() || !posted.contains("uid") || !posted["uid"].is_string()) {
    return chatError(20002, "data is not a message");
  }
  json* buyer = call.data.buyer(posted["uid"]);
  if (!buyer) return chatError(20001, "没有这个客户");
  const auto id = call.data.newestMessageId() + 1;
  (*buyer)["messages"].push_back({{"m_id", id},
                                  {"from", "merchant"},
                                  {"content", posted.value("content", "")},
                                  {"message_type", posted.value("message_type", "text")},
                                  {"resource_url", posted.value("resource_url", "")},
                                  {"created_time", nowSeconds()}});
  return chatData({{"m_id", id}});
}

json markRead(GatewayCall& call) {
  json* buyer = call.data.buyer(call.param("uid"));
  if (!buyer) return chatError(20001, "没有这个客户");
  for (auto& m : (*buyer)["messages"]) m["read"] = true;
  return chatData(json::object());
}

}  // namespace

void addChatMethods(ChatMethods& methods) {
  methods["chat/fans/list"] = conversations;
  methods["chat/dialogues"] = dialogues;
  methods["send/message"] = send;
  methods["read/message"] = markRead;
}

}  // namespace localplatform
