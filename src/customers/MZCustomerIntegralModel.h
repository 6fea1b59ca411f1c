#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One point rule of the shop: points given once a customer follows the shop's WeChat account,
// reaches a number of trades or a purchase amount. A rule has exactly one kind of condition.
class MZCustomerIntegralModel {
 public:
  std::int32_t integralId = 0;
  std::string name;
  std::int32_t give_points = 0;
  std::int32_t is_send_notice = 1;
  std::int32_t trade_limit = 0;
  std::int32_t fans_follow = 0;
  // Decimal text with two fraction digits; "0.00" when the rule is not by amount.
  std::string amount_limit = "0.00";

  static const platform::JsonModel<MZCustomerIntegralModel>& jsonModel() {
    using M = MZCustomerIntegralModel;
    static const auto model = platform::JsonModel<M>("MZCustomerIntegralModel")
                                  .required("id", &M::integralId)
                                  .required("name", &M::name)
                                  .required("give_points", &M::give_points)
                                  .required("is_send_notice", &M::is_send_notice)
                                  .required("trade_limit", &M::trade_limit)
                                  .required("fans_follow", &M::fans_follow)
                                  .required("amount_limit", &M::amount_limit);
    return model;
  }
};
