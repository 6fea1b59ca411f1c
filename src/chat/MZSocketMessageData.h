/*
 * Describes one page of a chat's history as it arrives in JSON: a count and the rows, each row
 * read through the mapping of MZSocketMessageModel.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "chat/MZSocketMessageModel.h"
#include "platform/foundation/JsonMapper.h"

// The `data` of a history reply: one page of chat rows.
struct MZSocketMessageData {
  std::int32_t marked_count = 0;
  std::vector<MZSocketMessageModel> data_list;

  // The mapping is built on the first call and the same object is returned afterwards, so the
  // reference stays valid.
  static const platform::JsonModel<MZSocketMessageData>& jsonModel() {
    using M = MZSocketMessageData;
    static const auto model = platform::JsonModel<M>("MZSocketMessageData")
                                  .required("marked_count", &M::marked_count)
                                  .required("data_list", &M::data_list);
    return model;
  }
};
