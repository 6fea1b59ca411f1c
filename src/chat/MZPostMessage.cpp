/*
 * Converts an outgoing message to the JSON text of the send call and back, with one field table
 * serving both directions.
 */
#include "chat/MZPostMessage.h"

const platform::JsonModel<MZPostMessage>& MZPostMessage::jsonModel() {
  using M = MZPostMessage;
  // `currentImage` has no entry here, so a message read back from its text comes without a
  // picture.
  static const auto model = platform::JsonModel<M>("MZPostMessage")
                                .required("uid", &M::uid)
                                .required("fans_type", &M::fans_type)
                                .required("content", &M::content)
                                .required("resource_url", &M::resource_url)
                                .required("response_type", &M::response_type)
                                .optional("data_type", &M::data_type)
                                .optional("voiceURL", &M::voiceURL)
                                .optional("message_type", &M::message_type);
  return model;
}

platform::Result<MZPostMessage> MZPostMessage::fromJsonText(const std::string& text) {
  // With exceptions switched off, malformed text yields a discarded value, which the next check
  // turns into an error result.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonNotAnObject, "MZPostMessage: the text is not JSON");
  }
  return platform::fromJson<MZPostMessage>(parsed);
}

nlohmann::json MZPostMessage::toJson() const {
  auto out = platform::toJson(*this);
  if (!data_type) out["data_type"] = nullptr;
  if (!voiceURL) out["voiceURL"] = nullptr;
  return out;
}

// The strings must hold valid UTF-8, since `dump` throws on other bytes.
std::string MZPostMessage::toJsonText() const { return toJson().dump(); }
