// The account's gateway methods: the profile, the shop list and choice, and the staff of a shop.
#include "local-platform/GatewayMethods.h"

#include <chrono>

namespace localplatform {

namespace {

using nlohmann::json;

json success() { return gatewayResponse({{"is_success", true}}); }

json profile(GatewayCall& call) { return gatewayResponse({{"account", call.data.account["account"]}}); }

// Fields missing from the call keep their stored values, so a screen can send just the ones it
// edits. The account number and admin id are compared as text.
json updateProfile(GatewayCall& call) {
  auto& record = call.data.account["account"];
  // The account is named by its own number or by its admin id (the profile screen sends the latter).
  const auto id = call.param("account_id");
  if (id != record.value("account", "") && id != record.value("admin_id", "")) return gatewayError(41001, "没有这个账号");
  for (const char* key : {"nick_name", "qq", "weixin_id", "words", "avatar"}) {
    if (call.has(key)) record[key] = call.param(key);
  }
  // Gender is stored as a number, unlike the text fields above, so a value that does not read as
  // one is refused instead of being kept as text.
  if (call.has("gender")) {
    auto gender = call.number("gender");
    if (!gender) return gatewayError(41002, "gender is not a number");
    record["gender"] = *gender;
  }
  // Uploads come after the text fields, so a picture sent as "avatar[]" replaces an "avatar" text
  // sent in the same call. With several such files the last one that has content stays; an empty
  // one changes nothing.
  for (const auto& f : call.request.files) {
    if (f.name == "avatar[]" && !f.content.empty()) record["avatar"] = call.keepFile(f.content, f.contentType);
  }
  return success();
}

// The total counts the shops and not the companies: two companies with 2 and 3 shops give a total
// of 5 beside a list of 2 entries.
json teams(GatewayCall& call) {
  std::size_t total = 0;
  for (const auto& company : call.data.shops["companies"]) total += company["team"].size();
  return gatewayResponse({{"total", total}, {"list", call.data.shops["companies"]}});
}

json admins(GatewayCall& call) { return gatewayResponse({{"admins", call.data.staffOf(call.shopId())}}); }

// The pointer leads into the stored staff list, so writing through it changes the data itself. It
// is null when no entry has the id, and adding or erasing staff makes it stale.
json* adminById(GatewayCall& call, std::int64_t id) {
  for (auto& admin : call.data.staffOf(call.shopId())) {
    if (admin["account_id"] == id) return &admin;
  }
  return nullptr;
}

json admin(GatewayCall& call) {
  auto id = call.number("account_id");
  // An id that is missing or unreadable takes the same path as an unknown one and is answered with
  // 41003.
  json* found = id ? adminById(call, *id) : nullptr;
  if (!found) return gatewayError(41003, "这个店铺没有该管理员");
  return gatewayResponse({{"admin", *found}});
}

// Returns the finished refusal for a level outside 0 to 2, or nothing when the level is good.
// Callers run it first, which is why they read the level afterwards without testing it again.
std::optional<json> badLevel(GatewayCall& call) {
  auto level = call.number("level");
  if (!level || *level < 0 || *level > 2) return gatewayError(41004, "管理员级别不对");
  return std::nullopt;
}

json addAdmin(GatewayCall& call) {
  if (auto bad = badLevel(call)) return *bad;
  const std::string account = call.param("account");
  if (account.empty()) return gatewayError(41005, "请输入账号");
  auto& staff = call.data.staffOf(call.shopId());
  // One pass both looks for a duplicate account and finds the new id, one above the highest in
  // this shop: ids 1, 2 and 5 give 6, and an empty staff list gives 1. If 5 is deleted, the next
  // one added gets 3.
  std::int64_t next = 1;
  for (const auto& a : staff) {
    if (a["account"] == account) return gatewayError(41006, "该账号已是管理员");
    next = std::max(next, a["account_id"].get<std::int64_t>() + 1);
  }
  json added = {{"avatar", ""},  {"account", account}, {"account_id", next}, {"level", *call.number("level")},
                {"nick_name", ""}, {"qq", ""},         {"created", "2026-01-01"},
                {"creater", call.data.account["account"].value("nick_name", "")}};
  staff.push_back(added);
  return gatewayResponse({{"admin", added}});
}

json updateAdmin(GatewayCall& call) {
  if (auto bad = badLevel(call)) return *bad;
  auto id = call.number("account_id");
  json* found = id ? adminById(call, *id) : nullptr;
  if (!found) return gatewayError(41003, "这个店铺没有该管理员");
  (*found)["level"] = *call.number("level");
  return success();
}

json deleteAdmin(GatewayCall& call) {
  auto id = call.number("account_id");
  auto& staff = call.data.staffOf(call.shopId());
  for (auto it = staff.begin(); it != staff.end(); ++it) {
    if (id && (*it)["account_id"] == *id) {
      // Erasing invalidates the iterator, so the method has to return here instead of going on
      // with the loop.
      staff.erase(it);
      return success();
    }
  }
  return gatewayError(41003, "这个店铺没有该管理员");
}

// The old password is checked first, so a wrong one is answered with 10100 even if the new one is
// empty too.
json changePassword(GatewayCall& call) {
  if (call.param("old_password") != call.data.account["password"]) return gatewayError(10100, "原密码错误");
  if (call.param("new_password").empty()) return gatewayError(41007, "请输入新密码");
  call.data.account["password"] = call.param("new_password");
  return success();
}

json serverTime(GatewayCall&) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return gatewayResponse({{"stamp_second", now.count()}});
}

}  // namespace

// Each key joins the method name, its version and the action. The two profile names share one
// handler, so both answer with the same account record.
void addAccountMethods(GatewayMethods& methods) {
  methods["mzvpartner.account.admin/1.0.0/get"] = profile;
  methods["mzv.account/1.0.0/get"] = profile;
  methods["mzv.account/1.0.0/update"] = updateProfile;
  methods["mzvpartner.account.password/1.0.0/update"] = changePassword;
  methods["mzvpartner.account.teams/1.0.0/get"] = teams;
  methods["mzv.shop.admins/1.0.0/get"] = admins;
  methods["mzv.shop.admin/1.0.0/get"] = admin;
  methods["mzv.shop.admin/1.0.0/add"] = addAdmin;
  methods["mzv.shop.admin/1.0.0/update"] = updateAdmin;
  methods["mzv.shop.admin/1.0.0/delete"] = deleteAdmin;
  // Registration and the SMS code ask the signed entry for the server's time.
  methods["mzv.utility.time/1.0.0/get"] = serverTime;
  // The shop choice ("xsm.shop/1.0.0/choose") is the platform's own: it decides which shop later
  // calls are about.
}

}  // namespace localplatform
