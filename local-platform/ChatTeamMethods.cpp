// The chat back end's team calls: the shop's admins, the admins in reception of a customer, and
// inviting admins into a reception. The sample keeps them in chat.json: "team_admins" by shop id,
// "reception" by the customer's uid (admin ids in the order they joined).
#include "local-platform/GatewayMethods.h"

#include <algorithm>

namespace localplatform {

namespace {

using nlohmann::json;

json teamOf(GatewayCall& call) {
  const auto& all = call.data.chat["team_admins"];
  const auto key = std::to_string(call.chosenShop);
  if (!all.is_object() || !all.contains(key) || !all[key].is_array()) return json::array();
  return all[key];
}

json& receptionOf(SampleData& data, const std::string& uid) {
  auto& all = data.chat["reception"];
  if (!all.is_object()) all = json::object();
  auto& ids = all[uid];
  if (!ids.is_array()) ids = json::array();
  return ids;
}

json teamAdmins(GatewayCall& call) { return chatData({{"admin_list", teamOf(call)}}); }

json receptionAdmins(GatewayCall& call) {
  const auto uid = call.param("uid");
  if (uid.empty() || call.param("fans_type").empty()) return chatError(10001, "参数错误");
  const auto team = teamOf(call);
  json list = json::array();
  for (const auto& id : receptionOf(call.data, uid)) {
    for (const auto& admin : team) {
      if (admin.value("admin_id", 0) == id) list.push_back(admin);
    }
  }
  return chatData({{"admin_list", list}});
}

// The invited admins join the reception once each, after those already in it.
json invite(GatewayCall& call) {
  const auto uid = call.param("uid");
  if (uid.empty() || call.param("fans_type").empty() || call.param("m_id").empty()) return chatError(10001, "参数错误");
  const auto team = teamOf(call);
  std::vector<std::int64_t> invited;
  auto [from, to] = call.request.params.equal_range("admin_list");
  for (auto it = from; it != to; ++it) {
    std::int64_t id = 0;
    try {
      std::size_t used = 0;
      id = std::stoll(it->second, &used);
      if (used != it->second.size()) return chatError(10001, "admin_list 不是客服编号");
    } catch (const std::exception&) {
      return chatError(10001, "admin_list 不是客服编号");
    }
    const bool known = std::any_of(team.begin(), team.end(), [&](const json& a) { return a.value("admin_id", 0) == id; });
    if (!known) return chatError(10002, "没有这个客服");
    invited.push_back(id);
  }
  if (invited.empty()) return chatError(10001, "参数错误");
  auto& ids = receptionOf(call.data, uid);
  for (const auto id : invited) {
    if (std::none_of(ids.begin(), ids.end(), [&](const json& j) { return j == id; })) ids.push_back(id);
  }
  return chatData(json::object());
}

}  // namespace

void addChatTeamMethods(ChatMethods& methods) {
  methods["team/admin/list"] = teamAdmins;
  methods["chat/admin/list"] = receptionAdmins;
  methods["receive/fans"] = invite;
}

}  // namespace localplatform
