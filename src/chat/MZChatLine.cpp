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

// Reads the top level of a server line as it is lexed, keeping only the members the client acts
// on: no tree is built for the line, and the body text is taken over, not copied. A member given
// twice counts with its last value, as in a parsed object.
class LineReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  enum Member { kNone, kReqType, kStatus, kUserMid, kReqId, kBody, kMembers };
  bool isObject = false;
  // Each wanted member's last value; containers are kept as an empty array (no use of any).
  std::optional<nlohmann::json> values[kMembers];
  std::optional<std::string> bodyText;

  bool null() override { return scalar(nullptr); }
  bool boolean(bool v) override { return scalar(v); }
  bool number_integer(number_integer_t v) override { return scalar(v); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
  bool string(string_t& v) override {
    if (depth_ == 1 && member_ == kBody) {
      values[kBody].reset();
      bodyText = std::move(v);
      return true;
    }
    return scalar(std::move(v));
  }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (depth_ == 1) member_ = memberNamed(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  static Member memberNamed(const std::string& k) {
    if (k == "reqType") return kReqType;
    if (k == "status") return kStatus;
    if (k == "user_mid") return kUserMid;
    if (k == "reqId") return kReqId;
    if (k == "body") return kBody;
    return kNone;
  }
  template <class V>
  bool scalar(V&& v) {
    if (depth_ == 1 && member_ != kNone) {
      if (member_ == kBody) bodyText.reset();
      values[member_] = nlohmann::json(std::forward<V>(v));
    }
    return true;
  }
  bool open(bool object) {
    if (depth_ == 0) isObject = object;
    if (depth_ == 1 && member_ != kNone) {
      if (member_ == kBody) bodyText.reset();
      values[member_] = nlohmann::json::array();
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
  Member member_ = kNone;
};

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
  LineReader reader;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) return platform::Error(kErrorDomain, 1, "the line is not JSON");
  if (!reader.isObject) return platform::Error(kErrorDomain, 2, "the line is not a JSON object");

  ServerLine line;
  auto integerOr0 = [&](LineReader::Member m) { return reader.values[m] ? messageIdOf(*reader.values[m]).value_or(0) : 0; };
  line.reqType = integerOr0(LineReader::kReqType);
  line.status = integerOr0(LineReader::kStatus);
  if (const auto& v = reader.values[LineReader::kUserMid]) line.userMid = messageIdOf(*v);
  if (const auto& v = reader.values[LineReader::kReqId]) {
    if (v->is_string()) {
      line.reqId = v->get<std::string>();
    } else if (v->is_number()) {
      line.reqId = v->dump();
    }
  }
  if (reader.bodyText) {
    const auto& bodyText = *reader.bodyText;
    if (platform::jsonTextNestsDeeperThan(bodyText)) {
      return platform::Error(kErrorDomain, 3, "the line's body is nested too deeply");
    }
    auto body = nlohmann::json::parse(bodyText, nullptr, false);
    if (!body.is_discarded() && body.is_object()) line.body = std::move(body);
  }
  return line;
}

}  // namespace MZChatLine
