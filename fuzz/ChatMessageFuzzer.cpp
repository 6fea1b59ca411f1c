// Server lines of the chat socket against arbitrary bytes: the line reader and every model a pushed
// body or a history item is built into must never crash, the quick readers of the usual line and
// message body must agree with the JSON library, and a model that builds must write JSON that
// builds the same model again.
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
               line->reqId != general->reqId)) {
    std::abort();
  }
  if (line && line->message) {
    // A body read straight into its message model is one whose JSON object builds the same model.
    if (line->body || !general->body || nlohmann::json::parse(line->bodyText, nullptr, false) != *general->body) std::abort();
    const auto kind = general->body->value("info_type", nlohmann::json());
    if (kind != "message" && kind != "fenxiao_message") std::abort();
    const auto& fields = MZSKMessageReceiveModel::jsonModel();
    auto built = platform::fromJson<MZSKMessageReceiveModel>(*general->body);
    if (!built || fields.valueString(*built) != fields.valueString(*line->message)) std::abort();
  } else if (line && line->body != general->body) {
    std::abort();
  }
  if (general && general->body) {
    const auto& body = *general->body;
    if (!body.is_object()) std::abort();
    roundTrip<MZSKMessageReceiveModel>(body);
    roundTrip<MZSocketMessageModel>(body);
    roundTrip<MZUserMessageModel>(body);
    if (auto it = body.find("user_mid"); it != body.end()) (void)MZChatLine::messageIdOf(*it);
  }
  // The same bytes as an outgoing message's JSON text.
  if (auto post = MZPostMessage::fromJsonText(bytes)) {
    auto back = MZPostMessage::fromJsonText(post->toJsonText());
    if (!back || back->toJsonText() != post->toJsonText()) std::abort();
  }
  return 0;
}
