#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orders/MZOrderModel.h"
#include "orders/Order.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Result.h"

// The newest-first order of trades: by shown time (payment, else creation) descending, then by the
// number after the tid's first character descending, then by tid descending. A strict weak order,
// so sorting is defined whatever the input; trades without a readable time come last, and tids too
// short for a number come after those with one.
class MZTradeOrder {
 public:
  struct Key {
    std::optional<platform::TimePoint> time;
    std::optional<std::string> number;  // decimal digits without leading zeros ("0" for none)
    std::string tid;
  };
  static Key keyOf(const MZOrderModel& trade, const platform::DateFormatter& dates);
  static bool before(const Key& a, const Key& b);
  // Stable: trades with equal keys keep their order.
  static void sort(std::vector<MZOrderModel>& trades);
};

// The cached first page of each trade list of the current shop. Operations return at once and run
// one after another on the cache's own queue; a save replaces its page in one transaction.
class CoreDataManagerOrder {
 public:
  using TradesBlock = platform::Completion<platform::Result<std::vector<MZOrderModel>>>;

  // At most `limit` trades of the page, newest first; on the main loop. No shop, or a condition
  // that names no page: an empty list.
  static void readOrdersWithLimit(std::int32_t limit, const MZOrderCacheCondition& condition, TradesBlock completedBlock);
  // Replaces the page with the trades. No shop, or a condition that names no page: nothing happens.
  static void saveOrderArray(const std::vector<MZOrderModel>& trades, const MZOrderCacheCondition& condition);
  // Removes, for each trade, one row of the current shop with its tid.
  static void deleteOrderArray(const std::vector<MZOrderModel>& trades);

  // "yyyy-MM-dd HH:mm:ss" in Asia/Shanghai; another form is no date.
  static std::optional<platform::TimePoint> getDateFromString(std::string_view text);
};
