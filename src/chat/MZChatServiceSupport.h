#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonMapper.h"
#include "service/MZBaseService.h"
#include "service/PLServiceResponse.h"

namespace platform {
class HttpTask;
}

// The shared road of the chat back-end calls: never cached, completions on the main loop.
namespace MZChatServiceSupport {

using Reply = std::function<void(const nlohmann::json* reply, const std::optional<platform::Error>& error)>;

std::shared_ptr<platform::HttpTask> get(const MZBaseService& service, const std::string& path, const nlohmann::json& parameters,
                                        Reply reply);
std::shared_ptr<platform::HttpTask> post(const MZBaseService& service, const std::string& path, const nlohmann::json& parameters,
                                         Reply reply);

// A model from JSON, or the mapper's error.
template <class M>
std::pair<std::shared_ptr<M>, std::optional<platform::Error>> map(const nlohmann::json& in) {
  auto mapped = platform::fromJson<M>(in);
  if (!mapped) return {nullptr, mapped.error()};
  return {std::make_shared<M>(std::move(*mapped)), std::nullopt};
}

bool isEmpty(const std::optional<std::string>& text);

}  // namespace MZChatServiceSupport
