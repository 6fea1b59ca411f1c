// Arbitrary message texts through the chat text's displayed-text builder and its layout: nothing
// crashes, the looks cover the displayed text unit for unit, every link lies inside it, and the
// runs handed to the layout hold exactly the displayed text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chat/screens/CTDisplayedText.h"
#include "platform/ui/TextFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto d = CTDisplayedText::build(text, {});
  if (d.units.size() != d.text.size()) std::abort();
  for (const auto& r : d.urlRangeArr) {
    if (r.end() > d.text.size()) std::abort();
  }
  if (d.htmlRange.end() > d.text.size()) std::abort();
  const auto runs = d.attributed(d.urlRangeArr.empty() ? d.htmlRange : d.urlRangeArr.front());
  const auto frame = platform::TextFrame::layout(runs, platform::Font::system(16), {200, 1000000});
  if (frame.length() != d.text.size()) std::abort();
  std::size_t covered = 0;
  for (const auto& line : frame.lines()) {
    if (line.location != covered) std::abort();
    covered += line.length;
    const auto end = frame.indexNearest(line, 1e9);
    if (end < line.location || end > line.location + line.length) std::abort();
  }
  if (covered != frame.length()) std::abort();
  return 0;
}
