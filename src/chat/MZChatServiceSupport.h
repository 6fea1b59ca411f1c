#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "chat/MZUserMessageList.h"
#include "platform/foundation/Result.h"

// What the chat back-end calls share beyond the service base.
namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text);

// A page of conversations (`data` of the conversation page or the waiting list), each row's unread
// count first put within its bounds (`MZUserMessageModel::boundUnreadCount`); `what` names the page
// in the error of one that cannot be read.
platform::Result<MZUserMessageList> conversationPage(const nlohmann::json& data, const std::string& what);

}  // namespace MZChatServiceSupport
