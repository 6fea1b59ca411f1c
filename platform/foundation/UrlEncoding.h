#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// Percent-encodes everything but the unreserved characters of RFC 3986 (letters, digits, "-._~").
std::string percentEncode(std::string_view text);
// Decodes %XX escapes; with `plusIsSpace` a "+" reads as a space (form bodies). Nothing when an
// escape is malformed.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace = false);

// The text a parameter value is sent as: text as it is, integers and decimals in their shortest
// form, booleans as 1 and 0, null as nothing.
std::string formValueText(const nlohmann::json& value);

// A set of values as a parameter: sent as the key repeated once per distinct element, in ascending
// order of the elements' texts (no brackets), as the servers read a set.
inline constexpr const char* kFormSetKey = "\x01" "form-set";
nlohmann::json formSet(const nlohmann::json& elements);

// The flat (name, value text) pairs of a parameter object, sorted by name; nested objects give
// name[sub], arrays name[], sets (formSet) name repeated. A null value gives its name with no value.
std::vector<std::pair<std::string, std::optional<std::string>>> formPairs(const nlohmann::json& parameters);

// Form-encodes a parameter object: pairs sorted by key, "key=value" joined by "&". Nested objects
// become key[sub]=value, arrays key[]=value; a null value sends its key alone.
std::string formEncode(const nlohmann::json& parameters);

// Splits a form-encoded text into its pairs; a piece without exactly one "=" or with a bad escape
// is skipped, and a later key replaces an earlier one.
std::map<std::string, std::string> parseFormText(std::string_view text);

// The parts of an absolute URL that the HTTP layer needs.
struct UrlParts {
  std::string scheme;  // lower case
  std::string host;
  int port = 0;       // 0: the scheme's default
  std::string path;   // "/" at least
  std::string query;  // without "?"
};
std::optional<UrlParts> parseUrl(std::string_view url);

// Text for a log line or an error's context: the values of credentials (access_token, token,
// password, client_secret, refresh_token, sign, signature), in URL and form pairs ("name=value")
// and in JSON members ("name": "value"), become "***". Everything else is kept.
std::string redactSecrets(std::string_view text);
inline std::string redactedUrl(std::string_view url) { return redactSecrets(url); }

// Appends a path component with exactly one "/" between base and component.
std::string appendPathComponent(std::string_view base, std::string_view component);

}  // namespace platform
