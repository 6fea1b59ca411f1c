#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// A customer tag of the shop.
class MZCustomerTagModel {
 public:
  std::int32_t tagId = 0;
  std::string name;

  static const platform::JsonModel<MZCustomerTagModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZCustomerTagModel>("MZCustomerTagModel")
                                  .required("id", &MZCustomerTagModel::tagId)
                                  .required("name", &MZCustomerTagModel::name);
    return model;
  }
};
