#include "chat/MZChatServiceSupport.h"

namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace MZChatServiceSupport
