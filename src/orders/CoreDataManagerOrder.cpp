/*
 * Keeps pages of trades in a local cache, one set per shop, and puts trades in newest-first order.
 * Reading, saving and deleting take the current shop's id on the caller's side, then hand a block
 * to one shared queue, where rows are found by the page's predicate or by tid. A read maps the
 * rows back to models, sorts them and answers on the main loop. A save deletes the page's old rows
 * and inserts the new ones before saving the context. Sorting works out a key per trade first and
 * then compares the keys.
 */
#include "orders/CoreDataManagerOrder.h"

#include <algorithm>
#include <numeric>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "service/CoreDataEntityDeclaration.h"
#include "service/MZCacheQueue.h"

using platform::Predicate;

namespace {

const CoreDataEntityDeclaration declaredEntities{Order::kEntityName};

constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kTimeZone = "Asia/Shanghai";

// Makes a new formatter at each call. On failure it logs and returns null, which callers must
// check: the sort then leaves its input as it is, and a text gives no date.
std::shared_ptr<platform::DateFormatter> tradeTimes() {
  auto made = platform::DateFormatter::make(kTimePattern, kTimeZone);
  if (!made) {
    platform::logError("trade times unreadable: " + made.error().describe());
    return nullptr;
  }
  return std::move(made).value();
}

// Rows of the condition's page. A buyer's page holds the rows saved without category and state,
// so it never takes in the category pages that list the same buyer's trades.
Predicate pageOf(std::int64_t team, const MZOrderCacheCondition& c) {
  // Both ids are matched as decimal text, so the rows must store them in that form for a saved
  // page to be found again.
  if (c.isBuyer()) {
    return Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("fans_id", std::to_string(c.fans_id)),
                             Predicate::equal("fans_type", c.fans_type),
                             Predicate::equal("buyer_id", std::to_string(c.buyer_id)),
                             Predicate::equal("state", std::string()), Predicate::equal("category", std::string())});
  }
  return Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("state", c.state),
                           Predicate::equal("category", c.category)});
}

// The queue is built at the first call and shared by all three operations, so a read asked for
// after a save runs after it.
MZCacheQueue& cache() {
  static MZCacheQueue queue("orders.cache.trades");
  return queue;
}

void perform(MZCacheQueue::Work work) { cache().perform(std::move(work)); }

// An id of zero or below counts as no shop, like a missing one, so callers need a single check.
std::optional<std::int64_t> currentTeamId() {
  auto team = MZKeyChainController::sharedInstance()->shopId();
  if (!team || *team <= 0) return std::nullopt;
  return team;
}

// Tells whether a is the larger number without converting it, so tids of any length cannot
// overflow. It relies on there being no leading zeros: "10" beats "9" by length, "42" beats "41"
// by text.
bool digitsBefore(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() > b.size();
  return a > b;
}

}  // namespace

MZTradeOrder::Key MZTradeOrder::keyOf(const MZOrderModel& trade, const platform::DateFormatter& dates) {
  Key key;
  key.time = dates.parse(trade.shownTime());
  key.tid = trade.tid;
  // The first character is skipped and reading stops at the first non-digit: "E0042x7" gives
  // "0042", then "42". A tid of one character or none leaves the number unset, which differs from
  // "0".
  if (trade.tid.size() >= 2) {
    std::string digits;
    for (std::size_t i = 1; i < trade.tid.size() && trade.tid[i] >= '0' && trade.tid[i] <= '9'; ++i) digits += trade.tid[i];
    // For all zeros, or no digits at all, the search returns npos; the min turns that into the
    // full length, so everything is erased and the next line puts "0".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    key.number = digits.empty() ? "0" : digits;
  }
  return key;
}

bool MZTradeOrder::before(const Key& a, const Key& b) {
  if (a.time != b.time) {
    // Here the times differ, so at most one is missing. The trade that has a time goes first.
    if (!a.time || !b.time) return a.time.has_value();
    return *a.time > *b.time;
  }
  if (a.number != b.number) {
    if (!a.number || !b.number) return a.number.has_value();
    return digitsBefore(*a.number, *b.number);
  }
  return a.tid > b.tid;
}

