#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonShape.h"
#include "platform/foundation/JsonText.h"

namespace platform {

// A run of consecutive elements of a long list, read apart from the rest of it on a thread of its own.
class JsonListRun {
 public:
  virtual ~JsonListRun() = default;
  // The run's next element, in the list's order.
  virtual void element(nlohmann::json&& element) = 0;
};

// Where a long list of outside JSON goes while the text is parsed: each element is handed over as it
// completes, so the list never stands as one tree beside the rows read from it.
struct JsonListSink {
  // Object keys from the root to the list.
  std::vector<std::string> path;
  // A list begins at the path. Called again when a later duplicate key replaces it, as the tree's
  // last value of a key wins: what came before is then no longer the list.
  std::function<void()> begin;
  // One element of the list, in order.
  std::function<void(nlohmann::json&& element)> element;
  // Optional, for a list long enough to be parsed on several threads: the reader of the `count`
  // elements from the list's `first` on, made on the parsing thread and fed on another; nothing when
  // the elements can only be read one by one. The runs come back to `join` on the parsing thread, in
  // the list's order, as if their elements had come to `element`.
  std::function<std::unique_ptr<JsonListRun>(std::size_t first, std::size_t count)> run;
  std::function<void(std::unique_ptr<JsonListRun> run)> join;
  // Optional: what the reader reads of each element; the keys it does not name are dropped as
  // they are parsed, never built (`JsonShape`). Nothing: each element whole.
  std::shared_ptr<const JsonShape> rows;
};

// Outside text as JSON, as nlohmann's parser reads it, except that an array at `sink.path` is handed
// to the sink element by element and stays in the result as an empty array; a value there that is
// not an array stays in the tree. Nothing when the text does not parse or nests deeper than `limit`
// (`jsonTextNestsDeeperThan` says which; the sink may have been given elements by then). The depth
// is bounded as the text is read: a reply is not scanned for it first.
std::optional<nlohmann::json> parseJsonTextStreamingList(std::string_view text, const JsonListSink& sink,
                                                         std::size_t limit = kMaximumJsonDepth);

}  // namespace platform
