// URL and form text against arbitrary bytes: decoding, form parsing, URL parts, the reply cache's
// query reading and the log redaction. A form that parses must encode and parse back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/UrlEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)platform::percentDecode(text);
  (void)platform::percentDecode(text, true);
  (void)platform::parseUrl(text);
  const auto redacted = platform::redactSecrets(text);
  if (platform::redactSecrets(redacted) != redacted) std::abort();  // nothing is left to strip

  // Text round trip: what is percent-encoded decodes to itself.
  auto back = platform::percentDecode(platform::percentEncode(text));
  if (!back || *back != text) std::abort();

  const auto form = platform::parseFormText(text);
  nlohmann::json parameters = nlohmann::json::object();
  for (const auto& [key, value] : form) {
    if (key.find_first_of("[]") != std::string::npos) return 0;  // nested names encode differently
    parameters[key] = value;
  }
  try {
    if (platform::parseFormText(platform::formEncode(parameters)) != form) std::abort();
  } catch (const nlohmann::json::exception&) {
    // Keys that are not UTF-8 cannot be JSON object keys for formEncode's sort.
  }
  return 0;
}
