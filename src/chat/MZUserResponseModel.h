#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/MZUserModel.h"
#include "platform/foundation/JsonMapper.h"

// The whole reply of the served-customers list.
struct MZUserResponseModel {
  std::int32_t code = 0;
  std::string msg;
  std::vector<MZUserModel> data;

  static const platform::JsonModel<MZUserResponseModel>& jsonModel() {
    using M = MZUserResponseModel;
    static const auto model = platform::JsonModel<M>("MZUserResponseModel")
                                  .required("code", &M::code)
                                  .required("msg", &M::msg)
                                  .required("data", &M::data);
    return model;
  }
};
