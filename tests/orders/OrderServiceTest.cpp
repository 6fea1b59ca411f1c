/*
 * Runs the order and trade settings services against a scripted gateway and checks what is sent,
 * what is refused beforehand, and in which order answers arrive. Calls are asynchronous: a test
 * stubs the reply, makes the call and lets mztest::settle() finish the work before it reads the
 * outcome. A first page of trades answers from the cache and then from the server, and a good
 * reply replaces the stored page. Categories and settings instead use one completion that is told
 * the origin of each answer. The delivery tests call the static helpers directly and need no
 * gateway.
 */
#include <gtest/gtest.h>

#include <set>

#include "orders/CoreDataManagerOrder.h"
#include "orders/MZOrderService.h"
#include "orders/MZTradeNotifyService.h"
#include "tests/orders/OrdersTestSupport.h"

namespace {

using nlohmann::json;
using orderstest::fixture;
using orderstest::OrdersTest;
using orderstest::trade;
using S = MZOrderService;
using Params = std::map<std::string, std::string>;

// The category list and the buyer list both use this method and differ in their parameters, so one
// stub serves both.
constexpr const char* kTradesPath = "/gw/oauthentry/mzv.trades.sold/1.0.0/get";

// Stores the result of a call in out, which stays empty until the completion runs, so a test can
// tell no answer from a failed one. The completion keeps a reference, so out must live until the
// call has finished. Reading a value takes two steps: *out is the result and **out its value.
template <class T>
PLResultCompletion<T> into(std::optional<platform::Result<T>>& out) {
  return {[&out](platform::Result<T> r) { out = std::move(r); }, "order call"};
}

// For calls where the request or the cache block is checked and the result does not matter.
template <class T>
PLResultCompletion<T> ignore() {
  return {[](platform::Result<T>) {}, "ignored"};
}

// Checks the token once and removes it, so the rest can be compared as a whole map. The map is
// taken by value, which leaves the caller's copy alone; a missing token reads as empty text and
// fails the check.
Params withoutToken(Params p) {
  EXPECT_EQ(p["access_token"], "tok");
  p.erase("access_token");
  return p;
}

// The parameters that all trade lists have in common; the tests add the filters of each list with
// plus().
Params listSent(int page, int size) {
  return {{"fields", S::kTradeFields}, {"page_size", std::to_string(size)}, {"use_has_next", "1"}, {"page_no", std::to_string(page)}};
}

// On a key present in both maps the value from more wins.
Params plus(Params base, const Params& more) {
  for (auto& [k, v] : more) base[k] = v;
  return base;
}

TEST_F(OrdersTest, EveryTradeCallSendsItsMethodAndParameters) {
  const auto t = trade("E1", "2026-01-01 08:00:00");
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::function<void()> call;
    Params sent;
  };
  // The sent map is compared as a whole, so an extra parameter fails a case just as a missing one
  // does. Calls that take a cache block send a page size of 8, while the overload with a number
  // sends that number. Empty texts are sent as empty values, not left out.
  const std::vector<Case> cases = {
      {"category page 2", "POST", "mzv.trades.sold/1.0.0/get",
       [] { S::getTradeListWithCategory("all", "wait_send", 2, nullptr, ignore<MZTradePage>()); },
       plus(listSent(2, 8), {{"status", "wait_send"}, {"type", "all"}})},
      {"category, page size", "POST", "mzv.trades.sold/1.0.0/get",
       [] { S::getTradeListWithCategory("all", "", 3, 24, ignore<MZTradePage>()); },
       plus(listSent(3, 24), {{"status", ""}, {"type", "all"}})},
      {"buyer", "POST", "mzv.trades.sold/1.0.0/get",
       [] { S::getTradeListForUserWithFansId(12, 2, 0, 2, nullptr, ignore<MZTradePage>()); },
       plus(listSent(2, 8), {{"status", ""}, {"type", ""}, {"weixin_user_id", "12"}, {"weixin_user_type", "2"}, {"buyer_id", "0"}})},
      {"keyword, empty sent", "POST", "mzv.trades.sold/1.0.0/get",
       [] { S::getTradeListForSearchWithKeyWord("", 4, ignore<MZTradePage>()); },
       plus(listSent(4, 8), {{"status", ""}, {"keyword", ""}})},
      {"given parameters, always page 1", "POST", "mzv.trades.sold/1.0.0/get",
       [] { S::getTradeListWithPartParams(json{{"page_no", 9}, {"status", "x"}}, 16, ignore<MZTradePage>()); },
       plus(listSent(1, 16), {{"status", "x"}})},
      {"detail", "POST", "mzv.trade/1.0.0/get", [] { S::getOrderDetailWithOrderId("E1", ignore<MZOrderModel>()); },
       {{"tid", "E1"}}},
      {"memo, empty memo sent", "POST", "mzv.trade.memo/1.0.0/update",
       [] { S::updateTradeMemoWithTid("E1", "", ignore<bool>()); }, {{"fields", "trade_memo"}, {"tid", "E1"}, {"memo", ""}}},
      {"close", "POST", "mzv.trade/1.0.0/close", [] { S::closeOrderWithOrderId("E1", 5000000000, ignore<bool>()); },
       {{"tid", "E1"}, {"close_reason_id", "5000000000"}, {"fields", "buyer_type"}}},
      {"last price change", "GET", "mzv.trade.price.lastupdate/1.0.0/get",
       [] { S::getLastUpdateOfOrderPriceWithOrderId("E1", ignore<MZOrderPriceLastUpdateModel>()); }, {{"tid", "E1"}}},
      {"price", "POST", "mzv.trade.price/1.0.0/update",
       [] { S::updateOrderPriceWithOrderId("E1", "-5.50", "0", ignore<bool>()); },
       {{"tid", "E1"}, {"price_change", "-5.50"}, {"post_fee", "0"}}},
      {"deliver", "POST", "mzv.logistics.online/1.0.0/confirm",
       [t] { S::sendOrderWithOrder(t, {t.orders[1]}, "3", "YT100", ignore<bool>()); },
       {{"tid", "E1"}, {"out_stype", "3"}, {"out_sid", "YT100"}, {"is_no_express", "0"}, {"oids", "9002"}}},
      {"settings update", "POST", "mzv.trading.setting/1.0.0/update",
       [] {
         // The type passed below is 1, which picks the auto cancel fields of the model. The flag
         // travels as "1", not as true.
         MZTradeNotifyModel s;
         s.is_auto_cancel = true;
         s.auto_cancel_minutes = 45;
         MZTradeNotifyService::updateTradeSettingWithUpdateSettingType(1, s, ignore<bool>());
       },
       {{"is_auto_cancel", "1"}, {"auto_cancel_minutes", "45"}}},
  };
  std::set<std::string> stubbed;
  for (const auto& c : cases) {
    // Several cases share a path, and insert() lets each path be stubbed once. The reply is an
    // error because this test looks at the requests alone.
    if (stubbed.insert(c.path).second) http->on(c.method, std::string("/gw/oauthentry/") + c.path).json({{"error_response", {{"code", 1}, {"msg", "x"}}}});
  }
  // All calls go out before the single settle(), and requests are matched to cases by position, so
  // this relies on them being sent in the order of the table.
  for (const auto& c : cases) c.call();
  mztest::settle();
  const auto requests = http->requests();
  // Has to stop the test on a mismatch, as the loop indexes both lists with the same number.
  ASSERT_EQ(requests.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(requests[i].method, cases[i].method);
    EXPECT_EQ(requests[i].path, std::string("/gw/oauthentry/") + cases[i].path);
    EXPECT_EQ(withoutToken(requests[i].parameters()), cases[i].sent);
  }
}

