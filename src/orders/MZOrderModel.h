#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "service/MZServerCustomPageModel.h"

// The buyer of a trade; a buyer is addressed by fans_id, fans_type and buyer_id (either id may be "0").
class MZOrderFansModel {
 public:
  std::string fans_id;
  std::string fans_nickname;
  std::int64_t fans_type = 0;
  std::string buyer_id;

  static const platform::JsonModel<MZOrderFansModel>& jsonModel();
};

// An ordered item of a trade; `oid` names it in a partial delivery.
class MZOrderProductModel {
 public:
  std::int32_t num = 0;
  std::int64_t num_iid = 0;
  std::int64_t oid = 0;
  std::string payment;
  std::string pic_thumb_path;
  std::string price;
  std::string sku_properties_name;
  std::string title;
  std::string total_fee;
  std::optional<std::string> state_str;
  bool allow_send = false;
  bool is_send = false;

  static const platform::JsonModel<MZOrderProductModel>& jsonModel();
};

// Where and by whom a self-pickup trade is collected.
class MZOrderFetchDetailModel {
 public:
  std::string fetcher_name;
  std::string fetcher_mobile;
  std::string shop_state;
  std::string shop_city;
  std::string shop_district;
  std::string shop_address;

  static const platform::JsonModel<MZOrderFetchDetailModel>& jsonModel();
};

// A trade of the shop. Amounts and times are the texts the gateway sends; trades are equal by tid.
class MZOrderModel {
 public:
  std::string tid;
  std::string outer_tid;
  std::int32_t num = 0;
  std::string type;
  std::int32_t feedback_num = 0;
  std::string created;
  std::string pay_time;  // empty: not paid
  std::string payment;
  std::string post_fee;
  std::optional<std::string> status_str;
  std::string buy_way_str;
  std::optional<std::string> receiver_name;
  std::optional<std::string> receiver_mobile;
  std::optional<std::string> receiver_state;
  std::optional<std::string> receiver_city;
  std::optional<std::string> receiver_district;
  std::optional<std::string> receiver_address;
  std::string buyer_message;
  std::string trade_memo;
  MZOrderFansModel fans_info;
  std::vector<MZOrderProductModel> orders;
  std::vector<MZServerCustomPageModel> button_list;
  std::optional<MZOrderFetchDetailModel> fetch_detail;

  static const platform::JsonModel<MZOrderModel>& jsonModel();
  // The time the trade is ordered and shown by: the payment time, or the creation time when unpaid.
  const std::string& shownTime() const { return pay_time.empty() ? created : pay_time; }
  friend bool operator==(const MZOrderModel& a, const MZOrderModel& b) { return a.tid == b.tid; }
};

// A trade state within a category; `code` is sent as "status".
class MZOrderStatus {
 public:
  std::string code;
  std::string name;

  static const platform::JsonModel<MZOrderStatus>& jsonModel();
};

// A trade category of the trade list; `code` is sent as "type".
class MZOrderCategory {
 public:
  std::string code;
  std::string name;
  std::vector<MZOrderStatus> status;

  static const platform::JsonModel<MZOrderCategory>& jsonModel();
};

// A reason the platform offers for closing a trade.
class MZCloseReasonModel {
 public:
  std::int64_t id = 0;
  std::string close_reason;

  static const platform::JsonModel<MZCloseReasonModel>& jsonModel();
};

// A trade's last price change; the origin amounts apply when operation_id is not 0.
class MZOrderPriceLastUpdateModel {
 public:
  std::int64_t operation_id = 0;
  std::string tid;
  std::optional<double> is_allow_preference;
  std::optional<double> recent_payment;
  std::optional<double> recent_post_fee;
  std::optional<double> origin_payment;
  std::optional<double> origin_post_fee;

  static const platform::JsonModel<MZOrderPriceLastUpdateModel>& jsonModel();
};
