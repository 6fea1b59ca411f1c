/*
 * Feeds gateway replies straight to the static mappers of the order and settings services, and
 * texts to the logistics list reader, without making any request. The tests check the values
 * mapped from good fixtures, then break one key at a time in a fresh copy and expect an error. A
 * page with one bad trade is refused as a whole, while a logistics list drops the bad entry and
 * keeps the rest.
 */
#include <gtest/gtest.h>

#include <set>

#include "orders/MZLogisticsItem.h"
#include "orders/MZOrderService.h"
#include "orders/MZTradeNotifyService.h"
#include "tests/orders/OrdersTestSupport.h"

namespace {

using nlohmann::json;
using orderstest::fixture;
using orderstest::tradeJson;

TEST(TradeModels, AFullTradeAndAPlainOneMap) {
  auto page = MZOrderService::pageFromReply(fixture("trades-page.json"));
  ASSERT_TRUE(page) << page.error();
  EXPECT_TRUE(page->has_next);
  ASSERT_EQ(page->trades.size(), 2u);
  const auto& full = page->trades[0];
  EXPECT_EQ(full.payment, "59.80");  // amounts stay the gateway's texts
  EXPECT_EQ(full.fans_info.buyer_id, "88");
  EXPECT_EQ(full.orders[1].state_str, "退款中");
  EXPECT_FALSE(full.orders[0].state_str);
  EXPECT_EQ(full.button_list[1].created_time, "2026-01-01");
  ASSERT_TRUE(full.fetch_detail);
  EXPECT_EQ(full.fetch_detail->shop_address, "门店1号");
  EXPECT_EQ(full.shownTime(), "2026-01-01 10:00:00");
  const auto& plain = page->trades[1];
  EXPECT_FALSE(plain.fetch_detail || plain.status_str || plain.receiver_name || plain.receiver_address);
  EXPECT_EQ(plain.shownTime(), "2026-01-01 11:00:00");  // unpaid: its creation time
}

TEST(TradeModels, OneMalformedTradeMakesThePageAnErrorNotAnEmptyPage) {
  struct Case {
    const char* name;
    std::function<void(json&)> damage;
  };
  const std::vector<Case> cases = {
      {"no buyer_message", [](json& t) { t.erase("buyer_message"); }},
      {"no trade_memo", [](json& t) { t.erase("trade_memo"); }},
      {"no outer_tid", [](json& t) { t.erase("outer_tid"); }},
      {"no button_list", [](json& t) { t.erase("button_list"); }},
      {"buyer without nickname", [](json& t) { t["fans_info"].erase("fans_nickname"); }},
      {"item without oid", [](json& t) { t["orders"][0].erase("oid"); }},
      {"num is text", [](json& t) { t["num"] = "three"; }},
      {"trade is a list", [](json& t) { t = json::array(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded anew for each case, as the damage of earlier cases would otherwise still be in the
    // reply.
    auto reply = fixture("trades-page.json");
    // The second trade stays intact, so a mapper that skipped bad trades would return a page of
    // one and fail the check below.
    c.damage(reply["response"]["trades"][0]);
    auto page = MZOrderService::pageFromReply(reply);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error().domain, platform::kJsonMappingDomain);
  }
  // The first response has no trades key and the second holds a text there. Both are errors,
  // unlike the empty list further down, which is a valid page.
  for (const json& response : {json{{"has_next", true}}, json{{"trades", "none"}}}) {
    EXPECT_FALSE(MZOrderService::pageFromReply({{"response", response}}));
  }
  auto empty = MZOrderService::pageFromReply({{"response", {{"trades", json::array()}}}});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->trades.empty());
  EXPECT_FALSE(empty->has_next);  // no has_next: no next page
}

TEST(TradeModels, TradesAreEqualByTidOnly) {
  auto a = platform::fromJson<MZOrderModel>(tradeJson(0)).value();
  auto b = platform::fromJson<MZOrderModel>(tradeJson(1)).value();
  EXPECT_NE(a, b);
  // Copying the tid alone makes them equal; the other fields keep their own values and do not
  // count.
  b.tid = a.tid;
  EXPECT_EQ(a, b);
}

TEST(TradeModels, CategoriesReasonsPriceChangeAndSettingsMap) {
  auto categories = MZOrderService::categoriesFromReply(fixture("categories.json"));
  ASSERT_TRUE(categories) << categories.error();
  EXPECT_EQ(categories->at(0).status.at(1).code, "wait_send");
  EXPECT_TRUE(categories->at(1).status.empty());
  auto reasons = MZOrderService::closeReasonsFromReply(fixture("close-reasons.json"));
  ASSERT_TRUE(reasons);
  // Above 4294967295, the largest unsigned 32-bit value, so the id needs a 64-bit integer.
  EXPECT_EQ(reasons->at(1).id, 5000000000);
  auto price = MZOrderService::lastPriceUpdateFromReply(fixture("last-price.json"));
  ASSERT_TRUE(price);
  EXPECT_EQ(price->recent_payment, 50.5);  // read from "new_payment"
  EXPECT_EQ(price->origin_post_fee, 5);
  EXPECT_FALSE(price->is_allow_preference);
  auto settings = MZTradeNotifyService::settingsFromReply(fixture("trade-settings.json"));
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_TRUE(settings->is_auto_cancel && settings->is_send_pay_success && !settings->is_auto_urge);

  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> path;  // the key removed
    // Reduces the different result types to a bool, so one table covers four mappers.
    std::function<bool(const json&)> maps;
  };
  const std::vector<Case> cases = {
      {"category without status", "categories.json", {"categories", "0", "status"},
       [](const json& r) { return static_cast<bool>(MZOrderService::categoriesFromReply(r)); }},
      {"state without name", "categories.json", {"categories", "0", "status", "1", "name"},
       [](const json& r) { return static_cast<bool>(MZOrderService::categoriesFromReply(r)); }},
      {"reason without text", "close-reasons.json", {"close_reasons", "0", "close_reason"},
       [](const json& r) { return static_cast<bool>(MZOrderService::closeReasonsFromReply(r)); }},
      {"price change without operation_id", "last-price.json", {"operation_id"},
       [](const json& r) { return static_cast<bool>(MZOrderService::lastPriceUpdateFromReply(r)); }},
      {"price change without tid", "last-price.json", {"tid"},
       [](const json& r) { return static_cast<bool>(MZOrderService::lastPriceUpdateFromReply(r)); }},
      {"settings without feedback flag", "trade-settings.json", {"is_send_feedback"},
       [](const json& r) { return static_cast<bool>(MZTradeNotifyService::settingsFromReply(r)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = fixture(c.file);
    json* at = &reply["response"];
    // Stops one step short of the end, leaving the pointer on the parent of the key to erase. For
    // categories, 0, status, 1, name it walks to entry 1 of the status list, and name is erased
    // there. A path of one key, such as tid, skips the loop and is erased from the response
    // itself.
    for (std::size_t i = 0; i + 1 < c.path.size(); ++i) {
      at = at->is_array() ? &(*at)[std::stoul(c.path[i])] : &(*at)[c.path[i]];
    }
    at->erase(c.path.back());
    EXPECT_FALSE(c.maps(reply));
  }
  // A detail whose trade does not map is the mapper's error, not an empty answer.
  EXPECT_TRUE(MZOrderService::detailFromReply({{"response", {{"trade", tradeJson(0)}}}}));
  EXPECT_FALSE(MZOrderService::detailFromReply({{"response", {{"trade", json::object()}}}}));
  EXPECT_FALSE(MZOrderService::detailFromReply({{"response", json::object()}}));
}

TEST(LogisticsList, TheBundledListHoldsNamedCompaniesWithDistinctIds) {
  auto list = MZLogisticsItem::loadBundledList();
  ASSERT_TRUE(list) << list.error();
  ASSERT_GE(list->size(), 20u);
  std::set<std::int32_t> ids;
  for (const auto& item : *list) {
    EXPECT_FALSE(item.name.empty());
    EXPECT_GT(item.nId, 0);
    // The second member is false when the id is already in the set, and the failure then prints
    // the repeated id.
    EXPECT_TRUE(ids.insert(item.nId).second) << item.nId;
  }
  EXPECT_EQ(list->front().name, "顺丰速运");
}

TEST(LogisticsList, DamagedEntriesAreLeftOutAndADamagedListIsAnError) {
  // Has to exist before the list is read, or the message checked below would not be captured.
  mztest::LogCapture log;
  // Of five entries the first and last remain: the others have no nid, a nid that is not a number,
  // or are no object at all. The last nid is a text and is read as the number 12.
  auto list = MZLogisticsItem::listFromText(R"([{"nid": 3, "name": "圆通"}, {"name": "没有编号"}, {"nid": "x", "name": "坏编号"},
                                               7, {"nid": "12", "name": "中通"}])");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->at(1).nId, 12);
  // The position counts from 0 in the source list, so entry 1 is the one without a nid.
  EXPECT_TRUE(log.contains("logistics entry 1 left out"));
  // None of these is a complete JSON list; the last one is not even valid UTF-8.
  for (const char* text : {"", "{\"nid\": 1}", "[{\"nid\": 1,", "\xff\xfe"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(MZLogisticsItem::listFromText(text));
  }
}

}  // namespace
