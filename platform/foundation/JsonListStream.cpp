#include "platform/foundation/JsonListStream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/foundation/JsonQuickParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/ProcessHeap.h"

namespace platform {

namespace {

// Builds the tree as nlohmann's own DOM parser does (a repeated key's last value wins), except for
// the elements of the array at the sink's path, which are built apart and handed over one by one,
// and within them the values of keys the sink's shape does not read, which are never built.
class StreamingBuilder {
 public:
  using json = nlohmann::json;

  // `rootShape`: what is read of the root value (an element read apart in a run).
  explicit StreamingBuilder(const JsonListSink& sink, const JsonShape* rootShape = nullptr)
      : sink_(sink), rootShape_(rootShape) {}

  json& result() { return root_; }
  const JsonListSink& sink() const { return sink_; }
  // Whether the container open innermost is the streamed list.
  bool inList() const { return !stack_.empty() && stack_.back().list; }

  bool null() { return dropsValue() || put(json(nullptr)); }
  bool boolean(bool v) { return dropsValue() || put(json(v)); }
  bool number_integer(json::number_integer_t v) { return dropsValue() || put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return dropsValue() || put(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return dropsValue() || put(json(v)); }
  bool string(json::string_t& v) { return dropsValue() || put(json(std::move(v))); }
  bool binary(json::binary_t& v) { return dropsValue() || put(json(json::binary_t(std::move(v)))); }

  bool key(json::string_t& k) {
    if (dropping_ != 0) return true;
    keyShape_ = nullptr;
    if (const JsonShape* shape = stack_.back().shape; shape && !shape->reads(k, keyShape_)) {
      dropNext_ = true;
      return true;
    }
    key_ = std::move(k);
    return true;
  }
  bool start_object(std::size_t) { return dropsContainer() || open(json::object(), false); }
  bool start_array(std::size_t) { return dropsContainer() || open(json::array(), true); }
  bool end_object() { return endsDropped() || close(); }
  bool end_array() { return endsDropped() || close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  struct Level {
    json* value;
    // Whether this container sits where the path's keys lead so far (the root does).
    bool onPath;
    // The streamed list itself: its elements go to the sink.
    bool list;
    // What is read of this container: of an object its keys, of an array its elements' (null: all).
    const JsonShape* shape = nullptr;
  };

  // A value beginning under a key the shape does not read, or inside such a value: nothing built.
  bool dropsValue() {
    if (dropping_ != 0) return true;
    if (!dropNext_) return false;
    dropNext_ = false;
    return true;
  }
  bool dropsContainer() {
    if (dropping_ == 0 && !dropNext_) return false;
    dropNext_ = false;
    ++dropping_;
    return true;
  }
  bool endsDropped() {
    if (dropping_ == 0) return false;
    --dropping_;
    return true;
  }

  // Where the next value goes: the element built apart when inside the list's element, else under
  // the open container (by key, or appended), else the root.
  json* place(json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *stack_.back().value;
    if (parent.is_object()) {
      // The key is moved in only when it is new; a repeated key keeps it and takes the last value.
      auto [at, inserted] = parent.get_ref<json::object_t&>().try_emplace(std::move(key_));
      at->second = std::move(value);
      return &at->second;
    }
    parent.push_back(std::move(value));
    return &parent.back();
  }

  bool put(json&& value) {
    if (!stack_.empty() && stack_.back().list) {
      sink_.element(std::move(value));
      return true;
    }
    place(std::move(value));
    return true;
  }

  bool open(json&& container, bool isArray) {
    if (!stack_.empty() && stack_.back().list) {
      // An element of the list: built apart, handed over when it closes.
      element_ = std::move(container);
      elementDepth_ = stack_.size() + 1;
      stack_.push_back({&element_, false, false, sink_.rows.get()});
      return true;
    }
    // Under a key, what the key's shape reads; in a list, what the list's does for each element.
    const JsonShape* shape = stack_.empty()                   ? rootShape_
                             : stack_.back().value->is_object() ? keyShape_
                                                                : stack_.back().shape;
    const bool parentOnPath = stack_.empty() || stack_.back().onPath;
    const std::size_t depth = stack_.size();  // keys taken to reach this value
    bool onPath = false;
    if (stack_.empty()) {
      onPath = true;
    } else if (parentOnPath && stack_.back().value->is_object() && depth <= sink_.path.size() &&
               key_ == sink_.path[depth - 1]) {
      onPath = true;
    }
    const bool list = isArray && onPath && depth == sink_.path.size() && !sink_.path.empty();
    json* placed = place(std::move(container));
    stack_.push_back({placed, onPath && !list, list, shape});
    if (list && sink_.begin) sink_.begin();
    return true;
  }

  bool close() {
    stack_.pop_back();
    if (elementDepth_ != 0 && stack_.size() + 1 == elementDepth_) {
      elementDepth_ = 0;
      sink_.element(std::move(element_));
      element_ = json();
    }
    return true;
  }

  const JsonListSink& sink_;
  const JsonShape* rootShape_;
  json root_;
  std::vector<Level> stack_;
  std::string key_;
  // What is read of the value under the key just read.
  const JsonShape* keyShape_ = nullptr;
  // The value under the key just read is dropped; `dropping_`: the containers open in one dropped.
  bool dropNext_ = false;
  std::size_t dropping_ = 0;
  json element_;
  std::size_t elementDepth_ = 0;
};

// What a byte is inside a string: most are copied as they stand.
enum StringByte : unsigned char { kPlain, kQuote, kEscape, kControl, kMultibyte };

constexpr std::array<unsigned char, 256> kStringBytes = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[c] = kControl;
  classes['"'] = kQuote;
  classes['\\'] = kEscape;
  for (int c = 0x80; c < 0x100; ++c) classes[c] = kMultibyte;
  return classes;
}();

// Walks the text once, without nlohmann's per-character bookkeeping (its token copy and position
// count, kept for error messages this road never gives), and feeds the same builder the same calls
// nlohmann's parser would. Any doubt is a refusal: the caller then parses on nlohmann's road. A
// container nested deeper than `limit` (counting the `outer` ones the text lies in) is refused too,
// so a text this road takes needs no scan for its depth first.
class QuickParser {
 public:
  QuickParser(std::string_view text, StreamingBuilder& out, JsonListRuns runs, std::size_t limit, std::size_t outer = 0)
      : at_(reinterpret_cast<const unsigned char*>(text.data())),
        end_(at_ + text.size()),
        out_(out),
        runs_(runs),
        limit_(limit),
        outer_(outer) {}

