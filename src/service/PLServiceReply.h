#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Result.h"
#include "service/PLServiceError.h"

// Small readers the reply mappers of every service share.
namespace PLServiceReply {

// The value at a key path of a reply; null where a level is missing or not an object.
const nlohmann::json& at(const nlohmann::json& reply, std::initializer_list<std::string_view> path);

// A model read from one value of a reply, the error naming what was read.
template <class M>
platform::Result<M> model(const nlohmann::json& value, const std::string& what) {
  auto mapped = platform::fromJson<M>(value);
  if (!mapped) return platform::Error(mapped.error()).addContext(what);
  return mapped;
}

// The entries of a list that map, in the reply's order; one that does not map is left out with a
// warning naming `what`. No list (missing, null, something else in its place), or a list of which
// not one entry maps, is a failure ("服务器请求错误"), so that only a real empty list reads as none.
template <class M>
platform::Result<std::vector<M>> rows(const nlohmann::json& list, const std::string& what) {
  if (!list.is_array()) {
    return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                           PLServiceError::kServerRequestErrorText)
        .addContext(what + ": the reply holds no list");
  }
  std::vector<M> out;
  std::optional<platform::Error> firstFailure;
  for (const auto& entry : list) {
    auto mapped = platform::fromJson<M>(entry);
    if (mapped) {
      out.push_back(std::move(mapped).value());
      continue;
    }
    platform::logWarning(what + ": an entry left out: " + mapped.error().describe());
    if (!firstFailure) firstFailure = mapped.error();
  }
  if (out.empty() && firstFailure) {
    return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                           PLServiceError::kServerRequestErrorText)
        .addContext(what + ": not one entry reads: " + firstFailure->describe());
  }
  return out;
}

// Whether the reply's "response" object (or the reply itself without one) says "is_success": a
// number by its value, a text "true", "yes" or "1" in any case; anything else is no.
bool isSuccess(const nlohmann::json& reply);
platform::Result<bool> success(const nlohmann::json& reply);

// The checked reply as it came: for callers that read the reply themselves.
platform::Result<nlohmann::json> whole(const nlohmann::json& reply);

// Any checked reply is the answer: for operations whose reply carries nothing the caller reads.
platform::Result<void> nothing(const nlohmann::json& reply);

}  // namespace PLServiceReply
