/*
 * Flattens JSON parameter objects into form-encoded text, reads such text back, splits absolute
 * URLs, joins paths and masks credentials in text. Encoding runs from formEncode through formPairs
 * and the recursive appendPairs, with percentEncode applied last, so formPairs itself gives raw
 * names and values. parseFormText goes back through percentDecode but leaves bracketed names flat.
 * percentDecode and parseUrl answer malformed input with an empty optional.
 */
#include "platform/foundation/UrlEncoding.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

using Pairs = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The marker counts only as the sole member and over an array. contains() comes before the lookup
// because operator[] on a const object needs the key to exist.
bool isFormSet(const nlohmann::json& value) {
  return value.is_object() && value.size() == 1 && value.contains(kFormSetKey) && value[kFormSetKey].is_array();
}

// Goes depth first, growing the name on the way down: {"a": {"b": [1, 2]}} gives a[b][] with 1,
// then a[b][] with 2. Sets are tested first because a set is itself an object. An empty object,
// array or set adds no pair, so its key is not sent.
void appendPairs(const std::string& key, const nlohmann::json& value, Pairs& out) {
  if (isFormSet(value)) {
    std::vector<std::string> texts;
    for (const auto& v : value[kFormSetKey]) texts.push_back(formValueText(v));
    // unique() drops only equal neighbours, so the sort must come first. Both work on texts: 9, 10
    // and "10" leave "10", then "9", and true merges with 1.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (auto& t : texts) out.emplace_back(key, std::move(t));
  } else if (value.is_object()) {
    for (const auto& [sub, v] : value.items()) appendPairs(key + "[" + sub + "]", v, out);
  } else if (value.is_array()) {
    for (const auto& v : value) appendPairs(key + "[]", v, out);
  } else if (value.is_null()) {
    // Distinct from empty text: null is sent as "key", "" as "key=".
    out.emplace_back(key, std::nullopt);
  } else {
    out.emplace_back(key, formValueText(value));
  }
}

}  // namespace

// Works byte by byte, so "é" in UTF-8 (C3 A9) becomes "%C3%A9"; a space becomes "%20", not "+".
std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: for "%4", i + 2 equals the size 2 and the escape is
      // rejected.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

nlohmann::json formSet(const nlohmann::json& elements) {
  nlohmann::json set = nlohmann::json::object();
  set[kFormSetKey] = elements.is_array() ? elements : nlohmann::json::array({elements});
  return set;
}

std::string formValueText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "1" : "0";
    case nlohmann::json::value_t::null:
      return "";
    case nlohmann::json::value_t::number_float: {
      double d = value.get<double>();
      // A whole number within these bounds loses the fraction that dump() would print: 3.0 gives
      // "3", while 2.5 goes on to dump().
      if (d == static_cast<double>(static_cast<long long>(d)) && d > -1e15 && d < 1e15) {
        return std::to_string(static_cast<long long>(d));
      }
      return value.dump();
    }
    default:
      return value.dump();
  }
}

Pairs formPairs(const nlohmann::json& parameters) {
  Pairs pairs;
  if (!parameters.is_object()) return pairs;
  // nlohmann::json keeps object keys sorted, so the pairs come out in name order.
  for (const auto& [key, value] : parameters.items()) appendPairs(key, value, pairs);
  return pairs;
}

std::string formEncode(const nlohmann::json& parameters) {
  std::string out;
  for (const auto& [name, value] : formPairs(parameters)) {
    if (!out.empty()) out.push_back('&');
    out += percentEncode(name);
    if (value) {
      out.push_back('=');
      out += percentEncode(*value);
    }
  }
  return out;
}

std::map<std::string, std::string> parseFormText(std::string_view text) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  // After the last piece start becomes size + 1, which ends the loop; an empty piece has no "="
  // and is dropped.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos && piece.find('=', eq + 1) == std::string_view::npos) {
      // Decoding comes after the split, so an escaped "%26" or "%3D" stays inside its key or
      // value.
      auto key = percentDecode(piece.substr(0, eq), true);
      auto value = percentDecode(piece.substr(eq + 1), true);
      if (key && value) out[*key] = *value;
    }
    start = end + 1;
  }
  return out;
}

