#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chat/MZChatService.h"
#include "chat/MZPostMessage.h"

namespace platform {
class HttpTask;
}

// Shop content (goods, a voucher group, a collection code) sent to one customer from outside the
// conversation. Every screen that sends such content goes this one way, so the customers tab shows
// each customer who was sent something moved up, from memory and from the store alike.
namespace MZContentToCustomer {

// The customer as the sending screen showed them: a conversation row new to the store carries it.
struct Shown {
  std::string nickname;
  std::optional<std::string> avatar;
  std::int32_t fans_id = 0;
  std::string type;
};

// Sends the message. Once it went out, the inbox's row of the customer moves to the top showing
// it and the stored row follows, whether or not the sending screen is still there; then the
// completion runs (with the error when it did not go out).
std::shared_ptr<platform::HttpTask> send(const MZPostMessage& message, std::optional<Shown> shown,
                                         PLResultCompletion<MZSentMessage> completion);

}  // namespace MZContentToCustomer
