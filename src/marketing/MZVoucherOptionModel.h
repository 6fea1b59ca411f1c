#pragma once

#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// One choice of a voucher picker: the text shown and the value sent or stored. A value the server
// sends as a number reads as its decimal text.
struct MZVoucherOptionItem {
  std::string text;
  std::string value;

  friend bool operator==(const MZVoucherOptionItem&, const MZVoucherOptionItem&) = default;

  static const platform::JsonModel<MZVoucherOptionItem>& jsonModel() {
    using M = MZVoucherOptionItem;
    static const auto model =
        platform::JsonModel<M>("MZVoucherOptionItem").required("text", &M::text).required("value", &M::value);
    return model;
  }
};

// The choices the platform offers the voucher editor's pickers.
struct MZVoucherOptionModel {
  std::vector<MZVoucherOptionItem> quotas;       // per-person claim limits
  std::vector<MZVoucherOptionItem> user_levels;  // member levels
  std::vector<MZVoucherOptionItem> range_types;  // goods ranges
  std::vector<MZVoucherOptionItem> colors;       // WeChat card colours
  std::vector<MZVoucherOptionItem> tags;         // customer tags

  static const platform::JsonModel<MZVoucherOptionModel>& jsonModel() {
    using M = MZVoucherOptionModel;
    static const auto model = platform::JsonModel<M>("MZVoucherOptionModel")
                                  .required("quotas", &M::quotas)
                                  .required("user_levels", &M::user_levels)
                                  .required("range_types", &M::range_types)
                                  .required("colors", &M::colors)
                                  .required("tags", &M::tags);
    return model;
  }
};
