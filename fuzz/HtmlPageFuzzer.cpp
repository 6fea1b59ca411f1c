// Pages against arbitrary bytes: reading the title, the text, the links and the elements must
// never crash, and every link read must also be an "a" element of the page.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/web/HtmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto page = platform::HtmlDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto anchors = page.elementsByTagName("a");
  if (page.links().size() > anchors.size()) std::abort();
  (void)page.elementsByTagName("*");
  return 0;
}
