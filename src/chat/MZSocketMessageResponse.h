/*
 * Describes the outer layer of a history reply, a code and a message around the page of rows,
 * whose own mapping reads the nested object.
 */
#pragma once

#include <cstdint>
#include <string>

#include "chat/MZSocketMessageData.h"
#include "platform/foundation/JsonMapper.h"

// The whole reply of the history call.
struct MZSocketMessageResponse {
  std::int32_t code = 0;
  std::string msg;
  MZSocketMessageData data;

  // All three keys are declared required, data included, so the mapping does not treat a reply
  // with only code and msg as complete.
  static const platform::JsonModel<MZSocketMessageResponse>& jsonModel() {
    using M = MZSocketMessageResponse;
    static const auto model = platform::JsonModel<M>("MZSocketMessageResponse")
                                  .required("code", &M::code)
                                  .required("msg", &M::msg)
                                  .required("data", &M::data);
    return model;
  }
};