// A missing argument is different from an empty one: an empty keyword or memo is sent, as the test
// above shows, while an empty tid is refused like a missing one.
TEST_F(OrdersTest, MissingArgumentsAreRefusedAtOnceAndNothingIsSent) {
  const auto t = trade("E1", "2026-01-01 08:00:00");
  int refused = 0;
  // A generic lambda, so one counter serves the completions of all result types. On an unexpected
  // success the assertion returns before the count goes up, and the check in the loop fails too.
  auto count = [&refused](auto r) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, -100002);
    ++refused;
  };
  // Set if the cache block of the first case runs; a refused call must not hand over a cached page
  // either.
  bool cached = false;
  const std::vector<std::pair<const char*, std::function<S::Task()>>> cases = {
      {"no category", [&] { return S::getTradeListWithCategory(std::nullopt, "s", 1, [&](auto) { cached = true; }, {count, "l"}); }},
      {"no state", [&] { return S::getTradeListWithCategory("c", std::nullopt, 1, 8, {count, "l"}); }},
      {"no keyword", [&] { return S::getTradeListForSearchWithKeyWord(std::nullopt, 1, {count, "l"}); }},
      {"no parameters", [&] { return S::getTradeListWithPartParams(std::nullopt, 8, {count, "l"}); }},
      {"detail, empty tid", [&] { return S::getOrderDetailWithOrderId("", {count, "d"}); }},
      {"memo, no memo", [&] { return S::updateTradeMemoWithTid("E1", std::nullopt, {count, "m"}); }},
      {"memo, no tid", [&] { return S::updateTradeMemoWithTid(std::nullopt, "m", {count, "m"}); }},
      {"close, no tid", [&] { return S::closeOrderWithOrderId(std::nullopt, 1, {count, "c"}); }},
      {"last price, no tid", [&] { return S::getLastUpdateOfOrderPriceWithOrderId(std::nullopt, {count, "p"}); }},
      {"price, empty tid", [&] { return S::updateOrderPriceWithOrderId("", "1", "0", {count, "p"}); }},
      {"price, no postage", [&] { return S::updateOrderPriceWithOrderId("E1", "1", std::nullopt, {count, "p"}); }},
      {"deliver, no trade", [&] { return S::sendOrderWithOrder(std::nullopt, t.orders, "", "", {count, "s"}); }},
      {"deliver, no company", [&] { return S::sendOrderWithOrder(t, t.orders, std::nullopt, "", {count, "s"}); }},
      {"deliver, no item chosen", [&] { return S::sendOrderWithOrder(t, {}, "", "", {count, "s"}); }},
      {"settings, none", [&] { return MZTradeNotifyService::updateTradeSettingWithUpdateSettingType(1, std::nullopt, {count, "u"}); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    const int before = refused;
    // A refused call returns no task. The completion has already run when the call returns, so the
    // count is checked before any settle(), and it must have gone up by exactly one.
    EXPECT_FALSE(call());
    EXPECT_EQ(refused, before + 1);
  }
  mztest::settle();
  EXPECT_FALSE(cached);
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(OrdersTest, AFirstPageAnswersFromTheCacheThenFromTheServerAndReplacesTheCache) {
  http->on("POST", kTradesPath).json(fixture("trades-page.json"));
  std::vector<std::string> answers;
  // Writes cache and server answers into one list, so the comparisons below check their order as
  // well as their content.
  auto run = [&](std::int32_t page) {
    S::getTradeListWithCategory("all", "wait_send", page,
                                [&](std::vector<MZOrderModel> t) { answers.push_back("cache " + std::to_string(t.size())); },
                                {[&](platform::Result<MZTradePage> p) {
                                   ASSERT_TRUE(p) << p.error();
                                   answers.push_back("server " + std::to_string(p->trades.size()) + (p->has_next ? " more" : ""));
                                 },
                                 "page"});
    mztest::settle();
  };
  // The cache block is called even when nothing is stored, with an empty list.
  run(1);
  EXPECT_EQ(answers, (std::vector<std::string>{"cache 0", "server 2 more"}));
  answers.clear();
  // The two cached trades are those that the first run stored from the server's reply.
  run(1);
  EXPECT_EQ(answers, (std::vector<std::string>{"cache 2", "server 2 more"}));
  answers.clear();
  // Later pages do not call the cache block at all.
  run(2);
  EXPECT_EQ(answers, std::vector<std::string>{"server 2 more"});
  // The buyer list keeps a page of its own.
  answers.clear();
  // Nothing is stored for this buyer yet, so the cache answer is empty although the category page
  // above is filled.
  S::getTradeListForUserWithFansId(12, 2, 0, 1, [&](auto t) { answers.push_back("cache " + std::to_string(t.size())); },
                                   ignore<MZTradePage>());
  mztest::settle();
  EXPECT_EQ(answers, std::vector<std::string>{"cache 0"});
  std::optional<platform::Result<MZTradePage>> cached;
  // Still two trades with has_next set after the read of page 2: the flag is stored with the
  // trades, and the later page was not added to them.
  S::loadTradesFromCacheWithCondition(MZOrderCacheCondition::forList("all", "wait_send"), into(cached));
  mztest::settle();
  ASSERT_TRUE(cached && *cached);
  EXPECT_EQ((*cached)->trades.size(), 2u);
  EXPECT_TRUE((*cached)->has_next);
}

TEST_F(OrdersTest, TheCachedPageComesFirstWhicheverArrivesFirst) {
  // Without a hold both answers would come in the same settle(); held back, the server cannot
  // answer until released, so the cached page has to arrive on its own.
  http->on("POST", kTradesPath).json(fixture("trades-page.json")).hold();
  std::vector<std::string> answers;
  S::getTradeListForUserWithFansId(12, 2, 0, 1, [&](auto) { answers.push_back("cache"); },
                                   {[&](platform::Result<MZTradePage>) { answers.push_back("server"); }, "page"});
  mztest::settle();
  EXPECT_EQ(answers, std::vector<std::string>{"cache"});
  http->releaseHeld();
  mztest::settle();
  EXPECT_EQ(answers, (std::vector<std::string>{"cache", "server"}));
}

TEST_F(OrdersTest, ADamagedFirstPageIsAnErrorAndKeepsTheCachedPage) {
  const auto condition = MZOrderCacheCondition::forList("all", "wait_send");
  // Puts one trade into the cache directly, under the same condition that the list call below
  // uses, so there is a page to lose.
  CoreDataManagerOrder::saveOrderArray({trade("E1", "2026-01-01 08:00:00")}, condition);
  auto damaged = fixture("trades-page.json");
  // The first trade of the reply stays good, yet the whole page has to fail.
  damaged["response"]["trades"][1].erase("trade_memo");
  http->on("POST", kTradesPath).json(damaged);
  std::optional<platform::Result<MZTradePage>> page;
  S::getTradeListWithCategory("all", "wait_send", 1, nullptr, into(page));
  mztest::settle();
  // This checks that the completion ran, and the next line that its result is an error.
  ASSERT_TRUE(page);
  ASSERT_FALSE(*page);  // never an empty page: that would say the shop has no trades
  EXPECT_EQ(page->error().domain, platform::kJsonMappingDomain);
  std::optional<platform::Result<MZTradePage>> cached;
  S::loadTradesFromCacheWithCondition(condition, into(cached));
  mztest::settle();
  // The trade stored at the start is still there; a reply that does not map leaves the cache
  // alone.
  EXPECT_EQ((*cached)->trades.size(), 1u);
}

TEST_F(OrdersTest, AnEmptyFirstPageEmptiesTheCachedPage) {
  const auto condition = MZOrderCacheCondition::forList("all", "wait_send");
  CoreDataManagerOrder::saveOrderArray({trade("E1", "2026-01-01 08:00:00")}, condition);
  // The flag comes as a text here and must be read by its meaning: "false" means no next page. An
  // empty list is a valid answer, unlike the damaged page in the test above.
  http->on("POST", kTradesPath).json({{"response", {{"trades", json::array()}, {"has_next", "false"}}}});
  std::optional<platform::Result<MZTradePage>> page;
  // This overload has a page size in place of the cache block, but its first page replaces the
  // stored one all the same.
  S::getTradeListWithCategory("all", "wait_send", 1, 8, into(page));
  mztest::settle();
  ASSERT_TRUE(page && *page);
  EXPECT_FALSE((*page)->has_next);
  std::optional<platform::Result<MZTradePage>> cached;
  S::loadTradesFromCacheWithCondition(condition, into(cached));
  mztest::settle();
  EXPECT_TRUE((*cached)->trades.empty());
}

TEST_F(OrdersTest, ChangeCallsSucceedExactlyWithoutAnError) {
  const auto t = trade("E1", "2026-01-01 08:00:00");
  http->on("POST", "/gw/oauthentry/mzv.trade.memo/1.0.0/update").json({{"response", json::object()}});
  // Closing ignores this flag, whereas delivery below depends on its own flag inside shipping.
  http->on("POST", "/gw/oauthentry/mzv.trade/1.0.0/close").json({{"response", {{"is_success", false}}}});
  http->on("POST", "/gw/oauthentry/mzv.trade.price/1.0.0/update").json({{"error_response", {{"code", 41001}, {"msg", "改价失败"}}}});
  http->on("POST", "/gw/oauthentry/mzv.logistics.online/1.0.0/confirm").json({{"response", {{"shipping", {{"is_success", "true"}}}}}});
  http->on("POST", "/gw/oauthentry/mzv.trade/1.0.0/get").json({{"response", {{"trade", orderstest::tradeJson(1)}}}});
  // Declared before the calls because the completions write to them by reference; all five calls
  // are then finished by one settle().
  std::optional<platform::Result<bool>> memo, close, price, deliver;
  std::optional<platform::Result<MZOrderModel>> detail;
  S::updateTradeMemoWithTid("E1", "备注", into(memo));
  S::closeOrderWithOrderId("E1", 1, into(close));
  S::updateOrderPriceWithOrderId("E1", "1", "0", into(price));
  S::sendOrderWithOrder(t, t.orders, "", "", into(deliver));
  S::getOrderDetailWithOrderId("E1", into(detail));
  mztest::settle();
  EXPECT_TRUE(**memo);
  EXPECT_TRUE(**close);  // the flag is not read: no error is success
  ASSERT_FALSE(*price);
  // The message of the gateway's error reaches the caller unchanged.
  EXPECT_EQ(price->error().message, "改价失败");
  EXPECT_TRUE(**deliver);
  EXPECT_EQ((*detail)->tid, "E20260101000000000000002");
}

TEST(DeliveryParameters, PartialDeliveryNamesTheChosenItemsAndEmptyTextsMeanNoExpress) {
  auto t = trade("E1", "2026-01-01 08:00:00");
  auto third = t.orders[0];
  // Gives the copied item an oid of its own, so the trade has the three items 9001, 9002 and 9003.
  third.oid = 9003;
  t.orders.push_back(third);
  struct Case {
    const char* name;
    std::vector<MZOrderProductModel> chosen;
    std::string company, number, oids, noExpress;
  };
  // Item ids are listed when fewer items are chosen than the trade has, in the order they were
  // chosen; with all of them chosen the text stays empty. No express is "1" when company and
  // number are both empty, so a number alone still gives "0".
  const std::vector<Case> cases = {
      {"two of three, in the chosen order", {t.orders[2], t.orders[0]}, "3", "YT1", "9003,9001", "0"},
      {"all three", t.orders, "3", "YT1", "", "0"},
      {"no company and no number", {t.orders[1]}, "", "", "9002", "1"},
      {"a number without company", t.orders, "", "YT1", "", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = S::deliveryParameters(t, c.chosen, c.company, c.number);
    EXPECT_EQ(p["oids"], c.oids);
    EXPECT_EQ(p["is_no_express"], c.noExpress);
    EXPECT_EQ(p["out_stype"], c.company);
    EXPECT_EQ(p["out_sid"], c.number);
  }
}

TEST(DeliveryReply, OnlyATrueShippingFlagIsSuccess) {
  // Texts such as "TRUE", "Yes" and "1" count as true, and so does a number other than 0. A flag
  // that is missing, or that stands outside shipping, counts as false, as does a shipping value
  // that is not an object.
  const std::vector<std::pair<json, bool>> cases = {
      {{{"shipping", {{"is_success", "TRUE"}}}}, true}, {{{"shipping", {{"is_success", "Yes"}}}}, true},
      {{{"shipping", {{"is_success", "1"}}}}, true},    {{{"shipping", {{"is_success", 2}}}}, true},
      {{{"shipping", {{"is_success", "no"}}}}, false},  {{{"shipping", {{"is_success", 0}}}}, false},
      {{{"shipping", json::object()}}, false},          {{{"is_success", true}}, false},
      {{{"shipping", "true"}}, false},
  };
  for (const auto& [response, success] : cases) {
    SCOPED_TRACE(response.dump());
    auto got = S::deliveryFromReply({{"response", response}});
    // A false or missing flag is not an error: the result is good and holds false, which the next
    // line compares.
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, success);
  }
}

TEST_F(OrdersTest, CategoriesHandOverTheStoredReplyFirstThenTheServers) {
  std::vector<std::string> seen;
  auto ask = [&] {
    // One completion serves both answers, so it runs twice for each call. The origin tells them
    // apart, and a missing stored reply arrives as an error result, noted here as "stored none".
    S::getOrderCategoryWithResultBlock(
        {[&](platform::Result<std::vector<MZOrderCategory>> r, PLReplyOrigin origin) {
           if (origin == PLReplyOrigin::Stored) {
             seen.push_back(r ? "stored " + std::to_string(r->size()) : "stored none");
             return;
           }
           seen.push_back(r ? "server " + std::to_string(r->size()) : "error " + r.error().message);
         },
         "categories"});
    mztest::settle();
  };
  {
    // The scripted gateway lasts for this block, so each of the three blocks can give a different
    // answer while the stored reply carries over from one to the next.
    mztest::ScriptedHttp down;
    down->on("POST", "/gw/oauthentry/mzv.tradecategories/1.0.0/get").fail(-1009, "offline");
    ask();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"stored none", "error offline"}));
  seen.clear();
  {
    mztest::ScriptedHttp up;
    up->on("POST", "/gw/oauthentry/mzv.tradecategories/1.0.0/get").json(fixture("categories.json"));
    ask();
    auto damaged = fixture("categories.json");
    damaged["response"]["categories"][0].erase("name");
  }
  // The failed call before left nothing behind, so the stored answer is still missing here.
  EXPECT_EQ(seen, (std::vector<std::string>{"stored none", "server 2"}));
  seen.clear();
  {
    mztest::ScriptedHttp damagedServer;
    auto damaged = fixture("categories.json");
    damaged["response"]["categories"][0].erase("name");
    damagedServer->on("POST", "/gw/oauthentry/mzv.tradecategories/1.0.0/get").json(damaged);
    ask();
  }
  ASSERT_EQ(seen.size(), 2u);
  // These are the categories stored by the good reply before; the damaged reply does not hide
  // them.
  EXPECT_EQ(seen[0], "stored 2");
  // Searching back from position 0 finds the word only at the very start, so this tests the
  // beginning and leaves the mapper's own message open.
  EXPECT_EQ(seen[1].rfind("error", 0), 0u);
}

