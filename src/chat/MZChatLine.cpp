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

// The usual server line read without the JSON library: a flat object whose members are strings
// without \u escapes, integers, booleans or null, its text well-formed UTF-8. Anything else (a
// nested value, a fraction, an escape or a byte it does not take) makes it give up, and the
// general reader reads the line, errors included; so it never accepts what that one refuses.
class QuickLineReader {
 public:
  QuickLineReader(std::string_view text, LineReader& reader) : p_(text.data()), end_(text.data() + text.size()), reader_(reader) {}

  bool read() {
    space();
    if (!take('{')) return false;
    reader_.start_object(0);
    space();
    if (!take('}')) {
      for (;;) {
        std::string key;
        if (!string(&key)) return false;
        reader_.key(key);
        space();
        if (!take(':')) return false;
        space();
        if (!value()) return false;
        space();
        if (take('}')) break;
        if (!take(',')) return false;
        space();
      }
    }
    reader_.end_object();
    space();
    return p_ == end_;
  }

 private:
  void space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  bool value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '"': {
        std::string text;
        if (!string(&text)) return false;
        reader_.string(text);
        return true;
      }
      case 't': return word("true") && reader_.boolean(true);
      case 'f': return word("false") && reader_.boolean(false);
      case 'n': return word("null") && reader_.null();
      default: return integer();
    }
  }
  bool integer() {
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
    if (*start == '-') {
      std::int64_t v = 0;
      auto [at, ec] = std::from_chars(start, p_, v);
      return ec == std::errc() && at == p_ && reader_.number_integer(v);
    }
    std::uint64_t v = 0;
    auto [at, ec] = std::from_chars(start, p_, v);
    return ec == std::errc() && at == p_ && reader_.number_unsigned(v);
  }
  // Copies runs of plain bytes at once; checks UTF-8 as the JSON library does (no overlong forms,
  // no surrogates, nothing past U+10FFFF).
  bool string(std::string* out) {
    if (!take('"')) return false;
    const char* run = p_;
    auto flush = [&] {
      out->append(run, static_cast<std::size_t>(p_ - run));
    };
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        flush();
        ++p_;
        return true;
      }
      if (c == '\\') {
        flush();
        if (++p_ == end_) return false;
        switch (*p_) {
          case '"': out->push_back('"'); break;
          case '\\': out->push_back('\\'); break;
          case '/': out->push_back('/'); break;
          case 'b': out->push_back('\b'); break;
          case 'f': out->push_back('\f'); break;
          case 'n': out->push_back('\n'); break;
          case 'r': out->push_back('\r'); break;
          case 't': out->push_back('\t'); break;
          default: return false;
        }
        run = ++p_;
        continue;
      }
      if (c < 0x20) return false;
      if (c < 0x80) {
        ++p_;
        continue;
      }
      if (!utf8()) return false;
    }
    return false;
  }
  bool utf8() {
    const auto* u = reinterpret_cast<const unsigned char*>(p_);
    const auto left = static_cast<std::size_t>(end_ - p_);
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) { return i < left && u[i] >= lo && u[i] <= hi; };
    std::size_t n = 0;
    if (u[0] >= 0xC2 && u[0] <= 0xDF) {
      n = cont(1) ? 2 : 0;
    } else if (u[0] == 0xE0) {
      n = cont(1, 0xA0) && cont(2) ? 3 : 0;
    } else if ((u[0] >= 0xE1 && u[0] <= 0xEC) || u[0] == 0xEE || u[0] == 0xEF) {
      n = cont(1) && cont(2) ? 3 : 0;
    } else if (u[0] == 0xED) {
      n = cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    } else if (u[0] == 0xF0) {
      n = cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    } else if (u[0] >= 0xF1 && u[0] <= 0xF3) {
      n = cont(1) && cont(2) && cont(3) ? 4 : 0;
    } else if (u[0] == 0xF4) {
      n = cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    }
    p_ += n;
    return n != 0;
  }

  const char* p_;
  const char* end_;
  LineReader& reader_;
};

}  // namespace

platform::Result<ServerLine> parseServerLine(std::string_view bytes) { return readServerLine(bytes, true); }

platform::Result<ServerLine> readServerLine(std::string_view bytes, bool quick) {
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
  if (!quick || !QuickLineReader(text, reader).read()) {
    reader = LineReader();
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) return platform::Error(kErrorDomain, 1, "the line is not JSON");
  }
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
