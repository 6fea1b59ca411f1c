/*
 * Describes how one freight rule is read from JSON: five strings, each tied to a key of the same
 * name through a single shared mapping table.
 */
#pragma once

#include <string>

#include "platform/foundation/JsonMapper.h"

// One valuation rule of a freight template; fees are decimal texts in fen, shown as yuan.
class MZValuationRuleModel {
 public:
  std::string regions_desc;
  std::string first_amount;
  std::string first_fee;
  std::string additional_amount;
  std::string additional_fee;

  static const platform::JsonModel<MZValuationRuleModel>& jsonModel() {
    using M = MZValuationRuleModel;
    // Built on the first call and reused afterwards. All five keys are registered as required, so
    // a new field needs an entry here too.
    static const auto model = platform::JsonModel<M>("MZValuationRuleModel")
                                  .required("regions_desc", &M::regions_desc)
                                  .required("first_amount", &M::first_amount)
                                  .required("first_fee", &M::first_fee)
                                  .required("additional_amount", &M::additional_amount)
                                  .required("additional_fee", &M::additional_fee);
    return model;
  }
};
