#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"

namespace placcount {

// The library's own refusal of missing arguments, given before any request.
inline constexpr std::int64_t kArgumentErrorCode = 100001;
platform::Error argumentError(const std::string& text);

}  // namespace placcount
