/*
 * Turns a request record into body text, compresses data, and reads stored dictionaries back.
 * bodyText picks one of two layouts by param_method and puts a verify code into each, made by
 * validCode from the device id, a time and the bundle id. It returns uncompressed text; gzip is a
 * separate step for the caller.
 */
#include "shell/statistics/QuorvinWire.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/UrlEncoding.h"

namespace quorvin_wire {

std::string percentEscape(std::string_view text) { return platform::percentEncode(text); }

std::string md5(std::string_view text) { return platform::md5Hex(text); }

std::string validCode(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += "$$";
    joined += parts[i];
  }
  std::string code = md5(joined);
  for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

std::optional<std::string> gzip(std::string_view data) {
  // The limit of half of uInt's range keeps both the input size and the slightly larger buffer
  // below within zlib's counters, so the casts lose nothing.
  if (data.empty() || data.size() > std::numeric_limits<uInt>::max() / 2) return std::nullopt;
  z_stream stream{};
  // Window bits 31: a 32 KiB window with the gzip header and trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  // For 150 bytes this is floor(151.5 + 12) = 163.
  std::string out(static_cast<std::size_t>(std::floor(static_cast<double>(data.size()) * 1.01 + 12)), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  const auto written = stream.total_out;
  // Comes before the status check so that the failure path frees zlib's state too.
  deflateEnd(&stream);
  // Anything short of the stream's end means the output did not fit the buffer.
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(written);
  return out;
}

std::string jsonText(const nlohmann::json& value) {
  // The library's default handler would throw on text that is not UTF-8.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::int64_t integerOf(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return 0;
  auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return 0;
  if (!it->is_number_float()) return it->get<std::int64_t>();
  const double v = it->get<double>();
  // Out of range or not a number: 0 rather than an undefined conversion.
  if (!std::isfinite(v) || std::abs(v) >= 9.2e18) return 0;
  return static_cast<std::int64_t>(v);
}

std::string bodyText(const nlohmann::json& post, std::int64_t requestTimeMs, const std::string& deviceId,
                     const std::string& bundleId) {
  nlohmann::json copy = post.is_object() ? post : nlohmann::json::object();
  auto method = copy.find("param_method");
  if (method != copy.end() && *method == kVerifyMethod) {
    // Added before the loop so that the code becomes one of the pairs. Keys come out in sorted
    // order: end_time=5&param_method=verify&verify_code=...
    copy["verify_code"] = validCode({deviceId, std::to_string(integerOf(copy, "end_time")), bundleId});
    std::string body;
    for (const auto& [key, value] : copy.items()) {
      if (!body.empty()) body += "&";
      body += key + "=" + percentEscape(value.is_string() ? value.get<std::string>() : jsonText(value));
    }
    return body;
  }
  // The code below is computed over this same number, so the two must change together.
  copy["request_time"] = requestTimeMs;
  copy["verify_code"] = validCode({deviceId, std::to_string(requestTimeMs), bundleId});
  return "data=" + percentEscape(jsonText(copy)) + "&param_method=add";
}

platform::Result<nlohmann::json> dictionaryFromText(std::string_view text) {
  // With exceptions off, bad text gives a discarded value, which also fails the object check.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return platform::Error("quorvin.store", 0, "not an archived dictionary");
  return parsed;
}

}  // namespace quorvin_wire