  bool run() {
    skipSpace();
    // A byte order mark, which nlohmann skips or refuses with its own message.
    if (at_ != end_ && *at_ == 0xEF) return false;
    Next next = Next::kValue;
    for (;;) {
      switch (next) {
        case Next::kValue:
          if (!value(next)) return false;
          break;
        case Next::kKey:
          skipSpace();
          if (at_ == end_ || *at_ != '"' || !string(text_) || !out_.key(text_)) return false;
          skipSpace();
          if (at_ == end_ || *at_ != ':') return false;
          ++at_;
          next = Next::kValue;
          break;
        case Next::kAfter:
          skipSpace();
          if (open_.empty()) return at_ == end_;
          if (at_ == end_) return false;
          if (*at_ == ',') {
            ++at_;
            next = open_.back() ? Next::kKey : Next::kValue;
          } else if (*at_ == (open_.back() ? '}' : ']')) {
            ++at_;
            const bool object = open_.back();
            open_.pop_back();
            if (!(object ? out_.end_object() : out_.end_array())) return false;
          } else {
            return false;
          }
          break;
      }
    }
  }

 private:
  using json = nlohmann::json;
  // What the text holds next.
  enum class Next { kValue, kKey, kAfter };

  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  // One value, or the opening of a container; `next` says what the text holds after it.
  bool value(Next& next) {
    skipSpace();
    if (at_ == end_) return false;
    next = Next::kAfter;
    if ((*at_ == '{' || *at_ == '[') && outer_ + open_.size() + 1 > limit_) return false;
    switch (*at_) {
      case '{':
        ++at_;
        if (!out_.start_object(static_cast<std::size_t>(-1))) return false;
        skipSpace();
        if (at_ != end_ && *at_ == '}') {
          ++at_;
          return out_.end_object();
        }
        open_.push_back(true);
        next = Next::kKey;
        return true;
      case '[':
        ++at_;
        if (!out_.start_array(static_cast<std::size_t>(-1))) return false;
        skipSpace();
        if (at_ != end_ && *at_ == ']') {
          ++at_;
          return out_.end_array();
        }
        if (out_.inList()) {
          if (auto read = listInRuns()) return *read && out_.end_array();
        }
        open_.push_back(false);
        next = Next::kValue;
        return true;
      case '"':
        return string(text_) && out_.string(text_);
      case 't':
        return word("true") && out_.boolean(true);
      case 'f':
        return word("false") && out_.boolean(false);
      case 'n':
        return word("null") && out_.null();
      default:
        return number();
    }
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - at_) < w.size() ||
        std::string_view(reinterpret_cast<const char*>(at_), w.size()) != w) {
      return false;
    }
    at_ += w.size();
    return true;
  }

