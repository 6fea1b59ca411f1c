#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// A customer tag of the shop with its auto-tag conditions. A new tag carries the defaults the
// editor compares against: no name, no conditions, nobody tagged.
class MZCustomerTagModel {
 public:
  std::int32_t tagId = 0;
  std::string name;
  // Decimal text with two fraction digits, as the server keeps it; never read through a float.
  std::string amount_limit = "0.00";
  std::int32_t trade_limit = 0;
  std::int32_t points_limit = 0;
  // Read only: never sent.
  std::int32_t user_count = 0;

  static const platform::JsonModel<MZCustomerTagModel>& jsonModel() {
    using M = MZCustomerTagModel;
    static const auto model = platform::JsonModel<M>("MZCustomerTagModel")
                                  .required("id", &M::tagId)
                                  .required("name", &M::name)
                                  .optional("amount_limit", &M::amount_limit)
                                  .optional("trade_limit", &M::trade_limit)
                                  .optional("points_limit", &M::points_limit)
                                  .optional("user_count", &M::user_count);
    return model;
  }
};