std::optional<UrlParts> parseUrl(std::string_view url) {
  auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  UrlParts parts;
  parts.scheme = std::string(url.substr(0, colon));
  for (char& c : parts.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string_view rest = url.substr(colon + 3);
  auto fragment = rest.find('#');
  if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
  auto pathStart = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, pathStart);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  if (authority.empty()) return std::nullopt;
  // A colon with a "]" after it belongs to a bracketed address: "[::1]" has no port, "[::1]:81"
  // has 81. In "h:" the port stays 0.
  if (auto portColon = authority.rfind(':');
      portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
    std::string_view port = authority.substr(portColon + 1);
    authority = authority.substr(0, portColon);
    if (!port.empty()) {
      // At most five digits keeps stoi from overflowing; the range check after it rejects 0 and
      // anything above 65535.
      if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
      }
      parts.port = std::stoi(std::string(port));
      if (parts.port <= 0 || parts.port > 65535) return std::nullopt;
    }
  }
  if (authority.empty()) return std::nullopt;
  parts.host = std::string(authority);
  std::string_view pathAndQuery = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
  auto q = pathAndQuery.find('?');
  parts.path = std::string(pathAndQuery.substr(0, q));
  if (q != std::string_view::npos) parts.query = std::string(pathAndQuery.substr(q + 1));
  if (parts.path.empty()) parts.path.push_back('/');
  // Covers the whole url, so a space or control byte in the dropped fragment also gives no result.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  return parts;
}

std::string appendPathComponent(std::string_view base, std::string_view component) {
  std::string out(base);
  // Tested before the slashes are stripped: an empty component returns base unchanged, while "/"
  // still makes it end in a slash.
  if (component.empty()) return out;
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out += component;
  return out;
}

namespace {

// Entries must be lower case, since equalsIgnoringCase folds only its first argument.
constexpr std::string_view kSecretNames[] = {"access_token", "refresh_token", "client_secret", "password",
                                             "signature", "token", "sign"};

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Compares whole runs of name characters, so "sign" matches but "design" does not. Names are
// copied through and only the value after them is replaced: "?token=abc&page=2" gives
// "?token=***&page=2".
std::string redactSecrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isNameChar(text[i]) || (i > 0 && isNameChar(text[i - 1]))) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isNameChar(text[end])) ++end;
    const std::string_view name = text.substr(i, end - i);
    out.append(name);
    i = end;
    bool secret = false;
    for (auto s : kSecretNames) secret = secret || equalsIgnoringCase(name, s);
    if (!secret) continue;
    if (i < text.size() && text[i] == '=') {
      // name=value, up to the next pair, fragment or space.
      out.push_back('=');
      ++i;
      std::size_t stop = text.find_first_of("&#; \t\r\n\"'", i);
      if (stop == std::string_view::npos) stop = text.size();
      if (stop > i) out += "***";
      i = stop;
    } else if (i < text.size() && text[i] == '"') {
      // "name": "value" (or a number) in JSON text.
      std::size_t colon = text.find_first_not_of(" \t", i + 1);
      // i still stands on the quote here, so the next round copies it as ordinary text.
      if (colon == std::string_view::npos || text[colon] != ':') continue;
      std::size_t value = text.find_first_not_of(" \t", colon + 1);
      if (value == std::string_view::npos) continue;
      out.append(text.substr(i, value - i));
      i = value;
      if (text[i] == '"') {
        std::size_t close = i + 1;
        while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
        // Both quotes are written even when the text ends before the closing one. A final
        // backslash can carry close past the end, hence the min() below.
        out += "\"***\"";
        i = std::min(close + 1, text.size());
      } else {
        std::size_t stop = text.find_first_of(",}] \t\r\n", i);
        if (stop == std::string_view::npos) stop = text.size();
        out += "***";
        i = stop;
      }
    }
  }
  return out;
}

}  // namespace platform