void MZTradeOrder::sort(std::vector<MZOrderModel>& trades) {
  auto dates = tradeTimes();
  // Without a formatter no key can be built, so the trades keep the order they came in.
  if (!dates) return;
  // Times are parsed once per trade here instead of again in each comparison.
  std::vector<Key> keys;
  keys.reserve(trades.size());
  for (const auto& t : trades) keys.push_back(keyOf(t, *dates));
  std::vector<std::size_t> order(trades.size());
  // Indices are sorted in place of trades, so keys[i] keeps belonging to trades[i] throughout. An
  // order of {2, 0, 1} then moves trades[2] to the front.
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(keys[a], keys[b]); });
  std::vector<MZOrderModel> sorted;
  sorted.reserve(trades.size());
  for (auto i : order) sorted.push_back(std::move(trades[i]));
  trades = std::move(sorted);
}

std::optional<platform::TimePoint> CoreDataManagerOrder::getDateFromString(std::string_view text) {
  auto dates = tradeTimes();
  return dates ? dates->parse(text) : std::nullopt;
}

void CoreDataManagerOrder::readOrdersWithLimit(std::int32_t limit, const MZOrderCacheCondition& condition,
                                               TradesBlock completedBlock) {
  // The shop is read before the work is queued and captured by value, so a change of shop while
  // the work waits does not redirect it.
  const auto team = currentTeamId();
  if (!team || condition.selectsNothing() || limit <= 0) {
    return MZCacheQueue::answerOnMain(std::move(completedBlock),
                                      platform::Result<std::vector<MZOrderModel>>(std::vector<MZOrderModel>{}));
  }
  perform([team = *team, limit, condition, completedBlock](platform::ManagedObjectContext& context) {
    // The inner lambda gives MZ_TRY something to return from: an error ends the read there, and
    // the line after it still answers the caller once, with the trades or the error.
    auto read = [&]() -> platform::Result<std::vector<MZOrderModel>> {
      // Stored order: with more rows than the limit (a refresh of a longer page), the first saved are read.
      MZ_TRY(auto rows, MZCacheQueue::fetchRows(context, {Order::kEntityName, pageOf(team, condition), {},
                                                          static_cast<std::size_t>(limit)}));
      std::vector<MZOrderModel> trades;
      for (const auto& row : rows) {
        // A row that cannot be mapped fails the whole read; no partial list is answered.
        MZ_TRY(auto flat, Order::record().fromRow(*row));
        trades.push_back(Order::convertMZOrderModel(flat));
      }
      MZTradeOrder::sort(trades);
      return trades;
    };
    MZCacheQueue::answerOnMain(completedBlock, read());
  });
}

void CoreDataManagerOrder::saveOrderArray(const std::vector<MZOrderModel>& trades, const MZOrderCacheCondition& condition) {
  const auto team = currentTeamId();
  if (!team || condition.selectsNothing()) return;
  std::vector<platform::StoreDictionary> rows;
  rows.reserve(trades.size());
  // The rows are made before queueing, so the block carries finished values and does not need the
  // caller's trades.
  for (const auto& t : trades) rows.push_back(Order::record().toRow(Order::rowOf(t, condition, *team)));
  perform([team = *team, rows = std::move(rows), condition](platform::ManagedObjectContext& context) {
    auto replace = [&]() -> platform::Result<void> {
      // The old rows are fetched without a limit and before the inserts, so the deletion takes the
      // whole former page and none of the new rows. With no trades given, the page ends up empty.
      MZ_TRY(auto old, MZCacheQueue::fetchRows(context, {Order::kEntityName, pageOf(team, condition), {}, std::nullopt}));
      for (const auto& row : old) context.deleteObject(row);
      for (const auto& values : rows) MZ_TRY_VOID(context.insertNewObject(Order::kEntityName, values));
      return platform::success();
    };
    if (auto replaced = replace(); !replaced) {
      // Drops the pending deletions and inserts, so the former page stays and a later save on this
      // context does not write half a replacement.
      context.rollback();
      return platform::logError("Error is " + replaced.error().describe());
    }
    (void)MZCacheQueue::saveOrLog(context, "save trade page");
  });
}

void CoreDataManagerOrder::deleteOrderArray(const std::vector<MZOrderModel>& trades) {
  const auto team = currentTeamId();
  if (!team || trades.empty()) return;
  perform([team = *team, trades](platform::ManagedObjectContext& context) {
    for (const auto& trade : trades) {
      auto rows = MZCacheQueue::fetchRows(
          context, {Order::kEntityName,
                    Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("tid", trade.tid)}), {}, 1});
      if (!rows) return platform::logError("Error is " + rows.error().describe());
      // A trade that is not cached is passed over. The deletions are written together by the save
      // after the loop.
      if (!rows->empty()) context.deleteObject(rows->front());
    }
    (void)MZCacheQueue::saveOrLog(context, "delete cached trades");
  });
}
