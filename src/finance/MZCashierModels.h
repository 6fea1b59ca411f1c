#pragma once

#include <optional>
#include <string>

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

// The cashier's full-reduction offer, as the server's texts (yuan with two decimals).
struct MZCashierActivityModel {
  std::optional<std::string> meet_quota;
  std::optional<std::string> reduce_quota;
  std::optional<std::string> limit_quota;
  static const platform::JsonModel<MZCashierActivityModel>& jsonModel();
};

// The scan discount: whether an offer is set up, the page that sets it up, the offer.
struct MZCashierDiscountModel {
  bool has_activity = false;
  std::string url;
  MZCashierActivityModel activity;
  static const platform::JsonModel<MZCashierDiscountModel>& jsonModel();
};

// A notice over or under the cashier's codes.
struct MZCashierNoticeModel {
  std::string title;
  std::string url;
  bool is_show = false;
  static const platform::JsonModel<MZCashierNoticeModel>& jsonModel();
};

// The text a fixed-amount code encodes and its id (0 when the reply has none).
struct MZCashierFixedCode {
  std::string url;
  std::int64_t id = 0;
};

// The readers of the cashier's gateway replies. A code reply without its text (absent, not a text,
// or empty) is -100004 "服务器请求错误" marked as the server's, so the screens show that text.
namespace MZCashierReplies {
platform::Result<MZCashierDiscountModel> discount(const nlohmann::json& reply);
platform::Result<std::string> selfServiceCode(const nlohmann::json& reply);
platform::Result<MZCashierFixedCode> fixedCode(const nlohmann::json& reply);
platform::Result<MZCashierNoticeModel> notice(const nlohmann::json& reply);
}  // namespace MZCashierReplies
