#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "platform/net/HttpTask.h"

// The account library's handlers: (task or nothing, result or nothing, error or nothing).
template <class R>
using PLResultBlock = std::function<void(const std::shared_ptr<platform::HttpTask>& task,
                                         const std::optional<R>& result, const std::optional<platform::Error>& error)>;
// Handlers whose result is a reply object as the gateway sent it (null for nothing).
using PLJsonResultBlock =
    std::function<void(const std::shared_ptr<platform::HttpTask>& task, const nlohmann::json& result,
                       const std::optional<platform::Error>& error)>;

namespace placcount {

// The library's own refusal of missing arguments, given before any request.
inline constexpr std::int64_t kArgumentErrorCode = 100001;
platform::Error argumentError(const std::string& text);

}  // namespace placcount

class PLServiceResponse;

namespace placcount {
// The decoded reply object; null when there is none.
nlohmann::json replyObject(const PLServiceResponse& response);
// The reply's "response" object; null when there is none.
nlohmann::json responseObject(const PLServiceResponse& response);
}  // namespace placcount
