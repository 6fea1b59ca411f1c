// The chat back end's calls: conversations, their messages, sending and marking read.
#include "local-platform/GatewayMethods.h"

#include "local-platform/ChatInvite.h"
#include "local-platform/ChatLines.h"
#include "local-platform/DataReaders.h"
#include "local-platform/ReadJson.h"
#include "local-platform/ChatWire.h"
#include "local-platform/SendContentMethods.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace localplatform {

namespace {

using nlohmann::json;

// A conversation row with what the sample adds: the merchant's remark, the new-customer mark and
// a seller's shop id.
json inboxRow(const json& buyer) {
  // `is_new` is copied when the record has it; otherwise the row stays as `conversationRow` made
  // it.
  json row = conversationRow(buyer);
  row["comment"] = buyer.value("comment", "");
  row["external_id"] = buyer.value("external_id", 0);
  if (buyer.contains("is_new")) row["is_new"] = buyer["is_new"];
  return row;
}

// A customer record as the chat back end's customer lists give it.
json customerRecord(const json& fan) {
  // The defaults stand in for missing keys. A key that is present with an incompatible type, such
  // as a null `comment`, makes `value` throw instead.
  return {{"fans_id", fan.value("fans_id", 0)},
          {"uid", fan.value("uid", "")},
          {"buyer_id", fan.value("buyer_id", 0)},
          {"external_id", fan.value("external_id", 0)},
          {"fans_type", fan.value("fans_type", 0)},
          {"admin_id", fan.value("admin_id", 0)},
          {"comment", fan.value("comment", "")},
          {"nickname", fan.value("nickname", "")},
          {"avatar", fan.value("avatar", "")},
          {"type", fan.value("type", "own")},
          {"follow_time", fan.value("follow_time", 0)},
          {"register_type", fan.value("register_type", "weixin")}};
}

// Gives a pointer into the sample itself, or null for an unknown uid; it holds as long as the fans
// list is not changed. The list is read through a const reference, where `operator[]` requires the
// key to exist, so the sample must have "fans".
const json* fanWithUid(const SampleData& data, const std::string& uid) {
  for (const auto& fan : data.chat["fans"]) {
    if (fan.value("uid", "") == uid) return &fan;
  }
  return nullptr;
}

// Compares bytes, so upper and lower case differ, and an empty `part` is found in every text.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

json conversations(GatewayCall& call) {
  const auto offset = std::max<std::int64_t>(0, call.number("offset").value_or(0));
  const auto limit = std::max<std::int64_t>(0, call.number("limit").value_or(20));
  json list = json::array();
  std::int64_t unread = 0, unreadConversations = 0;
  const auto& buyers = call.data.chat["buyers"];
  // The loop runs on past the page because both unread totals cover the whole inbox. With 45
  // buyers, offset 20 and limit 20, the rows are those at index 20 to 39 while the counts take in
  // all 45. A limit of 0 gives the counts with no rows.
  for (std::size_t i = 0; i < buyers.size(); ++i) {
    const auto count = unreadCount(buyers[i]);
    unread += count;
    if (count > 0) ++unreadConversations;
    if (static_cast<std::int64_t>(i) >= offset && static_cast<std::int64_t>(list.size()) < limit) {
      list.push_back(inboxRow(buyers[i]));
    }
  }
  // `unread_count` is the number of conversations with something unread, `message_unread_count`
  // the number of unread messages: two buyers with 3 and 1 give 2 and 4.
  return chatData({{"unread_count", unreadConversations}, {"message_unread_count", unread}, {"data_list", list}});
}

json dialogues(GatewayCall& call) {
  json* buyer = call.data.buyer(call.param("uid"));
  if (!buyer) return chatError(20001, "没有这个客户");
  const auto limit = std::max<std::int64_t>(1, call.number("limit").value_or(20));
  // Zero, given or by default, means no bound, so the page starts at the newest message.
  const auto before = call.number("m_id").value_or(0);
  const bool newer = call.param("is_new") == "1";
  json page = json::array();
  const auto& messages = (*buyer)["messages"];
  // Newest first, as a page of history is read.
  for (auto it = messages.rbegin(); it != messages.rend() && static_cast<std::int64_t>(page.size()) < limit; ++it) {
    const auto id = (*it)["m_id"].get<std::int64_t>();
    // The bound itself is left out in both directions, so a client can pass the last id it holds
    // without getting that message twice. With ids 1 to 10, `m_id` 5 and limit 3, the older page
    // is 4, 3, 2; with `is_new` the walk still starts at the newest and gives 10, 9, 8.
    if (before > 0 && (newer ? id <= before : id >= before)) continue;
    auto row = messageRow(*buyer, *it);
    // The sample's pictures and recordings are named by path on the static-file host.
    if (row["resource_url"].is_string()) row["resource_url"] = absolute(call.staticBase, row["resource_url"].get<std::string>());
    // `row` is a copy, so the stored message keeps its bare paths and later calls, or a different
    // static host, start from those again.
    for (auto& article : row["news_list"]) {
      // `find` by key needs an object; for any other article the end iterator stands for "no
      // cover" and the next test skips it.
      auto cover = article.is_object() ? article.find("cover") : article.end();
      if (cover != article.end() && cover->is_string()) *cover = absolute(call.staticBase, cover->get<std::string>());
    }
    page.push_back(std::move(row));
  }
  return chatData({{"marked_count", 0}, {"data_list", page}});
}

// A picture or recording names what the client uploaded: its attachment id (the upload host's
// number, in `content`) or its address (`resource_url`). Answers the address, or nothing when the
// attachment is not one the upload host keeps.
std::optional<std::string> attachmentAddress(const GatewayCall& call, const json& posted) {
  const auto kept = [&](const std::string& path) { return call.data.files.count(path) > 0; };
  const std::string url = posted.contains("resource_url") && posted["resource_url"].is_string() ? posted["resource_url"].get<std::string>() : "";
  // The slash after the base makes sure the base ends where a path begins. Cutting off the base
  // alone leaves that slash in place, so the rest has the form of the keys in `files`, such as
  // "/uploads/12".
  if (!url.empty() && url.rfind(call.staticBase + "/", 0) == 0 && kept(url.substr(call.staticBase.size()))) return url;
  const auto& content = posted.contains("content") ? posted["content"] : json();
  std::string id = content.is_string() ? content.get<std::string>() : content.is_number_integer() ? content.dump() : "";
  // The id may come as the text "12" or the number 12, which dumps to the same digits. Requiring
  // digits throughout turns away a negative number and keeps the id a single name directly under
  // "/uploads/".
  if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::string path = "/uploads/" + id;
  if (!kept(path)) return std::nullopt;
  return call.staticBase + path;
}

// Checks come first and the store last: each refusal returns before the message is appended, so a
// failed send leaves the conversation as it was as far as this method writes to it.
json send(GatewayCall& call) {
  auto posted = readJson(call.param("data"));
  if (!posted.is_object() || !posted.contains("uid") || !posted["uid"].is_string()) {
    return chatError(20002, "data is not a message");
  }
  // Null counts as not given. `content` may also be an integer because a picture or recording can
  // name its attachment by number; the other keys have to be text.
  for (const char* key : {"content", "response_type", "message_type", "resource_url"}) {
    if (posted.contains(key) && !posted[key].is_null() && !posted[key].is_string() && !(std::string(key) == "content" && posted[key].is_number_integer())) {
      return chatError(20002, std::string(key) + " is not text");
    }
  }
  json* buyer = call.data.buyer(posted["uid"]);
  if (!buyer) return chatError(20001, "没有这个客户");
  // Content shared from elsewhere is settled before the kind is chosen, since it skips the
  // attachment lookup below and brings its own fields. A refusal that is not null is already a
  // finished answer.
  const auto shared = sharedContent(call, posted, *buyer);
  if (!shared.refusal.is_null()) return shared.refusal;
  // The client names the kind in `response_type`; older senders in `message_type`.
  std::string type = posted.value("message_type", json()).is_string() ? posted["message_type"].get<std::string>() : "";
  // When both keys are given, a `message_type` that is not empty wins; `response_type` is read
  // after it, and "text" is the last resort.
  if (type.empty() && posted.value("response_type", json()).is_string()) type = posted["response_type"].get<std::string>();
  if (type.empty()) type = "text";
  std::string content = posted.contains("content") && posted["content"].is_string() ? posted["content"].get<std::string>() : "";
  std::string resource = posted.contains("resource_url") && posted["resource_url"].is_string() ? posted["resource_url"].get<std::string>() : "";
  // The stored picture or recording carries the resolved address alone. Its `content` held the
  // attachment id, which would otherwise show up as the message's text, so it is emptied: content
  // "12" becomes the address of "/uploads/12" and an empty text.
  if (!shared.shared && (type == "image" || type == "voice")) {
    auto address = attachmentAddress(call, posted);
    if (!address) return chatError(20003, "附件不存在");
    resource = *address;
    content = "";
  }
  // The id is taken before the message is stored and handed back at the end, so the client can tie
  // its sent message to the row that `dialogues` later gives.
  const auto id = call.data.newestMessageId() + 1;
  json message = {{"m_id", id},
                  {"from", "merchant"},
                  {"content", content},
                  {"message_type", type},
                  {"resource_url", resource},
                  {"created_time", nowSeconds()}};
  // `update` overwrites keys of the same name, so the shared fields win over the content, kind and
  // resource set just above.
  if (shared.shared) message.update(shared.fields);
  (*buyer)["messages"].push_back(std::move(message));
  return chatData({{"m_id", id}});
}

json markRead(GatewayCall& call) {
  json* buyer = call.data.buyer(call.param("uid"));
  if (!buyer) return chatError(20001, "没有这个客户");
  // Messages sent by the merchant are marked as well as the customer's, and the mark is added
  // where a message had none.
  for (auto& m : (*buyer)["messages"]) m["read"] = true;
  return chatData(json::object());
}

// A sample without the "desktop_client" key answers false.
json loggingStatus(GatewayCall& call) { return chatData(call.data.chat.value("desktop_client", false)); }

// Releasing a customer ends its conversation in this admin's inbox.
json release(GatewayCall& call) {
  const auto uid = call.param("uid");
  // `fans_type` and `m_id` have to be present, although the conversation is found by its uid
  // alone.
  if (uid.empty() || call.param("fans_type").empty() || call.param("m_id").empty()) return chatError(10001, "参数错误");
  auto& buyers = call.data.chat["buyers"];
  for (auto it = buyers.begin(); it != buyers.end(); ++it) {
    if ((*it)["uid"] == uid) {
      // Erasing makes the iterator invalid, so the method returns at once and does not go on
      // looping. The customer's entry in "fans" is left alone, so `search` can still find it.
      buyers.erase(it);
      return chatData(json::object());
    }
  }
  return chatError(20001, "没有这个客户");
}

json search(GatewayCall& call) {
  const auto q = call.param("q");
  const auto type = call.param("fans_type");
  const auto offset = std::max<std::int64_t>(0, call.number("offset").value_or(0));
  const auto limit = std::max<std::int64_t>(0, call.number("limit").value_or(20));
  // The five lists exist from the start, so a source without a match is still answered with an
  // empty list.
  json lists = {{"weixin_fans", json::array()}, {"pelora_fans", json::array()}, {"fenxiao_fans", json::array()},
                {"team_fans", json::array()},   {"own_fans", json::array()}};
  // Counts the matches met so far per source, which makes offset and limit apply to each list
  // separately.
  std::map<std::string, std::int64_t> skipped;
  for (const auto& fan : call.data.chat["fans"]) {
    const auto source = fan.value("register_type", "weixin");
    if (!type.empty() && source != type) continue;
    // An empty `q` lets everybody through; otherwise a hit in either the nickname or the remark is
    // enough.
    if (!q.empty() && !contains(fan.value("nickname", ""), q) && !contains(fan.value("comment", ""), q)) continue;
    auto& list = lists[source + "_fans"];
    // The count goes up for each match, listed or not. With offset 2 and limit 2, the first two
    // matches of a source are skipped, the third and fourth are listed and a fifth is dropped
    // because its list is full.
    if (skipped[source]++ < offset || static_cast<std::int64_t>(list.size()) >= limit) continue;
    list.push_back(customerRecord(fan));
  }
  return {{"code", 0}, {"msg", ""}, {"data", lists}};
}

json served(GatewayCall& call) {
  json list = json::array();
  for (const auto& uid : call.data.chat["served"]) {
    // A uid that is not text or has no record in "fans" is left out, so the answer can be shorter
    // than the served list.
    if (const json* fan = uid.is_string() ? fanWithUid(call.data, uid.get<std::string>()) : nullptr) list.push_back(customerRecord(*fan));
  }
  return chatData(list);
}

// The admin's preferences as the customer-service settings switch them: auto-replies shown (item
// 2, on as on a fresh installation), customer actions shown (3), the waiting customers' notice (10);
// each change is kept for the run. The reception state is item 4.
const std::vector<std::tuple<int, const char*, const char*, const char*>>& preferenceItems() {
  static const std::vector<std::tuple<int, const char*, const char*, const char*>> items = {
      {2, "auto_reply", "显示自动回复消息", "1"}, {3, "showall", "显示客户操作记录", "0"}, {10, "reception", "未接待消息通知", "0"}};
  return items;
}

json preferences(GatewayCall& call) {
  const auto& kept = at(call.data.chat, "preferences");
  json list = json::array();
  // A value kept by `updatePreference` takes the place of the initial one. An empty text means
  // nothing was kept, which works because `updatePreference` refuses empty content.
  for (const auto& [item, name, title, initial] : preferenceItems()) {
    const auto value = textAt(kept, std::to_string(item).c_str());
    // `id` is just the row's running number, taken before the row is added; the item number is in
    // `p_id`. The rows come out as ids 1 to 4 with `p_id` 2, 3, 10 and 4.
    list.push_back(json{{"id", list.size() + 1}, {"p_id", item}, {"admin_id", 1}, {"name", name}, {"title", title},
                        {"content", value.empty() ? std::string(initial) : value}});
  }
  // The reception state lives under its own key as a number, not among the kept texts, and counts
  // as 1 until it is set.
  const auto state = call.data.chat.value("reception_state", 1);
  list.push_back(json{{"id", list.size() + 1}, {"p_id", 4}, {"admin_id", 1}, {"name", "online"}, {"title", "上班接客"},
                      {"content", std::to_string(state)}});
  return chatData(list);
}

json updatePreference(GatewayCall& call) {
  const auto item = call.number("p_id");
  const auto content = call.param("content");
  if (!item || *item == 0 || content.empty()) return chatError(10001, "参数错误");
  // The reception state is read again as a number and held to 0, 1 or 2 before it is stored,
  // because `preferences` expects an integer there. Other items are kept as the text given, under
  // the item number written as text.
  if (*item == 4) {
    const auto state = call.number("content");
    if (!state || *state < 0 || *state > 2) return chatError(10001, "接待状态只能是 0、1 或 2");
    call.data.chat["reception_state"] = *state;
  } else {
    call.data.chat["preferences"][std::to_string(*item)] = content;
  }
  return chatData(json::array());
}

// The platform's profile of a customer of the sample: by buyer id, else by fan id; the fans first,
// then the customers in conversation and those waiting.
json summary(GatewayCall& call) {
  const auto buyer = call.number("buyer_id").value_or(0);
  const auto fansId = call.number("fans_id").value_or(0);
  // Pointers avoid copying the records, and they stay good because nothing below changes the
  // lists. Their order decides which record answers when a customer appears in more than one list.
  std::vector<const json*> customers;
  for (const char* list : {"fans", "buyers", "waiting"}) {
    // A key the sample lacks reads as null here and is skipped by the next test.
    const auto& records = call.data.chat[list];
    if (!records.is_array()) continue;
    for (const auto& record : records) customers.push_back(&record);
  }
  for (const auto* customer : customers) {
    const auto& fan = *customer;
    // A buyer id that is not zero settles the search alone: with `buyer_id` 7 and `fans_id` 3, a
    // record of fan 3 with another buyer id does not match. When both are zero nothing matches,
    // which keeps records without ids, read as 0, from answering.
    const bool match = buyer != 0 ? fan.value("buyer_id", 0) == buyer : (fansId != 0 && fan.value("fans_id", 0) == fansId);
    if (!match) continue;
    return gatewayResponse({{"coupon_num", 0},
                            {"fans_info",
                             {{"fans_id", fan.value("fans_id", 0)},
                              {"fans_type", fan.value("fans_type", 0)},
                              {"buyer_id", fan.value("buyer_id", 0)},
                              {"is_follow", fan.value("register_type", "") == "weixin" ? 1 : 0},
                              {"name", fan.value("nickname", "")},
                              {"telephone", ""},
                              {"avatar", fan.value("avatar", "")},
                              {"gender", 0},
                              {"trade_total", 0},
                              {"trade_count", 0},
                              {"total_amount", "0.00"},
                              {"remark", fan.value("comment", "")},
                              {"country", "中国"},
                              {"province", "浙江"},
                              {"city", "杭州"},
                              {"points", 0},
                              {"follow_date", ""},
                              {"last_talk_date", ""}}},
                            {"fans_tags", json::array()}});
  }
  return gatewayError(kNoSuchRecord, "没有这个客户");
}

// The shop's quick replies: a list with deleted ones kept as marks, so a device that asks for the
// changes after a time also hears of deletions. "quick_reply" lists (GET) and adds (POST);
// "quick_reply/<id>" changes (PUT) and deletes (DELETE).
json& quickReplies(SampleData& data) {
  // Anything but an array is replaced with an empty one, so callers can loop and append without a
  // test. The reference is to the sample's own list, and changes made through it last.
  auto& list = data.chat["quick_replies"];
  if (!list.is_array()) list = json::array();
  return list;
}

// Each change takes a later time than any before it, also within one second.
std::int64_t nextChangeTime(SampleData& data) {
  std::int64_t latest = 0;
  for (const auto& r : quickReplies(data)) latest = std::max(latest, r.value("updated_time", std::int64_t{0}));
  // `quickReplyList` sends changes strictly later than the client's mark, so a second change
  // carrying the same time would be missed. With the latest change at 1000 and the clock also at
  // 1000 the result is 1001; with the clock at 1500 it is 1500.
  return std::max(nowSeconds(), latest + 1);
}

json quickReplyList(GatewayCall& call) {
  const auto& list = quickReplies(call.data);
  json out = json::array();
  // The presence of the parameter, not its value, chooses between the whole list and the changes;
  // a mark that is not a number is an error and does not fall back to the whole list.
  if (!call.has("updated_time")) {
    // The whole list comes newest first, the order the client shows and keeps it in.
    for (const auto& r : list) {
      if (!r.value("is_delete", false)) out.push_back(r);
    }
    // Replies created at the same time keep their stored order.
    std::stable_sort(out.begin(), out.end(), [](const json& a, const json& b) {
      return a.value("created_time", std::int64_t{0}) > b.value("created_time", std::int64_t{0});
    });
    return chatData(out);
  }
  const auto mark = call.number("updated_time");
  if (!mark) return chatError(10001, "updated_time 不是数字");
  for (const auto& r : list) {
    // Deleted replies are not filtered out here, since their mark is how the client learns of the
    // deletion. For a mark of 1000, a change at 1000 is left out and one at 1001 is sent.
    if (r.value("updated_time", std::int64_t{0}) > *mark) out.push_back(r);
  }
  return chatData(out);
}

json quickReplyAdd(GatewayCall& call) {
  const auto content = call.param("content");
  if (content.empty()) return chatError(10001, "参数错误");
  auto& list = quickReplies(call.data);
  std::int64_t id = 0;
  // Deleted replies stay in the list and count here, so an id is not given out twice: if 5 was the
  // highest and is deleted, the next reply is 6.
  for (const auto& r : list) id = std::max(id, r.value("id", std::int64_t{0}));
  const auto time = nextChangeTime(call.data);
  json reply = {{"id", id + 1}, {"content", content}, {"created_time", time}, {"updated_time", time}, {"is_delete", false}};
  list.push_back(reply);
  return chatData(json::array({reply}));
}

json quickReplyOne(GatewayCall& call, const std::string& idText) {
  std::int64_t id = 0;
  try {
    std::size_t used = 0;
    id = std::stoll(idText, &used);
    // `stoll` stops at the first character that does not fit, so "12abc" would pass as 12;
    // comparing the characters used, 2 of 5, refuses it. Empty text and numbers out of range throw
    // and end in the same answer.
    if (used != idText.size()) return chatError(10001, "快捷回复不存在");
  } catch (const std::exception&) {
    return chatError(10001, "快捷回复不存在");
  }
  for (auto& r : quickReplies(call.data)) {
    // A deleted reply counts as absent, so a second DELETE or a later PUT is told that it does not
    // exist.
    if (r.value("id", std::int64_t{0}) != id || r.value("is_delete", false)) continue;
    if (call.request.method == "DELETE") {
      r["is_delete"] = true;
      // Moving the time forward is what brings the deletion into the next list of changes.
      // `nextChangeTime` reads the same list without adding to it, so `r` stays valid.
      r["updated_time"] = nextChangeTime(call.data);
      return chatData(json::array());
    }
    if (call.request.method != "PUT") return chatError(10001, "不支持的请求方法");
    const auto content = call.param("content");
    if (content.empty()) return chatError(10001, "参数错误");
    r["content"] = content;
    r["updated_time"] = nextChangeTime(call.data);
    return chatData(json::array({r}));
  }
  return chatError(10001, "快捷回复不存在");
}

json quickReply(GatewayCall& call) {
  const std::string prefix = "quick_reply/";
  // The prefix is tested before the request method because a call with an id has its own set of
  // methods; "quick_reply/12" passes on "12".
  if (call.method.rfind(prefix, 0) == 0) return quickReplyOne(call, call.method.substr(prefix.size()));
  if (call.request.method == "POST") return quickReplyAdd(call);
  if (call.request.method == "GET") return quickReplyList(call);
  return chatError(10001, "不支持的请求方法");
}

// The notice centre: "notice/list" gives the notices not deleted, newest first, `limit` of them
// (8 unless asked), those after the notice `n_id` when it is given; "notice/read" and
// "notice/delete" mark the notice `n_id` for the rest of the run.
json& notices(SampleData& data) {
  auto& list = data.chat["notices"];
  if (!list.is_array()) list = json::array();
  return list;
}

json noticeList(GatewayCall& call) {
  std::vector<const json*> shown;
  for (const auto& n : notices(call.data)) {
    if (n.value("is_delete", 0) == 0) shown.push_back(&n);
  }
  // Pointers are sorted, so the stored notices keep their order.
  std::stable_sort(shown.begin(), shown.end(), [](const json* a, const json* b) {
    return a->value("n_id", std::int64_t{0}) > b->value("n_id", std::int64_t{0});
  });
  // An absent `n_id` leaves `after` empty, meaning no bound; one that is present but unreadable
  // leaves it empty too, and the next line tells the two apart.
  const auto after = call.has("n_id") ? call.number("n_id") : std::optional<std::int64_t>();
  if (call.has("n_id") && !after) return chatError(10001, "n_id 不是数字");
  const auto limit = call.has("limit") ? call.number("limit") : std::optional<std::int64_t>(8);
  if (!limit || *limit <= 0) return chatError(10001, "limit 不是正数");
  json out = json::array();
  for (const json* n : shown) {
    // In newest-first order the notices after `n_id` are those with lower ids. With notices 1 to
    // 12, `n_id` 9 and limit 3, the answer is 8, 7, 6. Skipped notices do not count towards the
    // limit.
    if (after && n->value("n_id", std::int64_t{0}) >= *after) continue;
    if (static_cast<std::int64_t>(out.size()) >= *limit) break;
    out.push_back(*n);
  }
  return chatData(out);
}

// Shared by reading and deleting, which differ in the key set to 1. A deleted notice is treated as
// absent, so deleting twice fails, while reading twice succeeds. The mark is the number 1 because
// `noticeList` reads `is_delete` as a number.
json noticeMark(GatewayCall& call, const char* key) {
  const auto id = call.number("n_id");
  if (!id) return chatError(10001, "n_id 不是数字");
  for (auto& n : notices(call.data)) {
    if (n.value("n_id", std::int64_t{0}) != *id || n.value("is_delete", 0) != 0) continue;
    n[key] = 1;
    return chatData(json::array());
  }
  return chatError(10001, "通知不存在");
}

json noticeRead(GatewayCall& call) { return noticeMark(call, "is_read"); }
json noticeDelete(GatewayCall& call) { return noticeMark(call, "is_delete"); }

// The account's admin id, a number or the text of one (0 when neither).
std::int64_t signedInAdminId(const SampleData& data) {
  const auto id = data.account.value("account", json::object()).value("admin_id", json());
  if (id.is_number_integer()) return id.get<std::int64_t>();
  // Text is parsed as JSON, so "42" gives 42, and text that is no whole number ends as 0.
  const auto parsed = id.is_string() ? readJson(id.get<std::string>()) : json();
  return parsed.is_number_integer() ? parsed.get<std::int64_t>() : 0;
}

}  // namespace

