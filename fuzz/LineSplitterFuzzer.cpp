// The line splitter against arbitrary bytes cut at arbitrary places: it must never crash, never hand
// out a line that holds CR LF or passes the cap, and must give the same lines and the same verdict
// however the bytes were cut.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/socket/LineSplitter.h"

namespace {

struct Outcome {
  std::vector<std::string> lines;
  bool failed = false;
  std::size_t partial = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome run(const std::string& stream, const std::vector<std::size_t>& cuts, std::size_t cap) {
  platform::LineSplitter splitter(cap);
  Outcome out;
  std::size_t from = 0;
  auto feed = [&](std::size_t to) {
    if (out.failed || to < from) return;
    auto fed = splitter.feed(std::string_view(stream).substr(from, to - from));
    while (auto line = splitter.nextLine()) out.lines.push_back(std::move(*line));
    out.failed = !fed.ok();
    from = to;
  };
  for (std::size_t cut : cuts) feed(cut);
  feed(stream.size());
  out.partial = out.failed ? 0 : splitter.partialBytes();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t cap = input.ConsumeIntegralInRange<std::size_t>(2, 300);
  // Cuts come from the input too, so every crash replays exactly.
  std::vector<std::size_t> cuts(input.ConsumeIntegralInRange<std::size_t>(0, 16));
  for (auto& cut : cuts) cut = input.ConsumeIntegral<std::uint16_t>();
  const std::string stream = input.ConsumeRemainingBytesAsString();
  for (auto& cut : cuts) cut %= stream.size() + 1;
  std::sort(cuts.begin(), cuts.end());

  const Outcome whole = run(stream, {}, cap);
  for (const auto& line : whole.lines) {
    if (line.find("\r\n") != std::string::npos || line.size() + 2 > cap) std::abort();
  }
  if (!(run(stream, cuts, cap) == whole)) std::abort();
  return 0;
}
