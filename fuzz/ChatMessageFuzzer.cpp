// Server lines of the chat socket against arbitrary bytes: the line reader and every model a pushed
// body or a history item is built into must never crash, and a model that builds must write JSON
// that builds the same model again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "chat/MZChatLine.h"
#include "chat/MZPostMessage.h"
#include "chat/MZSKMessageReceiveModel.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/MZUserMessageModel.h"
#include "fuzz/QuietLog.h"
#include "fuzz/RoundTrip.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto line = MZChatLine::parseServerLine(bytes);
  // The quick reader of the usual line agrees with the JSON library on every input.
  auto general = MZChatLine::readServerLine(bytes, false);
  if (line.ok() != general.ok()) std::abort();
  if (!line && line.error().code != general.error().code) std::abort();
  if (line && (line->reqType != general->reqType || line->status != general->status || line->userMid != general->userMid ||
               line->reqId != general->reqId || line->body != general->body)) {
    std::abort();
  }
  if (line && line->body) {
    if (!line->body->is_object()) std::abort();
    roundTrip<MZSKMessageReceiveModel>(*line->body);
    roundTrip<MZSocketMessageModel>(*line->body);
    roundTrip<MZUserMessageModel>(*line->body);
    if (auto it = line->body->find("user_mid"); it != line->body->end()) (void)MZChatLine::messageIdOf(*it);
  }
  // The same bytes as an outgoing message's JSON text.
  if (auto post = MZPostMessage::fromJsonText(bytes)) {
    auto back = MZPostMessage::fromJsonText(post->toJsonText());
    if (!back || back->toJsonText() != post->toJsonText()) std::abort();
  }
  return 0;
}