// `summary` goes into a different table from the chat calls below, and accordingly answers with
// `gatewayResponse` and `gatewayError` where they use `chatData` and `chatError`.
void addCustomerMethods(GatewayMethods& methods) { methods["mzv.crm.user.info/1.0.0/summary"] = summary; }

void addChatMethods(ChatMethods& methods) {
  methods["chat/fans/list"] = conversations;
  methods["chat/dialogues"] = dialogues;
  methods["send/message"] = send;
  methods["read/message"] = markRead;
  methods["logging/status"] = loggingStatus;
  methods["fans/release"] = release;
  methods["fans/search"] = search;
  methods["receive/fans/list"] = served;
  methods["admin/preferences/list"] = preferences;
  methods["admin/preferences/update"] = updatePreference;
  methods["quick_reply"] = quickReply;
  methods["notice/list"] = noticeList;
  methods["notice/read"] = noticeRead;
  methods["notice/delete"] = noticeDelete;
}

std::optional<std::pair<int, json>> invitationControl(const ServerRequest& request, SampleData& data, std::int64_t shopId,
                                                      bool connected, std::vector<std::string>& pushLines) {
  // Nothing, as opposed to an error status, leaves the request free for the caller to handle
  // otherwise.
  if (request.method != "POST" || request.path != "/invitation") return std::nullopt;
  const auto asked = readJson(request.body);
  // A body that is not an object, or lacks the key, yields null, so the type tests below turn both
  // into the 400 answer.
  const auto field = [&](const char* key) { return asked.is_object() && asked.contains(key) ? asked[key] : json(); };
  if (!field("uid").is_string() || !field("admin").is_number_integer()) {
    return std::pair{400, json{{"error", "the body must be JSON {\"uid\": text, \"admin\": id}"}}};
  }
  const auto uid = field("uid").get<std::string>();
  const auto inviter = field("admin").get<std::int64_t>();
  json* buyer = data.buyer(uid);
  auto& reception = data.chat["reception"];
  // The order of the tests matters: `reception[uid]` throws on an array or a text, so the object
  // test goes first. An unknown uid reads as null and counts as no reception.
  if (!buyer || !reception.is_object() || !reception[uid].is_array()) {
    return std::pair{404, json{{"error", "no reception of " + uid + " in the sample data"}}};
  }
  auto& ids = reception[uid];
  // Wrapping the id in `json` compares it as a number, so an entry stored as the text "7" does not
  // match 7.
  if (std::find(ids.begin(), ids.end(), json(inviter)) == ids.end()) {
    return std::pair{404, json{{"error", "admin " + std::to_string(inviter) + " is not in the reception of " + uid}}};
  }
  const std::int64_t invited = signedInAdminId(data);
  if (std::find(ids.begin(), ids.end(), json(invited)) != ids.end()) {
    return std::pair{409, json{{"error", "the signed-in admin is in the reception of " + uid + " already"}}};
  }
  // The first change to the admins' list comes after the checks have passed. Repeating the same
  // request then finds the admin in the list and gets 409.
  ids.push_back(invited);
  // The id written as text stands in for a name until the team list supplies a nickname, so an
  // inviter 7 who is not in the shop's team appears as "7" in the notice.
  std::string inviterName = std::to_string(inviter), invitedName = std::to_string(invited);
  const auto& team = data.chat["team_admins"][std::to_string(shopId)];
  for (const auto& a : team.is_array() ? team : json::array()) {
    if (a.value("admin_id", std::int64_t{0}) == inviter) inviterName = a.value("nickname", inviterName);
    if (a.value("admin_id", std::int64_t{0}) == invited) invitedName = a.value("nickname", invitedName);
  }
  const auto customer = buyer->value("nickname", uid);
  const std::string said = inviterName + "邀请您接待" + customer;
  // Without a connection the admin has joined all the same; the notice is left out and the answer
  // says `pushed` false.
  if (connected) {
    // The notice is not stored as a message, so its line carries the current newest message id and
    // does not use up a new one.
    pushLines.push_back(chatline::push(data.newestMessageId(), {{"info_type", "receive_fans_notice"},
                                                                {"use_for", "mobile"},
                                                                {"uid", uid},
                                                                {"operated_admin_id", inviter},
                                                                {"receive_admin_id", json::array({invited})},
                                                                {"content",
                                                                 {{"be_invited", said},
                                                                  {"other", inviterName + "邀请" + invitedName + "接待" + customer}}},
                                                                {"fans_id", buyer->value("fans_id", 0)},
                                                                {"external_id", buyer->value("external_id", 0)},
                                                                {"fans_nickname", customer},
                                                                {"register_type", buyer->value("register_type", "weixin")},
                                                                {"is_new", false},
                                                                {"receive_time", nowSeconds()}}));
  }
  return std::pair{200, json{{"uid", uid}, {"text", said}, {"pushed", connected}}};
}

}  // namespace localplatform
