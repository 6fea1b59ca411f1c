#include "platform/foundation/JsonListStream.h"

#include <utility>

namespace platform {

namespace {

// Builds the tree as nlohmann's own DOM parser does (a repeated key's last value wins), except for
// the elements of the array at the sink's path, which are built apart and handed over one by one.
class StreamingBuilder {
 public:
  using json = nlohmann::json;

  explicit StreamingBuilder(const JsonListSink& sink) : sink_(sink) {}

  json& result() { return root_; }

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(json(v)); }
  bool string(json::string_t& v) { return put(json(std::move(v))); }
  bool binary(json::binary_t& v) { return put(json(json::binary_t(std::move(v)))); }

  bool key(json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool start_object(std::size_t) { return open(json::object(), false); }
  bool start_array(std::size_t) { return open(json::array(), true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  struct Level {
    json* value;
    // Whether this container sits where the path's keys lead so far (the root does).
    bool onPath;
    // The streamed list itself: its elements go to the sink.
    bool list;
  };

  // Where the next value goes: the element built apart when inside the list's element, else under
  // the open container (by key, or appended), else the root.
  json* place(json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *stack_.back().value;
    if (parent.is_object()) {
      json& slot = parent[key_];
      slot = std::move(value);
      return &slot;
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
      stack_.push_back({&element_, false, false});
      return true;
    }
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
    stack_.push_back({placed, onPath && !list, list});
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
  json root_;
  std::vector<Level> stack_;
  std::string key_;
  json element_;
  std::size_t elementDepth_ = 0;
};

}  // namespace

std::optional<nlohmann::json> parseJsonTextStreamingList(std::string_view text, const JsonListSink& sink) {
  StreamingBuilder builder(sink);
  if (!nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) return std::nullopt;
  return std::move(builder.result());
}

}  // namespace platform
