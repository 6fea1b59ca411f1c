#pragma once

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
std::optional<nlohmann::json> parseJsonTextQuickly(std::string_view text, const JsonListSink& sink);

}  // namespace platform
