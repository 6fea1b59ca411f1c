#include "chat/MZChatLine.h"

#include <charconv>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

namespace MZChatLine {

namespace {

std::string withLineEnd(const nlohmann::ordered_json& line) { return line.dump() + "\r\n"; }

}  // namespace

std::string accessLine(const std::string& reqId, const std::string& channel, const std::string& token) {
  nlohmann::ordered_json body = {{"token", token}, {"endpoint", "ios"}};
  nlohmann::ordered_json line = {{"version", kVersion},
                                 {"reqType", kAccess},
                                 {"reqId", reqId},
                                 {"requestChannel", channel},
                                 {"body", body.dump()}};
  return withLineEnd(line);
}

std::string heartbeatLine(std::int64_t userMid) {
  nlohmann::ordered_json line = {{"version", kVersion}, {"reqType", kHeartbeat}, {"user_mid", userMid}};
  return withLineEnd(line);
}

std::string lostMessageLine(const std::string& reqId, const std::vector<std::int64_t>& missing) {
  nlohmann::ordered_json body = {{"missing_msgs", missing}};
  nlohmann::ordered_json line = {{"version", kVersion}, {"reqType", kPush}, {"reqId", reqId}, {"body", body.dump()}};
  return withLineEnd(line);
}

std::optional<std::int64_t> messageIdOf(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::nullopt;
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!(d >= -9.2e18 && d <= 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    std::int64_t out = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

namespace {

std::int64_t integerOr0(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return 0;
  return messageIdOf(*it).value_or(0);
}

}  // namespace

platform::Result<ServerLine> parseServerLine(std::string_view bytes) {
  // Every CR LF pair goes; a line without one inside (the usual case) is read where it lies.
  std::string stripped;
  std::string_view text = bytes;
  if (auto at = bytes.find("\r\n"); at != std::string_view::npos) {
    stripped.reserve(bytes.size());
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = bytes.find("\r\n", from)) {
      stripped.append(bytes.substr(from, at - from));
      from = at + 2;
    }
    stripped.append(bytes.substr(from));
    text = stripped;
  }
  // The notices carry their body as JSON text inside the line; both are bounded in depth, as
  // everything after (the mapper, copies) recurses once per level.
  if (platform::jsonTextNestsDeeperThan(text)) return platform::Error(kErrorDomain, 3, "the line is nested too deeply");
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return platform::Error(kErrorDomain, 1, "the line is not JSON");
  if (!parsed.is_object()) return platform::Error(kErrorDomain, 2, "the line is not a JSON object");

  ServerLine line;
  line.reqType = integerOr0(parsed, "reqType");
  line.status = integerOr0(parsed, "status");
  if (auto it = parsed.find("user_mid"); it != parsed.end()) line.userMid = messageIdOf(*it);
  if (auto it = parsed.find("reqId"); it != parsed.end()) {
    if (it->is_string()) {
      line.reqId = it->get<std::string>();
    } else if (it->is_number()) {
      line.reqId = it->dump();
    }
  }
  if (auto it = parsed.find("body"); it != parsed.end() && it->is_string()) {
    const auto& bodyText = it->get_ref<const std::string&>();
    if (platform::jsonTextNestsDeeperThan(bodyText)) {
      return platform::Error(kErrorDomain, 3, "the line's body is nested too deeply");
    }
    auto body = nlohmann::json::parse(bodyText, nullptr, false);
    if (!body.is_discarded() && body.is_object()) line.body = std::move(body);
  }
  return line;
}

}  // namespace MZChatLine
