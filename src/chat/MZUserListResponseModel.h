#pragma once

#include <cstdint>
#include <string>

#include "chat/MZUserListModel.h"
#include "platform/foundation/JsonMapper.h"

// The whole reply of the customer search.
struct MZUserListResponseModel {
  std::int32_t code = 0;
  std::string msg;
  MZUserListModel data;

  static const platform::JsonModel<MZUserListResponseModel>& jsonModel() {
    using M = MZUserListResponseModel;
    static const auto model = platform::JsonModel<M>("MZUserListResponseModel")
                                  .required("code", &M::code)
                                  .required("msg", &M::msg)
                                  .required("data", &M::data);
    return model;
  }
};
