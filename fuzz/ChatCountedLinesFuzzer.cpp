// A conversation row's record of counted lines against arbitrary bytes (a damaged or foreign store
// file): a record either reads or is refused, never crashes; one that reads is written back in the
// compact form to bytes that read as the same record (the same bytes when it was compact already),
// and keeps its bound after taking more lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "chat/MZCountedLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto lines = MZCountedLines::decode(bytes);
  if (!lines) return 0;
  const auto again = lines->encode();
  const bool compact = size % 8 != 0;
  if (compact && (again.size() != size || !std::equal(again.begin(), again.end(), data))) std::abort();
  const auto reread = MZCountedLines::decode(again);
  if (!reread || reread->encode() != again || reread->newest() != lines->newest() || reread->floor() != lines->floor() ||
      reread->size() != lines->size())
    std::abort();
  if (lines->newest() < INT64_MAX - 4) {
    const auto newest = lines->newest();
    for (std::int64_t id = newest + 1; id <= newest + 3; ++id) {
      if (!lines->take(id) || lines->take(id)) std::abort();
    }
  }
  if (lines->size() > MZCountedLines::kMaxIds || !MZCountedLines::decode(lines->encode())) std::abort();
  return 0;
}
