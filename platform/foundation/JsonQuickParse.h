#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonListStream.h"

namespace platform {

// The quick road `parseJsonTextStreamingList` tries first, apart so that tests and the fuzzer can hold
// it to nlohmann's parser. It takes a subset of what nlohmann takes and gives the same tree for it, to
// the type of every number; a text it does not take (one nlohmann refuses too, or a rare form left to
// nlohmann: a byte order mark, a number beyond a double's range) gives nothing, and the caller parses
// it again on nlohmann's road so that what is refused, and how, stays nlohmann's. The sink may have
// been given elements by then, and is begun again there.
//
// With `runs`, a list whose sink reads runs (`JsonListSink::run`) and that holds at least two runs'
// worth of elements is parsed and read in runs on threads of their own, joined before the parse goes
// on; an element any run refuses refuses the text. A text nesting deeper than `limit` is refused.
struct JsonListRuns {
  // The fewest elements in a run, and the most runs; no runs when `least` is 0.
  std::size_t least = 0;
  std::size_t most = 0;
  // What `parseJsonTextStreamingList` uses: runs of thousands, one a core up to four.
  static JsonListRuns forThisMachine();
};

std::optional<nlohmann::json> parseJsonTextQuickly(std::string_view text, const JsonListSink& sink,
                                                   JsonListRuns runs = {}, std::size_t limit = kMaximumJsonDepth);

}  // namespace platform
