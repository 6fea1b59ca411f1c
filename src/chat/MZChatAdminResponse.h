/*
 * Holds the decoded reply to an admin-list request: the result code, the admins and the message
 * text.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/MZChatAdmin.h"
#include "platform/foundation/JsonMapper.h"

// A whole admin-list reply.
struct MZChatAdminResponse {
  std::int32_t code = 0;
  std::vector<MZChatAdmin> data;
  std::string msg;

  static const platform::JsonModel<MZChatAdminResponse>& jsonModel() {
    using M = MZChatAdminResponse;
    // All three members are required, so a reply must carry data even when there are no admins to
    // list.
    static const auto model = platform::JsonModel<M>("MZChatAdminResponse")
                                  .required("code", &M::code)
                                  .required("data", &M::data)
                                  .required("msg", &M::msg);
    return model;
  }
};
