#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

namespace platform {
class Image;
}

// One message the merchant sends; its JSON text is what the send call carries.
struct MZPostMessage {
  std::string uid;
  std::string fans_type;
  std::string content;
  std::string resource_url;
  std::string response_type;
  // Set only for content from the send-to-customer screen ("goods", "couponGroup"...).
  std::optional<std::string> data_type;
  // The local picture and voice file: only on the record the chat screen shows, never sent.
  std::shared_ptr<platform::Image> currentImage;
  std::optional<std::string> voiceURL;
  std::optional<std::string> message_type;

  static const platform::JsonModel<MZPostMessage>& jsonModel();
  static platform::Result<MZPostMessage> fromJsonText(const std::string& text);

  // The back end reads `data_type` and `voiceURL` as keys that are always there, null when unset;
  // `message_type` appears only when set.
  nlohmann::json toJson() const;
  std::string toJsonText() const;
};