  static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

  void digits() {
    while (at_ != end_ && digit(*at_)) ++at_;
  }

  // JSON's number grammar; an integer as nlohmann keeps it (unsigned when not negative, signed when
  // negative, a double when it does not fit), a fraction or exponent as the double nearest to it.
  bool number() {
    const auto* start = at_;
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_) return false;
    if (*at_ == '0') {
      ++at_;
    } else if (*at_ >= '1' && *at_ <= '9') {
      digits();
    } else {
      return false;
    }
    bool whole = true;
    if (at_ != end_ && *at_ == '.') {
      ++at_;
      if (at_ == end_ || !digit(*at_)) return false;
      digits();
      whole = false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !digit(*at_)) return false;
      digits();
      whole = false;
    }
    const char* first = reinterpret_cast<const char*>(start);
    const char* last = reinterpret_cast<const char*>(at_);
    if (whole) {
      if (negative) {
        json::number_integer_t v = 0;
        if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last)
          return out_.number_integer(v);
      } else {
        json::number_unsigned_t v = 0;
        if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last)
          return out_.number_unsigned(v);
      }
    }
    // Out of a double's range either way (nlohmann refuses what overflows and keeps what underflows as
    // its C library rounds it): left to nlohmann.
    json::number_float_t v = 0;
    if (auto r = std::from_chars(first, last, v); r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
      return false;
    text_.clear();
    return out_.number_float(v, text_);
  }

  // The bytes of one well-formed UTF-8 character at the cursor, as nlohmann's lexer checks them; 0 if
  // it is not one.
  std::size_t multibyte() const {
    const auto in = [at = at_, end = end_](std::size_t i, unsigned lo, unsigned hi) {
      return static_cast<std::size_t>(end - at) > i && at[i] >= lo && at[i] <= hi;
    };
    const unsigned c = *at_;
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  // Four hex digits after "\u"; -1 if they are not.
  int hex4() {
    if (end_ - at_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const unsigned c = *at_++;
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<int>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<int>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<int>(c - 'A' + 10);
      } else {
        return -1;
      }
    }
    return v;
  }

  static void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // After a backslash: the escape's character(s) appended.
  bool escape(std::string& out) {
    if (at_ == end_) return false;
    switch (*at_++) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const int first = hex4();
    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return false;
    unsigned cp = static_cast<unsigned>(first);
    if (first >= 0xD800 && first <= 0xDBFF) {
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
      at_ += 2;
      const int second = hex4();
      if (second < 0xDC00 || second > 0xDFFF) return false;
      cp = ((cp - 0xD800) << 10) + static_cast<unsigned>(second - 0xDC00) + 0x10000;
    }
    appendUtf8(out, cp);
    return true;
  }

  // At the opening quote: the string's value, its plain runs copied whole.
  bool string(std::string& out) {
    out.clear();
    ++at_;
    const auto* run = at_;
    for (;;) {
      while (at_ != end_ && kStringBytes[*at_] == kPlain) ++at_;
      if (at_ == end_) return false;
      switch (kStringBytes[*at_]) {
        case kQuote:
          out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at_ - run));
          ++at_;
          return true;
        case kEscape:
          out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at_ - run));
          ++at_;
          if (!escape(out)) return false;
          run = at_;
          break;
        case kMultibyte: {
          const std::size_t n = multibyte();
          if (n == 0) return false;
          at_ += n;
          break;
        }
        default:  // a control character, which must be escaped
          return false;
      }
    }
  }

  // Past one value without reading it (its brackets and strings only), for the list's runs: each
  // element is parsed in full later, so what this lets through is refused there.
  bool skipValue() {
    if (at_ == end_) return false;
    if (*at_ == '"') return skipString();
    if (*at_ == '{' || *at_ == '[') {
      std::size_t depth = 0;
      while (at_ != end_) {
        switch (*at_) {
          case '"':
            if (!skipString()) return false;
            continue;
          case '{':
          case '[':
            ++depth;
            break;
          case '}':
          case ']':
            if (--depth == 0) {
              ++at_;
              return true;
            }
            break;
          default:
            break;
        }
        ++at_;
      }
      return false;
    }
    const auto* start = at_;
    while (at_ != end_ && *at_ != ',' && *at_ != ']' && *at_ != '}' && *at_ != ' ' && *at_ != '\n' && *at_ != '\r' &&
           *at_ != '\t') {
      ++at_;
    }
    return at_ != start;
  }

  // At a string's opening quote: past its closing one, escapes stepped over unread.
  bool skipString() {
    for (++at_; at_ != end_; ++at_) {
      if (*at_ == '\\') {
        if (++at_ == end_) return false;
      } else if (*at_ == '"') {
        ++at_;
        return true;
      }
    }
    return false;
  }

  // Inside the streamed list, just past its '[': when it is long enough and the sink reads runs, its
  // elements parsed and read in runs on several threads, up to its ']'. True when they were, false
  // when the text is refused, nothing when the list is left to the element-by-element road.
  std::optional<bool> listInRuns() {
    const JsonListSink& sink = out_.sink();
    if (runs_.least == 0 || runs_.most < 2 || !sink.run || !sink.join) return std::nullopt;
    const auto* start = at_;
    std::vector<std::string_view> elements;
    for (;;) {
      skipSpace();
      const auto* element = at_;
      if (!skipValue()) return false;
      elements.emplace_back(reinterpret_cast<const char*>(element), static_cast<std::size_t>(at_ - element));
      skipSpace();
      if (at_ == end_) return false;
      if (*at_ == ']') break;
      if (*at_ != ',') return false;
      ++at_;
    }
    const std::size_t count = std::min<std::size_t>(runs_.most, elements.size() / runs_.least);
    std::vector<std::unique_ptr<JsonListRun>> runs;
    if (count >= 2) {
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = elements.size() * k / count;
        runs.push_back(sink.run(from, elements.size() * (k + 1) / count - from));
        if (!runs.back()) break;
      }
    }
    if (runs.size() < 2 || !runs.back()) {
      at_ = start;  // too short to share, or a sink that reads one by one
      return std::nullopt;
    }
    ++at_;  // past the list's ']'
    std::vector<char> refused(count, 0);
    // The elements lie in the containers open and the list.
    const std::size_t outer = outer_ + open_.size() + 1;
    const auto readRun = [&elements, &runs, &refused, count, limit = limit_, outer, shape = sink.rows.get()](std::size_t k) {
      const std::size_t from = elements.size() * k / count;
      const std::size_t to = elements.size() * (k + 1) / count;
      static const JsonListSink kWhole;
      // What a run makes outlives its thread: the heap it came from is handed back at rest.
      reachThisThreadsHeap();
      for (std::size_t i = from; i < to; ++i) {
        StreamingBuilder tree(kWhole, shape);
        if (!QuickParser(elements[i], tree, {}, limit, outer).run()) {
          refused[k] = 1;
          return;
        }
        runs[k]->element(std::move(tree.result()));
      }
    };
    // Whatever a run throws is thrown here once every thread is joined.
    std::vector<std::exception_ptr> thrown(count);
    const auto guarded = [&readRun, &thrown](std::size_t k) {
      try {
        readRun(k);
      } catch (...) {
        thrown[k] = std::current_exception();
      }
    };
    std::vector<std::thread> threads;
    std::size_t k = 1;
    try {
      for (; k < count; ++k) threads.emplace_back(guarded, k);
    } catch (const std::system_error&) {
      // No thread to be had: the runs left are read here.
    }
    for (std::size_t here = k; here < count; ++here) guarded(here);
    guarded(0);
    for (auto& thread : threads) thread.join();
    for (auto& e : thrown) {
      if (e) std::rethrow_exception(e);
    }
    if (std::find(refused.begin(), refused.end(), 1) != refused.end()) return false;
    for (auto& run : runs) sink.join(std::move(run));
    return true;
  }

  const unsigned char* at_;
  const unsigned char* end_;
  StreamingBuilder& out_;
  JsonListRuns runs_;
  std::size_t limit_;
  std::size_t outer_;
  // The containers open, innermost last: true for an object.
  std::vector<bool> open_;
  // The string or key being read, moved into the tree once read.
  std::string text_;
};

}  // namespace

JsonListRuns JsonListRuns::forThisMachine() {
  static const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  return {2048, std::min<std::size_t>(cores, 4)};
}

std::optional<nlohmann::json> parseJsonTextQuickly(std::string_view text, const JsonListSink& sink, JsonListRuns runs,
                                                   std::size_t limit) {
  StreamingBuilder builder(sink);
  if (!QuickParser(text, builder, runs, limit).run()) return std::nullopt;
  return std::move(builder.result());
}

std::optional<nlohmann::json> parseJsonTextStreamingList(std::string_view text, const JsonListSink& sink,
                                                         std::size_t limit) {
  if (auto quick = parseJsonTextQuickly(text, sink, JsonListRuns::forThisMachine(), limit)) return quick;
  if (jsonTextNestsDeeperThan(text, limit)) return std::nullopt;
  StreamingBuilder builder(sink);
  if (!nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) return std::nullopt;
  return std::move(builder.result());
}

}  // namespace platform
