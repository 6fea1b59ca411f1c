#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "brochures/MZBrochureScreens.h"
#include "goods/lists/MZGoodsListsStore.h"
#include "marketing/screens/MZMarketScreens.h"
#include "platform/ui/Screen.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZNotificationManager.h"
#include "web/MZWebViewController.h"

namespace markettest {

using nlohmann::json;

inline std::string gateway(const std::string& method) { return "/gw/oauthentry/" + method; }

// A voucher object as the platform sends it.
inline json voucher(int id, const std::string& name, json extra = json::object()) {
  json v = {{"group_id", id}, {"title", name}, {"value", "10.00"}, {"total", "100"}, {"stock", 50},
            {"is_at_least", true}, {"at_least", "100.00"}, {"status", 0}, {"fetch_url", "http://m.example/c/" + std::to_string(id)}};
  for (auto& [key, value] : extra.items()) v[key] = value;
  return v;
}

inline json voucherPage(const char* key, int first, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back(voucher(first + i, "券" + std::to_string(first + i)));
  return {{"response", {{key, list}}}};
}

inline json permissions(bool cardSync) {
  return {{"response",
           {{"wish_permission", 0}, {"membercard_permission", 1}, {"tag_permission", 1}, {"point_permission", 1},
            {"is_promocard_weixin_cansync", cardSync}, {"is_support_sellingcard", 1}}}};
}

// The voucher option lists as the platform sends them; `colours` card colours named Color0NN.
inline json optionLists(int colours = 3, json tags = json::array()) {
  json colourList = json::array();
  const char* hexes[] = {"#63b359", "#2c9f67", "#509fc9", "#5885cf", "#9062c0", "#d09a45", "#e4b138", "#ee903c",
                         "#dd6549", "#cc463d", "#cf3e36", "#5e6671"};
  for (int i = 0; i < colours; ++i)
    colourList.push_back({{"text", hexes[i % 12]}, {"value", "Color0" + std::to_string(10 + i)}});
  return {{"response",
           {{"quotas", {{{"text", "不限张"}, {"value", 0}}, {{"text", "1张"}, {"value", 1}}, {{"text", "2张"}, {"value", 2}}}},
            {"user_levels", {{{"text", "所有会员等级"}, {"value", 0}}, {{"text", "金卡会员"}, {"value", 2}}}},
            {"range_types", json::array()},
            {"colors", colourList},
            {"tags", tags}}}};
}
inline const char* kOptions = "mzv.ump.promocard.selections/1.0.0/get";

// A goods item and a page of goods as the platform sends them; ids from `first`.
inline json goods(int id, const std::string& title = "") {
  return {{"num_iid", id},       {"title", title.empty() ? "商品" + std::to_string(id) : title},
          {"price", "9.90"},      {"num", 30},
          {"sold_num", 2},        {"post_fee", "0.00"},
          {"is_listing", true},   {"is_supplier_item", false},
          {"item_type", 0},       {"outer_id", ""},
          {"created", "2026-01-01 10:00:00"}, {"detail_url", "http://m.example/g/" + std::to_string(id)},
          {"pic_url", ""},        {"pic_thumb_url", ""},
          {"is_lock", false}};
}
inline json goodsPage(int first, int count, json joins = nullptr) {
  json items = json::array();
  for (int i = 0; i < count; ++i) items.push_back(goods(first + i));
  json response = {{"total_results", count}, {"items", items}};
  if (!joins.is_null()) response["joins"] = joins;
  return {{"response", response}};
}
// A goods group and a page of them as the platform sends them.
inline json groupJson(int id, const std::string& name, int type) {
  return {{"id", id}, {"name", name}, {"type", type}, {"created", "2026-01-01"}, {"tag_url", ""}, {"item_num", 1}};
}
inline json groupsReply(json tags) { return {{"response", {{"total_results", tags.size()}, {"tags", tags}}}}; }
// Both system groups (latest 1, hidden 2) and own groups 10 and 11, newest first.
inline json groupPage() {
  return groupsReply({groupJson(10, "夏装", 0), groupJson(1, "最新商品", 1), groupJson(2, "列表中隐藏", 1),
                      groupJson(11, "冬装", 0)});
}
inline const char* kOnSaleGoods = "mzv.items.onsale/1.0.0/get";
inline const char* kFullCutGoods = "mzv.ump.reward.items/1.0.0/get";
inline const char* kGroupPage = "mzv.itemcategories.tags/1.0.0/getpage";

// Signed in to shop 7 with the marketing screens registered and a navigation stack in the window.
class MarketingScreensTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The goods choosers keep pages in the goods store, whose entities the goods wiring registers.
    MZGoodsListsStore::registerEntities();
    signIn();
    platform::Screen::main().setSize({320, 568});
    MZMarketScreens::registerScreens();
    // The tab's brochure row opens a screen of the folder built above the marketing screens.
    MZBrochureScreens::registerScreens();
    MZWebViewController::registerScreens();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    showNavigationStack();
  }
  static std::string alertMessage() {
    auto alert = mztest::ui::visibleAlert();
    return alert ? alert->message : std::string();
  }
  std::vector<mztest::RecordedRequest> sentTo(const std::string& method) const { return requestsTo(gateway(method)); }
};

}  // namespace markettest