TEST_F(OrdersTest, TradingSettingsReadStoredThenFreshAndUpdateByType) {
  http->on("POST", "/gw/oauthentry/mzv.trading.setting/1.0.0/get").json(fixture("trade-settings.json"));
  std::vector<std::string> seen;
  // The first round finds nothing stored and saves the server's reply; the second one gets it back
  // with its 60 minutes before the server answers again.
  for (int round = 0; round < 2; ++round) {
    MZTradeNotifyService::getTradeSettingsWithResult(
        {[&](platform::Result<MZTradeNotifyModel> s, PLReplyOrigin origin) {
           if (origin == PLReplyOrigin::Stored) {
             seen.push_back(s ? "stored " + std::to_string(s->auto_cancel_minutes) : "stored none");
             return;
           }
           seen.push_back(s ? "server" : "error");
         },
         "settings"});
    mztest::settle();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"stored none", "server", "stored 60", "server"}));

  MZTradeNotifyModel s;
  // Auto cancel itself stays off, so type 1 must send the flag alone and leave these 10 minutes
  // out. Auto urge is on, so type 2 sends its 20 minutes as well.
  s.auto_cancel_minutes = 10;
  s.is_auto_urge = true;
  s.auto_urge_minutes = 20;
  s.is_send_pay_success = true;
  // Each type picks its own fields from the same model, so changing one setting does not send the
  // others. A type that is not known, such as 7, gives an empty object.
  const std::vector<std::pair<std::int32_t, json>> cases = {
      {1, {{"is_auto_cancel", false}}},
      {2, {{"is_auto_urge", true}, {"auto_urge_minutes", 20}}},
      {3, {{"is_send_pay_success", true}}},
      {4, {{"is_send_when_deliver", false}}},
      {7, json::object()},
  };
  for (const auto& [type, sent] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(MZTradeNotifyService::updateParameters(type, s), sent);
  }
}

}  // namespace
