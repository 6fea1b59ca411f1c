#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

// The statistics wire format as pure functions: what a stored request record becomes on the wire.
namespace quorvin_wire {

inline constexpr const char* kVerifyMethod = "verify";

// Every character but letters, digits and "-_.~" as %XX (upper-case) of its UTF-8 bytes.
std::string percentEscape(std::string_view text);
// 32 lower-case hexadecimal digits of the MD5 of the bytes.
std::string md5(std::string_view text);
// The parts joined with "$$", MD5, upper case.
std::string validCode(const std::vector<std::string>& parts);
// gzip (window bits 31) into a buffer of floor(1.01 n + 12) bytes: nothing for empty input, a
// zlib error, or output that does not fit.
std::optional<std::string> gzip(std::string_view data);
// The body text of a request record. Event batches get `request_time` and a verify code over it
// and end with param_method=add; verification requests ("param_method" "verify") become key=value
// pairs with a verify code over their `end_time`.
std::string bodyText(const nlohmann::json& post, std::int64_t requestTimeMs, const std::string& deviceId,
                     const std::string& bundleId);
// Compact JSON text; text that is not UTF-8 is replaced rather than refused.
std::string jsonText(const nlohmann::json& value);
// A stored dictionary read back; refused when the text is not a JSON object.
platform::Result<nlohmann::json> dictionaryFromText(std::string_view text);
// A whole number field of a record; 0 when absent or not a number.
std::int64_t integerOf(const nlohmann::json& record, const char* key);

}  // namespace quorvin_wire
