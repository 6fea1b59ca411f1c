#include "chat/MZChatLine.h"

#include <array>
#include <charconv>
#include <memory>
#include <unordered_map>

#include "chat/MZSKMessageReceiveModel.h"
#include "platform/foundation/JsonMapper.h"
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

// A flat JSON object read without the JSON library, its members handed to `Sink` as the library's
// event reader would hand them: strings (escapes included, \u of the basic plane outside the
// surrogates), integers, booleans and null, its text well-formed UTF-8. Anything else (a nested
// value, a fraction, a surrogate escape or a byte it does not take) makes it give up, and the JSON
// library reads the text, errors included; so it never accepts what that one refuses. The sink
// gives up too by answering false.
template <class Sink>
class FlatObjectReader {
 public:
  FlatObjectReader(std::string_view text, Sink& sink) : p_(text.data()), end_(text.data() + text.size()), sink_(sink) {}

  bool read() {
    space();
    if (!take('{') || !sink_.start_object(0)) return false;
    space();
    if (!take('}')) {
      for (;;) {
        std::string key;
        if (!string(&key) || !sink_.key(key)) return false;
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
    if (!sink_.end_object()) return false;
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
        return string(&text) && sink_.string(text);
      }
      case 't': return word("true") && sink_.boolean(true);
      case 'f': return word("false") && sink_.boolean(false);
      case 'n': return word("null") && sink_.null();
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
      return ec == std::errc() && at == p_ && sink_.number_integer(v);
    }
    std::uint64_t v = 0;
    auto [at, ec] = std::from_chars(start, p_, v);
    return ec == std::errc() && at == p_ && sink_.number_unsigned(v);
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
        // Text with escapes is mostly a body inside a line: room for the rest at once.
        if (out->empty()) out->reserve(static_cast<std::size_t>(end_ - run));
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
          case 'u':
            if (!escapedCodePoint(out)) return false;
            break;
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
  // The four hex digits after \u (p_ on the u, left on the last digit), written as UTF-8. A
  // surrogate gives up: the library pairs them or refuses them.
  bool escapedCodePoint(std::string* out) {
    if (end_ - p_ < 5) return false;
    unsigned cp = 0;
    for (int i = 1; i <= 4; ++i) {
      const char h = p_[i];
      const unsigned digit = h >= '0' && h <= '9' ? unsigned(h - '0')
                             : h >= 'a' && h <= 'f' ? unsigned(h - 'a' + 10)
                             : h >= 'A' && h <= 'F' ? unsigned(h - 'A' + 10)
                                                    : 16u;
      if (digit == 16) return false;
      cp = cp * 16 + digit;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    p_ += 4;
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return true;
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
  Sink& sink_;
};

// The members of a flat message body, kept by the place of their key in the model's field table
// and then read by that table's own field readers, so each value converts exactly as it would from
// the body's JSON object. A member given twice gives up (the object keeps the last; rare enough
// to leave to the library), as does the message that does not build, so that the JSON object road
// reports why.
class MessageBodyReader {
 public:
  using Model = MZSKMessageReceiveModel;
  static constexpr std::size_t kMaxFields = 64;

  bool start_object(std::size_t) { return fields().size() <= kMaxFields; }
  bool end_object() { return true; }
  bool key(std::string& k) {
    const auto& places = placeOfKey();
    auto it = places.find(k);
    place_ = it == places.end() ? kUnknown : it->second;
    return true;
  }
  bool string(std::string& v) { return take(nlohmann::json(std::move(v))); }
  bool number_integer(std::int64_t v) { return take(nlohmann::json(v)); }
  bool number_unsigned(std::uint64_t v) { return take(nlohmann::json(v)); }
  bool boolean(bool v) { return take(nlohmann::json(v)); }
  bool null() { return take(nlohmann::json()); }

  std::shared_ptr<Model> model() {
    const auto& table = fields();
    static const std::size_t infoType = placeOfKey().at("info_type");
    if (!(seen_ >> infoType & 1) || !values_[infoType].is_string()) return nullptr;
    const auto& kind = values_[infoType].get_ref<const std::string&>();
    if (kind != "message" && kind != "fenxiao_message") return nullptr;
    auto out = std::make_shared<Model>();
    platform::json_detail::Failure failure;
    for (std::size_t i = 0; i < table.size(); ++i) {
      const bool missing = !(seen_ >> i & 1) || values_[i].is_null();
      if (missing) {
        if (table[i].required) return nullptr;
        continue;
      }
      if (!table[i].read(values_[i], *out, failure)) return nullptr;
    }
    return out;
  }

 private:
  static constexpr std::size_t kUnknown = kMaxFields;
  static const std::vector<platform::JsonModel<Model>::Field>& fields() { return Model::jsonModel().fields(); }
  static const std::unordered_map<std::string, std::size_t>& placeOfKey() {
    static const auto places = [] {
      std::unordered_map<std::string, std::size_t> out;
      for (std::size_t i = 0; i < fields().size(); ++i) out.emplace(fields()[i].key, i);
      return out;
    }();
    return places;
  }
  bool take(nlohmann::json v) {
    if (place_ == kUnknown) return true;
    if (seen_ >> place_ & 1) return false;
    seen_ |= std::uint64_t{1} << place_;
    values_[place_] = std::move(v);
    return true;
  }

  std::size_t place_ = kUnknown;
  std::uint64_t seen_ = 0;
  std::array<nlohmann::json, kMaxFields> values_;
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
  // A line the flat reader takes nests one level.
  LineReader reader;
  if (!quick || !FlatObjectReader(text, reader).read()) {
    if (platform::jsonTextNestsDeeperThan(text)) return platform::Error(kErrorDomain, 3, "the line is nested too deeply");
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
    auto& bodyText = *reader.bodyText;
    // The usual pushed message goes straight into its model; a flat body is never too deep.
    if (quick && line.reqType == kPush) {
      MessageBodyReader body;
      if (FlatObjectReader(bodyText, body).read()) line.message = body.model();
      if (line.message) {
        line.bodyText = std::move(bodyText);
        return line;
      }
    }
    if (platform::jsonTextNestsDeeperThan(bodyText)) {
      return platform::Error(kErrorDomain, 3, "the line's body is nested too deeply");
    }
    auto body = nlohmann::json::parse(bodyText, nullptr, false);
    if (!body.is_discarded() && body.is_object()) line.body = std::move(body);
  }
  return line;
}

}  // namespace MZChatLine
