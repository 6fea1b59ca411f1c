#pragma once

#include <string>

#include "platform/foundation/JsonMapper.h"

// One customer tag that may claim a voucher.
struct MZVoucherTagModel {
  std::string text;   // the tag's name
  std::string value;  // the tag's id

  friend bool operator==(const MZVoucherTagModel& a, const MZVoucherTagModel& b) {
    return a.value == b.value && a.text == b.text;
  }

  static const platform::JsonModel<MZVoucherTagModel>& jsonModel() {
    using M = MZVoucherTagModel;
    static const auto model =
        platform::JsonModel<M>("MZVoucherTagModel").required("name", &M::text).required("id", &M::value);
    return model;
  }
};
