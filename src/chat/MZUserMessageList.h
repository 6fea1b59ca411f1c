#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "chat/MZUserMessageModel.h"
#include "platform/foundation/JsonMapper.h"

// A page of conversations: the `data` of the conversation page and of the waiting list.
struct MZUserMessageList {
  std::optional<std::int64_t> unread_count;
  std::optional<std::int64_t> message_unread_count;
  std::vector<MZUserMessageModel> data_list;

  static const platform::JsonModel<MZUserMessageList>& jsonModel() {
    using M = MZUserMessageList;
    static const auto model = platform::JsonModel<M>("MZUserMessageList")
                                  .optional("unread_count", &M::unread_count)
                                  .optional("message_unread_count", &M::message_unread_count)
                                  .required("data_list", &M::data_list);
    return model;
  }
};
