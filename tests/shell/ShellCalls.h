#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/http/ScriptedTransport.h"

// The gateway calls the guide and the main tab bar make on their way up, scripted.
namespace shelltest {

inline constexpr const char* kSplashPath = "/gw/entry/xsm.activity.ad.start/1.0.0/get";
inline constexpr const char* kMenuStampPath = "/gw/oauthentry/xsm.shop.menubarstamp/1.0.0/get";
inline constexpr const char* kVersionPath = "/gw/entry/xsm.version/1.0.0/valid";
inline constexpr const char* kShopPath = "/gw/oauthentry/mzv.shop/1.0.0/get";
inline constexpr const char* kPermissionPath = "/gw/oauthentry/xsm.account.authority/1.0.0/get";
inline constexpr const char* kBalancePath = "/gw/oauthentry/xsm.funds.account.balance/1.0.0/enough";
inline constexpr const char* kMarketingToolsPath = "/gw/oauthentry/xsm.shop.marketingtools/1.0.0/get";
inline constexpr const char* kDashboardPath = "/gw/oauthentry/xsm.shop.dashboard/1.0.0/get";
inline constexpr const char* kNoticePath = "/gw/oauthentry/xsm.activity.emergency/1.0.0/get";
inline constexpr const char* kRechargePagePath = "/v2/mzvapp/recharge/xsmBalanceRecharge";

inline nlohmann::json stamps(bool shop, bool fans, bool market, bool more) {
  return {{"response",
           {{"shop_stamp", shop}, {"shop_num", 0}, {"fans_stamp", fans}, {"fans_unread_num", 0},
            {"fans_wait_num", 0}, {"market_stamp", market}, {"market_num", 0}, {"more_stamp", more},
            {"more_unread_custom_num", 0}, {"more_unread_num", 0}}}};
}

inline nlohmann::json upgrade(bool valid, bool need, const std::string& title = "", const std::string& content = "") {
  return {{"response",
           {{"is_valid", valid}, {"need_upgrade", need}, {"title", title}, {"content", content},
            {"file_size", "12M"}, {"version", "9.9"}, {"download", ""}}}};
}

// A splash with nothing to show: the guide decides as soon as the answer is in.
inline void noAdvertisement(mztest::ScriptedTransport& http) {
  http.on("GET", kSplashPath).json({{"response", {{"image_url", ""}, {"is_show", false}}}});
}

inline nlohmann::json permissions() {
  return {{"response",
           {{"wish_permission", 0}, {"membercard_permission", 1}, {"tag_permission", 1}, {"point_permission", 1},
            {"is_promocard_weixin_cansync", true}, {"is_support_sellingcard", true}}}};
}

// The marketing tab asks for its tools as soon as the tab bar makes it.
inline void marketingTools(mztest::ScriptedTransport& http) {
  http.on("POST", kMarketingToolsPath).json({{"response", {{"marketingtools", nlohmann::json::array()}}}});
}

// The shop record with every key the client requires.
inline nlohmann::json shopRecord(const std::string& logo) {
  return {{"response",
           {{"shop",
             {{"sid", "7"}, {"name", "小店"}, {"business", "茶叶"}, {"contact_mobile", "13900000000"},
              {"contact_name", "林"}, {"contact_qq", "1"}, {"contact_weixin", "w"}, {"intro", ""}, {"logo", logo}}}}}};
}

inline nlohmann::json balance(bool enough) { return {{"response", {{"is_enough", enough}}}}; }

// A shop without income, orders or banners.
inline nlohmann::json quietDashboard() {
  return {{"response",
           {{"wait_delivery", 0}, {"wait_feedback", 0}, {"seven_order", 0}, {"today_uv", 0}, {"yesterday_add_guest", 0},
            {"month_income", "0"}, {"homepage_ads", nlohmann::json::array({nlohmann::json::array(), nlohmann::json::array()})}}}};
}

// What the overview, the first tab, asks when shown: its dashboard, its notice and (unless the test
// answers it itself) whether the shop's balance is enough.
inline void overviewLoad(mztest::ScriptedTransport& http, bool answerBalance = true) {
  http.on("POST", kDashboardPath).json(quietDashboard());
  http.on("POST", kNoticePath).json({{"response", {{"is_show", false}, {"title", ""}, {"url", ""}}}});
  if (answerBalance) http.on("POST", kBalancePath).json(balance(true));
}

// What a freshly loaded tab bar asks: the shop's permissions, its dots, the version, (with no logo
// stored) the shop, what its first tab, the overview, shows, and the marketing tools when the
// admin's level has that tab.
inline void tabBarLoad(mztest::ScriptedTransport& http, nlohmann::json menuStamps = stamps(false, false, false, false),
                       nlohmann::json version = upgrade(true, false), bool marketingTab = false,
                       bool answerBalance = true) {
  if (marketingTab) marketingTools(http);
  http.on("POST", kPermissionPath).json(permissions());
  http.on("POST", kMenuStampPath).json(std::move(menuStamps));
  http.on("POST", kVersionPath).json(std::move(version));
  http.on("GET", kShopPath).json(shopRecord("http://127.0.0.1/logo.png"));
  overviewLoad(http, answerBalance);
}

}  // namespace shelltest

namespace shelltest {

// What a launch sends on its own: the patch question, the statistics library's pings and batches,
// and the launch and activity pings.
inline void launchPings(mztest::ScriptedTransport& http) {
  http.on("GET", "/api/entry").withApiMethod("mzv.utility.patch.get").json({{"error_response", {{"code", 404}}}});
  http.on("GET", "/1.gif").reply(200, "image/gif", "GIF89a");
  http.on("POST", "/app/active").json({{"code", 0}});
  http.on("GET", "/v1/app").json({{"code", 0}});
}

}  // namespace shelltest

namespace shelltest {

// What the customers tab asks when it is first shown: whether the desktop chat client is logged
// in, the admin's preferences, whether anyone waits, and (unless the test leaves the tab before
// the waiting check answers) the first page of conversations (none).
inline void customersTabLoad(mztest::ScriptedTransport& http, bool listAsked = true) {
  const auto chat = [](const char* path) { return std::string("/mobile/api/") + path; };
  const auto ok = [](nlohmann::json data) { return nlohmann::json{{"code", 0}, {"msg", ""}, {"data", std::move(data)}}; };
  http.on("GET", chat("logging/status")).json(ok(false));
  http.on("GET", chat("admin/preferences/list")).json(ok(nlohmann::json::array()));
  http.on("GET", chat("wait/fans/list")).json(ok({{"count", 0}, {"data_list", nlohmann::json::array()}}));
  if (listAsked) http.on("GET", chat("chat/fans/list")).json(ok({{"data_list", nlohmann::json::array()}}));
}

}  // namespace shelltest
