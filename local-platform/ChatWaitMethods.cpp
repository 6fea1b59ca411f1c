// The customers waiting for reception: their list by offset, their deletion, and a waiting
// customer's chat, which the first answer takes into reception (the answering admin's).
#include "local-platform/ChatWait.h"

#include <algorithm>

#include "local-platform/ChatLines.h"
#include "local-platform/ChatWire.h"
#include "local-platform/GatewayMethods.h"
#include "local-platform/ReadJson.h"

namespace localplatform {

namespace {

using nlohmann::json;

// The admin who receives for another one in this sample: "客服小王" of the sample's staff.
constexpr std::int64_t kOtherAdmin = 44;

// Hands out a reference into the sample data, so edits by the callers stay. Anything but an array,
// a missing key included, is first replaced by an empty array, which lets the callers search,
// insert and erase without a type check.
json& waitingList(SampleData& data) {
  auto& list = data.chat["waiting"];
  if (!list.is_array()) list = json::array();
  return list;
}

// The iterator points into the waiting list and is end() when nobody has the uid. An insert or
// erase in that list makes it invalid, so callers finish reading through it first, or keep its
// index. Entries that are not objects are passed over because value() throws on them.
json::iterator findWaiting(SampleData& data, const std::string& uid) {
  auto& list = waitingList(data);
  return std::find_if(list.begin(), list.end(), [&](const json& w) { return w.is_object() && w.value("uid", "") == uid; });
}

// A waiting customer's row of the waiting list: its newest message, its unread count.
json waitingRow(const json& customer) {
  // conversationRow marks its row "own" and sets external_id to 0, as for a customer in reception,
  // so both are overwritten here.
  json row = conversationRow(customer);
  row["type"] = "wait";
  row["comment"] = "";
  row["external_id"] = customer.value("external_id", 0);
  return row;
}

// `count` is the length of the whole list, not of the page, so the client can tell whether more
// remain. A negative offset or limit is raised to 0, and a limit of 0 answers no rows but still
// the count.
json waitingPage(GatewayCall& call) {
  const auto offset = std::max<std::int64_t>(0, call.number("offset").value_or(0));
  const auto limit = std::max<std::int64_t>(0, call.number("limit").value_or(20));
  const auto& all = waitingList(call.data);
  json list = json::array();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // With offset 20, limit 20 and 45 waiting, entries 20 to 39 are listed and count is 45.
    if (static_cast<std::int64_t>(i) < offset || static_cast<std::int64_t>(list.size()) >= limit) continue;
    list.push_back(waitingRow(all[i]));
  }
  return chatData({{"count", all.size()}, {"data_list", list}});
}

json deleteWaiting(GatewayCall& call) {
  const auto uid = call.param("uid");
  if (uid.empty() || call.param("fans_type").empty() || call.param("m_id").empty()) return chatError(10001, "参数错误");
  auto found = findWaiting(call.data, uid);
  // Both calls reach the same stored array, so the two iterators may be compared.
  if (found == waitingList(call.data).end()) return chatError(20001, "没有这个客户");
  waitingList(call.data).erase(found);
  return chatData(json::array());
}

// The id may be stored as a number or as text, so "44" and 44 both give 44. A missing id, or text
// that does not start with a number, gives 0.
std::int64_t signedInAdmin(const SampleData& data) {
  const auto& account = data.account.value("account", json::object());
  const auto id = account.value("admin_id", json());
  if (id.is_number_integer()) return id.get<std::int64_t>();
  if (id.is_string()) {
    try {
      return std::stoll(id.get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return 0;
}

// A waiting customer's chat: its history and marks come from its waiting entry (put among the
// conversations for the call and back in its place after it); the merchant's first message takes
// it into reception, where it stays.
GatewayMethod servingWaiting(GatewayMethod inner, bool takes) {
  // A sent message carries the uid inside the JSON text of "data", while the reading calls carry
  // it as a parameter of their own. `takes` therefore decides both where the uid is read and
  // whether the customer stays among the buyers afterwards.
  return [inner = std::move(inner), takes](GatewayCall& call) -> json {
    std::string uid = call.param("uid");
    if (takes) {
      const auto posted = readJson(call.param("data"));
      uid = posted.is_object() && posted.contains("uid") && posted["uid"].is_string() ? posted["uid"].get<std::string>() : "";
    }
    auto& waiting = waitingList(call.data);
    auto found = uid.empty() ? waiting.end() : findWaiting(call.data, uid);
    // Without a waiting entry the call passes through unchanged. A uid that is already a buyer
    // passes through too, or the list of buyers would hold it twice during the call.
    if (found == waiting.end() || call.data.buyer(uid)) return inner(call);
    // The place is kept as an index because the erase below makes `found` invalid.
    const auto place = found - waiting.begin();
    auto& buyers = call.data.chat["buyers"];
    buyers.insert(buyers.begin(), std::move(*found));
    waiting.erase(waiting.begin() + place);
    // The inner method works on the moved entry itself, so whatever it changes there, such as read
    // marks, goes back with the entry.
    auto answer = inner(call);
    if (!takes) {
      // The entry was put at the front, so front() is the same customer only as long as the inner
      // method leaves the order of the buyers' front alone.
      waiting.insert(waiting.begin() + place, std::move(buyers.front()));
      buyers.erase(buyers.begin());
    } else {
      // The answering admin is the customer's reception now.
      auto& reception = call.data.chat["reception"];
      if (!reception.is_object()) reception = json::object();
      // Replaces any earlier list of this uid, so the reception starts with one admin; later
      // invitations append to it.
      reception[uid] = json::array({signedInAdmin(call.data)});
    }
    return answer;
  };
}

}  // namespace

// Call this after the three chat methods are registered: it wraps what it finds, and a method
// added later would not see waiting customers. A second call would wrap them again.
void addChatWaitMethods(ChatMethods& methods) {
  methods["wait/fans/list"] = waitingPage;
  methods["wait/fans/delete"] = deleteWaiting;
  // find() is used because [] would add an empty method under a missing name. The wrapper holds
  // its own copy of the old method, so replacing the map's entry does not make it call itself.
  if (auto it = methods.find("chat/dialogues"); it != methods.end()) it->second = servingWaiting(it->second, false);
  if (auto it = methods.find("read/message"); it != methods.end()) it->second = servingWaiting(it->second, false);
  if (auto it = methods.find("send/message"); it != methods.end()) it->second = servingWaiting(it->second, true);
}

// A refused request changes nothing: 400 for an unusable body, 404 for receiving someone who is
// not waiting, 409 for a message from a customer already in reception. An accepted one changes the
// sample data whether or not a socket is connected; `connected` only decides about the push line.
std::optional<std::pair<int, json>> waitingControl(const ServerRequest& request, SampleData& data, std::int64_t shopId,
                                                   bool connected, std::vector<std::string>& pushLines) {
  const json* shop = data.shop(shopId);
  const std::int64_t mpId = shop ? shop->value("mp_id", std::int64_t{0}) : 0;
  if (request.method != "POST" || (request.path != "/waiting-message" && request.path != "/waiting-received")) return std::nullopt;
  const auto asked = readJson(request.body);
  const bool message = request.path == "/waiting-message";
  // A body that is not an object, a missing key and a value that is not text all become "", so one
  // test for empty text covers them.
  auto text = [&](const char* key) {
    return asked.is_object() && asked.contains(key) && asked[key].is_string() ? asked[key].get<std::string>() : std::string();
  };
  if (text("uid").empty() || (message && text("text").empty())) {
    return std::pair{400, json{{"error", message ? "the body must be JSON {\"uid\": text, \"text\": text}" : "the body must be JSON {\"uid\": text}"}}};
  }
  const auto uid = text("uid");
  auto found = findWaiting(data, uid);
  if (!message) {
    if (found == waitingList(data).end()) return std::pair{404, json{{"error", "no waiting customer " + uid}}};
    const auto nickname = found->value("nickname", "");
    json admin = json::object();
    // If no staff entry matches, `admin` stays an empty object and the general name below is used.
    for (const auto& a : data.staffOf(shopId)) {
      if (a.value("account_id", std::int64_t{0}) == kOtherAdmin) admin = a;
    }
    const std::string receiver = admin.value("nick_name", "另一位客服");
    const std::string said = receiver + "接待了" + nickname;
    json notice = {{"info_type", "receive_fans_notice"},
                   {"use_for", "mobile"},
                   {"uid", uid},
                   {"operated_admin_id", 0},
                   {"receive_admin_id", json::array({kOtherAdmin})},
                   {"content", {{"receive_other", said}}},
                   {"fans_id", found->value("fans_id", 0)},
                   {"external_id", found->value("external_id", 0)},
                   {"fans_nickname", nickname},
                   {"register_type", found->value("register_type", "weixin")},
                   {"is_new", false},
                   {"receive_time", nowSeconds()}};
    // Erased only now, because the notice above is still read through `found`.
    waitingList(data).erase(found);
    // Receiving creates no message, so the line carries the newest existing id instead of a new
    // one.
    if (connected) pushLines.push_back(chatline::push(data.newestMessageId(), notice));
    return std::pair{200, json{{"uid", uid}, {"text", said}, {"pushed", connected}}};
  }
  if (data.buyer(uid)) return std::pair{409, json{{"error", uid + " is in reception already; use /buyer-message"}}};
  if (found == waitingList(data).end()) {
    // A customer new to the shop starts waiting at the head of the list.
    std::int64_t fansId = 600;
    // New fans ids start at 601 and stay above those waiting: with 601 and 605 in the list, the
    // next is 606.
    for (const auto& w : waitingList(data)) fansId = std::max(fansId, w.value("fans_id", std::int64_t{0}));
    auto& list = waitingList(data);
    list.insert(list.begin(), json{{"uid", uid}, {"fans_id", fansId + 1}, {"buyer_id", 0}, {"fans_type", 1}, {"register_type", "weixin"},
                                   {"nickname", text("nickname").empty() ? uid : text("nickname")}, {"avatar", ""}, {"messages", json::array()}});
    // The insert made the old iterator invalid, so `found` is set to the new head before the
    // message is added through it.
    found = list.begin();
  }
  const auto id = data.newestMessageId() + 1;
  // There is no "read" key, so unreadCount counts the message as unread.
  json posted = {{"m_id", id}, {"from", "buyer"}, {"content", text("text")}, {"message_type", "text"}, {"created_time", nowSeconds()}};
  (*found)["messages"].push_back(posted);
  if (connected) {
    json event = messageEvent(*found, posted, mpId);
    // messageEvent writes "own", which stands for a customer in reception.
    event["type"] = "wait";
    pushLines.push_back(chatline::push(id, event));
  }
  return std::pair{200, json{{"m_id", id}, {"pushed", connected}}};
}

}  // namespace localplatform
