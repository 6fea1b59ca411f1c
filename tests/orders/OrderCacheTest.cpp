/*
 * Exercises the local cache of trades: pages are saved under a condition and the current shop,
 * read back through an asynchronous callback and compared by tid. Reads depend on the sort order
 * in MZTradeOrder, so its comparator is tested separately with random trades, as are the date
 * parsing and the conversion of a stored row back to a trade. Saves are issued without waiting;
 * the read that follows must still see their outcome. The last test runs in a process of its own,
 * because it needs a store where the order entity was never registered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "orders/CoreDataManagerOrder.h"
#include "orders/Order.h"
#include "platform/store/ManagedObjectModel.h"
#include "service/CoreDataManager.h"
#include "tests/orders/OrdersTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

using orderstest::OrdersTest;
using orderstest::trade;

class OrderCacheTest : public OrdersTest {
 protected:
  // Turns the callback into a return value. The callback writes to a local by reference, so it has
  // to arrive during settle(). No answer and an error both fail the expectation and give an empty
  // list, which lets the test go on. The default limit of 8 is above the largest page saved here,
  // 6 trades, so it cuts nothing.
  std::vector<MZOrderModel> read(const MZOrderCacheCondition& condition, std::int32_t limit = 8) {
    std::optional<platform::Result<std::vector<MZOrderModel>>> got;
    CoreDataManagerOrder::readOrdersWithLimit(limit, condition, {[&](auto r) { got = std::move(r); }, "read trades"});
    mztest::settle();
    EXPECT_TRUE(got && *got);
    return got && *got ? **got : std::vector<MZOrderModel>{};
  }
  static std::vector<std::string> tids(const std::vector<MZOrderModel>& trades) {
    std::vector<std::string> out;
    for (const auto& t : trades) out.push_back(t.tid);
    return out;
  }
  const MZOrderCacheCondition listAB = MZOrderCacheCondition::forList("B", "A");
};

// The second save to listAB must remove T1 to T3 and leave T5 and T4, newest first, while T9 and
// T8 on the other two pages survive. Replacing is therefore per condition, not for the whole
// cache.
TEST_F(OrderCacheTest, ASaveReplacesItsPageOnly) {
  const auto other = MZOrderCacheCondition::forList("B", "C");
  // The buyer of these trades (fans_id 12, type 2, buyer 0) is the buyer of the buyer page.
  const auto buyer = MZOrderCacheCondition::forBuyer(12, 2, 0);
  CoreDataManagerOrder::saveOrderArray({trade("T1", "2026-01-01 08:00:00", "", 1), trade("T2", "2026-01-01 09:00:00", "", 1),
                                        trade("T3", "2026-01-01 10:00:00", "", 1)},
                                       listAB);
  CoreDataManagerOrder::saveOrderArray({trade("T9", "2026-01-01 10:00:00", "", 1)}, other);
  CoreDataManagerOrder::saveOrderArray({trade("T8", "2026-01-01 10:00:00", "", 1)}, buyer);
  CoreDataManagerOrder::saveOrderArray({trade("T4", "2026-01-01 08:00:00", "", 1), trade("T5", "2026-01-01 09:00:00", "", 1)},
                                       listAB);
  EXPECT_EQ(tids(read(listAB)), (std::vector<std::string>{"T5", "T4"}));
  EXPECT_EQ(tids(read(other)), std::vector<std::string>{"T9"});
  EXPECT_EQ(tids(read(buyer)), std::vector<std::string>{"T8"});
  // Saving an empty page is how a page gets cleared.
  CoreDataManagerOrder::saveOrderArray({}, buyer);  // a buyer's empty page leaves the category pages that list the buyer
  EXPECT_EQ(read(listAB).size(), 2u);
  EXPECT_TRUE(read(buyer).empty());
  // A condition that names no page reads nothing and saves nothing.
  CoreDataManagerOrder::saveOrderArray({trade("T7", "2026-01-01 10:00:00")}, MZOrderCacheCondition::forList("", "A"));
  EXPECT_TRUE(read(MZOrderCacheCondition::forList("", "A")).empty());
}

// The same condition is used throughout, so the shop alone tells the pages apart. T1 is saved
// under shop 7 and T2 under shop 8; going back to 7 must show T1, neither replaced by T2 nor mixed
// with it.
TEST_F(OrderCacheTest, PagesBelongToTheirShop) {
  CoreDataManagerOrder::saveOrderArray({trade("T1", "2026-01-01 08:00:00")}, listAB);
  chooseShop(8);
  EXPECT_TRUE(read(listAB).empty());
  CoreDataManagerOrder::saveOrderArray({trade("T2", "2026-01-01 08:00:00")}, listAB);
  chooseShop(7);
  EXPECT_EQ(tids(read(listAB)), std::vector<std::string>{"T1"});
  // With this session entry gone, the read still succeeds but is empty: neither T3 nor the T1
  // saved earlier may appear.
  mztest::storeSession({{"prf_ti", nullptr}});
  CoreDataManagerOrder::saveOrderArray({trade("T3", "2026-01-01 08:00:00")}, listAB);
  EXPECT_TRUE(read(listAB).empty());
}

// Saves one full trade and one without goods. What the list shows must survive the round trip; the
// rest comes back at its default, such as a num of 0 or an unset receiver name. Code that needs
// those fields cannot take them from a cached trade.
TEST_F(OrderCacheTest, ACachedTradeKeepsItsListFieldsOnly) {
  auto full = trade("T1", "2026-01-01 08:00:00", "2026-01-01 08:05:00");
  auto bare = trade("T2", "2026-01-01 07:00:00");
  bare.orders.clear();
  CoreDataManagerOrder::saveOrderArray({full, bare}, listAB);
  auto back = read(listAB);
  ASSERT_EQ(back.size(), 2u);
  // T1 comes first since its payment time, 08:05, is later than the 07:00 at which T2 was created.
  const auto& t = back[0];
  EXPECT_EQ(t.fans_info.fans_id, "0");  // "-1" is kept as "0"
  EXPECT_EQ(t.fans_info.buyer_id, "88");
  EXPECT_EQ(t.fans_info.fans_nickname, "小李");
  EXPECT_EQ(t.payment, "59.80");
  EXPECT_EQ(t.status_str, "待发货");
  ASSERT_EQ(t.button_list.size(), 2u);
  EXPECT_EQ(t.button_list[1].toDictionary(), full.button_list[1].toDictionary());
  ASSERT_EQ(t.orders.size(), 2u);
  EXPECT_EQ(t.orders[0].sku_properties_name, "颜色:白;尺码:M");
  EXPECT_EQ(t.orders[1].pic_thumb_path, "https://img.example/302_t.jpg");
  EXPECT_EQ(t.orders[0].num, 0);
  EXPECT_FALSE(t.orders[0].allow_send || t.orders[1].state_str);
  EXPECT_FALSE(t.receiver_name || t.fetch_detail);
  EXPECT_TRUE(t.buyer_message.empty() && t.outer_tid.empty());
  EXPECT_TRUE(back[1].orders.empty());
}

// Goods and buttons are stored as JSON text, so a row may hold text that no longer parses or lacks
// keys. Reading must drop the bad part and keep the rest, without failing the whole trade.
TEST(OrderRows, DamagedStoredListsGiveWhatStillReads) {
  auto row = Order::rowOf(trade("T1", "2026-01-01 08:00:00"), MZOrderCacheCondition::forList("B", "A"), 7);
  EXPECT_NE(row.title.find('\n'), std::string::npos);  // pretty-printed
  // A button kept before every button had to name its action is skipped like any damaged one.
  row.buttonList = R"([{"tool_title": "no icon"}, {"tool_icon": "", "tool_title": "old", "tool_value": "", "new_sign": 1},
                       {"tool_icon": "", "tool_title": "t", "tool_value": "", "new_sign": 1,
                        "tool_type": "goto_native:trade_memo", "tool_parameter": "{}"}])";
  // The trade has two goods but now just one sku entry. Goods are put together by position across
  // the lists, so one is left.
  row.sku = R"(["a"])";
  auto back = Order::convertMZOrderModel(row);
  ASSERT_EQ(back.button_list.size(), 1u);
  EXPECT_EQ(back.button_list[0].tool_title, "t");
  ASSERT_EQ(back.orders.size(), 1u);  // the shortest of the three lists
  // Text that is not JSON counts as an empty list. The sku list still has its one entry, yet
  // without titles there are no goods.
  row.title = "not json";
  row.buttonList = "{";
  back = Order::convertMZOrderModel(row);
  EXPECT_TRUE(back.orders.empty() && back.button_list.empty());
}

// The payment time is used when there is one, otherwise the creation time. E1 (11:00) leads; E2
// was created at 09:00 but paid at 10:00, so it ties with three others. Ties go by the number in
// the tid, highest first: 13, then 12 with its leading zeros ignored, then 2. Comparing as text
// would have put E2 ahead of E13. X has no number and ends the tie, and E9 comes last because its
// time cannot be read.
TEST_F(OrderCacheTest, ReadsComeNewestFirstByPaymentOrCreation) {
  CoreDataManagerOrder::saveOrderArray({trade("E2", "2026-01-01 09:00:00", "2026-01-01 10:00:00"),
                                        trade("E1", "2026-01-01 11:00:00"),
                                        trade("E0000000000000000000000000000012", "2026-01-01 10:00:00", ""),
                                        trade("E13", "2026-01-01 10:00:00"), trade("X", "2026-01-01 10:00:00"),
                                        trade("E9", "bad time")},
                                       listAB);
  EXPECT_EQ(tids(read(listAB)),
            (std::vector<std::string>{"E1", "E13", "E0000000000000000000000000000012", "E2", "X", "E9"}));
}

// Ten saves of one page are issued back to back with no settle between them. The read must find
// the five trades of round 9 and no leftovers from earlier rounds. The times are equal, so the tid
// decides and R9-4 comes first.
TEST_F(OrderCacheTest, SavesAskedTogetherEndWithTheLastPageWhole) {
  for (int round = 0; round < 10; ++round) {
    std::vector<MZOrderModel> page;
    for (int k = 0; k < 5; ++k) page.push_back(trade("R" + std::to_string(round) + "-" + std::to_string(k), "2026-01-01 08:00:00"));
    CoreDataManagerOrder::saveOrderArray(page, listAB);
  }
  EXPECT_EQ(tids(read(listAB)), (std::vector<std::string>{"R9-4", "R9-3", "R9-2", "R9-1", "R9-0"}));
  // Deleting goes by tid: the trade passed in has no creation time, yet the stored one is removed.
  // The unknown tid is ignored, so 5 trades become 4.
  CoreDataManagerOrder::deleteOrderArray({trade("R9-1", ""), trade("nope", "")});
  EXPECT_EQ(read(listAB).size(), 4u);
}

// The comparator must be a strict weak order for any trades, or sorting is undefined.
TEST(TradeOrder, TheOrderKeepsTheLawsOfAStrictWeakOrder) {
  // The trades differ on every run. The seed is put in the trace so that a failing run can be
  // repeated by fixing it here.
  const auto seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // One time is listed twice to make ties more frequent. The empty text, the garbage and month 13
  // stand for times that do not parse.
  const std::vector<std::string> times = {"2026-01-01 10:00:00", "2026-01-01 10:00:00", "2026-01-01 09:59:59",
                                          "", "garbage", "2026-13-01 10:00:00", "2025-12-31 23:59:59"};
  // Tids chosen to be awkward: no digits, equal numbers written differently (E1 and E01), digits
  // followed by a letter, a minus sign, and numbers too long for 64 bits.
  const std::vector<std::string> tids = {"", "E", "E1", "E01", "X1", "E2", "E10", "E1a", "Ea", "E99999999999999999999999",
                                         "F99999999999999999999999", "E100000000000000000000000", "E-5"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  auto dates = platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai").value();
  std::vector<MZOrderModel> trades;
  for (int i = 0; i < 40; ++i) trades.push_back(trade(pick(tids), pick(times), random() % 2 ? pick(times) : ""));
  // Keys are built once, because the loops below compare 40 trades in up to 64,000 triples and
  // parsing the dates every time would be slow.
  std::vector<MZTradeOrder::Key> keys;
  for (const auto& t : trades) keys.push_back(MZTradeOrder::keyOf(t, *dates));
  auto lt = [&](std::size_t a, std::size_t b) { return MZTradeOrder::before(keys[a], keys[b]); };
  // Equivalent means that neither goes before the other, which is how std::sort sees a tie.
  auto eq = [&](std::size_t a, std::size_t b) { return !lt(a, b) && !lt(b, a); };
  const std::size_t n = keys.size();
  for (std::size_t a = 0; a < n; ++a) {
    ASSERT_FALSE(lt(a, a)) << trades[a].tid;
    for (std::size_t b = 0; b < n; ++b) {
      ASSERT_FALSE(lt(a, b) && lt(b, a)) << trades[a].tid << " / " << trades[b].tid;
      // Equivalent trades are the same trade as far as the order goes: same time and tid.
      if (eq(a, b)) {
        // E1 and E01 carry the same number but are different trades, so the order must still
        // separate them.
        ASSERT_EQ(trades[a].tid, trades[b].tid);
      }
      // Both relations have to be transitive. A comparator can pass for "before" and still fail
      // for ties, and that is enough to make sorting undefined.
      for (std::size_t c = 0; c < n; ++c) {
        if (lt(a, b) && lt(b, c)) {
          ASSERT_TRUE(lt(a, c));
        }
        if (eq(a, b) && eq(b, c)) {
          ASSERT_TRUE(eq(a, c));
        }
      }
    }
  }
  // Any arrangement sorts to the same trades in the same order.
  auto sorted = trades;
  MZTradeOrder::sort(sorted);
  for (int round = 0; round < 5; ++round) {
    auto shuffled = trades;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    MZTradeOrder::sort(shuffled);
    for (std::size_t i = 0; i < n; ++i) {
      // Equivalent trades may trade places; nothing else may.
      const auto x = MZTradeOrder::keyOf(shuffled[i], *dates), y = MZTradeOrder::keyOf(sorted[i], *dates);
      ASSERT_FALSE(MZTradeOrder::before(x, y) || MZTradeOrder::before(y, x)) << shuffled[i].tid << " / " << sorted[i].tid;
    }
  }
  // Comparing neighbours is enough here: with the transitivity shown above, no later trade can
  // belong before an earlier one.
  for (std::size_t i = 1; i < n; ++i) {
    ASSERT_FALSE(MZTradeOrder::before(MZTradeOrder::keyOf(sorted[i], *dates), MZTradeOrder::keyOf(sorted[i - 1], *dates)));
  }
}

// 08:00 in Shanghai is midnight UTC, which is 1767225600. Read as UTC, the text would give a value
// 28,800 seconds larger. A date without a time and an empty text give no date at all.
TEST(TradeOrder, DatesAreReadInShanghaiTime) {
  auto date = CoreDataManagerOrder::getDateFromString("2026-01-01 08:00:00");
  ASSERT_TRUE(date);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count(), 1767225600);
  EXPECT_FALSE(CoreDataManagerOrder::getDateFromString("2026-01-01"));
  EXPECT_FALSE(CoreDataManagerOrder::getDateFromString(""));
}

// The trade store registers no entity itself: used before the start-up registered "Order", it must
// answer the store's error and go on. Only a process that never registered the entity shows it, so
// the statement runs in a fresh one.
class OrderCacheBeforeStartUpDeathTest : public accounttest::AccountTest {};

TEST_F(OrderCacheBeforeStartUpDeathTest, ReadsAndWritesAnswerTheStoresErrorWithoutStoppingTheProgram) {
  // The threadsafe style starts the test program anew for the child instead of just forking, so
  // the child does not inherit an entity that an earlier test registered in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells the outcomes apart: 2 means the entity was already registered and the test
  // proves nothing, 1 means the store's error did not arrive, 0 means it did. The text on stderr
  // must match as well, so an unrelated exit with 0 does not pass.
  EXPECT_EXIT(
      {
        signIn();
        if (platform::ManagedObjectModel::named(CoreDataManager::kModelName).entity(Order::kEntityName)) std::_Exit(2);
        const auto page = MZOrderCacheCondition::forList("B", "A");
        CoreDataManagerOrder::saveOrderArray({trade("T1", "2026-01-01 08:00:00")}, page);
        std::optional<platform::Result<std::vector<MZOrderModel>>> got;
        CoreDataManagerOrder::readOrdersWithLimit(8, page, {[&](auto r) { got = std::move(r); }, "read trades"});
        mztest::settle();
        const bool clear = got && !*got && got->error().message.find("no entity \"Order\"") != std::string::npos;
        std::fprintf(stderr, "%s\n", clear ? "answered the store's error" : "no clear error");
        std::fflush(stderr);
        // Straight out: the process has done its part, and its exit handlers are not under test.
        std::_Exit(clear ? 0 : 1);
      },
      testing::ExitedWithCode(0), "answered the store's error");
}

}  // namespace
