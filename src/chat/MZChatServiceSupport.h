#pragma once

#include <optional>
#include <string>

// What the chat back-end calls share beyond the service base.
namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text);

}  // namespace MZChatServiceSupport
