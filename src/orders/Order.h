#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "orders/MZOrderModel.h"
#include "platform/foundation/Result.h"
#include "platform/store/StoreRecord.h"

// Which cached first page a trade list reads and writes: a category and a state of the trade list,
// or one buyer (both codes empty).
struct MZOrderCacheCondition {
  std::string state;
  std::string category;
  std::int64_t fans_id = 0;
  std::int64_t fans_type = 0;
  std::int64_t buyer_id = 0;

  static MZOrderCacheCondition forList(std::string category, std::string state) {
    return {std::move(state), std::move(category), 0, 0, 0};
  }
  static MZOrderCacheCondition forBuyer(std::int64_t fansId, std::int64_t fansType, std::int64_t buyerId) {
    return {"", "", fansId, fansType, buyerId};
  }
  bool isBuyer() const { return fans_id != 0 || buyer_id != 0; }
  // Neither a buyer nor both codes: the condition names no page.
  bool selectsNothing() const { return !isBuyer() && (state.empty() || category.empty()); }
};

// One cached trade as a flat row: the trade's list key, its buyer, its own texts, and its buttons
// and items as JSON texts.
struct OrderRow {
  std::int64_t team_id = 0;
  std::string state;
  std::string category;
  std::string fans_id;
  std::int64_t fans_type = 0;
  std::string buyer_id;
  std::string fans_nickname;
  std::string tid;
  std::string type;
  std::int32_t num = 0;
  std::int32_t feedback_num = 0;
  std::string payment;
  std::string post_fee;
  std::string created;
  std::string pay_time;
  std::optional<std::string> status_str;
  std::string buy_way_str;
  std::string trade_memo;
  std::string buttonList;
  std::string title;
  std::string sku;
  std::string pic_thumb_path;
};

class Order {
 public:
  static constexpr const char* kEntityName = "Order";
  static const platform::StoreRecord<OrderRow>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }

  static OrderRow rowOf(const MZOrderModel& trade, const MZOrderCacheCondition& condition, std::int64_t teamId);
  // The trade a row keeps: its buyer, texts, the buttons that still read and, per item, the title,
  // SKU text and thumbnail (as many items as the shortest of the three lists).
  static MZOrderModel convertMZOrderModel(const OrderRow& row);
  // The buyer's fans_id, "0" when its number is below 0.
  static std::string getFansIdWithOrderModel(const MZOrderModel& trade);
};
