#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/MZUserMessageList.h"
#include "platform/foundation/Result.h"
#include "service/PLListPageReader.h"

// What the chat back-end calls share beyond the service base.
namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text);

// A page of conversations (`data` of the conversation page or the waiting list), each row's unread
// count first put within its bounds (`MZUserMessageModel::boundUnreadCount`); `what` names the page
// in the error of one that cannot be read.
platform::Result<MZUserMessageList> conversationPage(const nlohmann::json& data, const std::string& what);

// The same page read from a reply whose conversations come row by row as the reply is decoded (off
// the main loop), so a page of 100,000 conversations never stands as one tree: each row is bounded
// and read as `conversationPage` reads it, and `finish` answers what `conversationPage` answers for
// the whole `data`, the same errors included (the first row that cannot be read fails the page).
class ConversationPageReader : public PLListPageReader<MZUserMessageList, MZUserMessageModel> {
 public:
  explicit ConversationPageReader(std::string what)
      : PLListPageReader({"data"}, "data_list", &MZUserMessageList::data_list, std::move(what)) {}

 protected:
  bool prepare(nlohmann::json& row) const override;
  void prepared(std::size_t count) const override;
};

}  // namespace MZChatServiceSupport
