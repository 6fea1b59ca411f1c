#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// One prepared text the shop's staff pick into a chat.
struct QuickReplyModel {
  // The id on the chat back end; -1 for a reply made here and not yet confirmed by the server.
  std::int64_t replyId = -1;
  std::string content;
  std::int64_t created_time = 0;
  std::int64_t updated_time = 0;
  // Set in a change list for a reply deleted since the mark.
  bool isDelete = false;

  static const platform::JsonModel<QuickReplyModel>& jsonModel() {
    using M = QuickReplyModel;
    static const auto model = platform::JsonModel<M>("QuickReplyModel")
                                  .required("id", &M::replyId)
                                  .optional("content", &M::content)
                                  .optional("created_time", &M::created_time)
                                  .optional("updated_time", &M::updated_time)
                                  .optional("is_delete", &M::isDelete);
    return model;
  }

  // Newest created first; replies created at the same moment keep their order.
  static std::vector<QuickReplyModel> sortReplys(std::vector<QuickReplyModel> replies);
};
