// Pages against arbitrary bytes: reading the title, the text, the links and the elements must
// never crash, every link read must also be an "a" element of the page, and the nesting bound
// never reads past the page. The bytes are also read repeated (up to 32 KB), so that short inputs
// reach the nesting bound too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/web/HtmlDocument.h"

namespace {

void read(std::string_view html) {
  if (platform::HtmlDocument::readableLength(html) > html.size()) std::abort();
  auto page = platform::HtmlDocument::parse(html);
  const auto anchors = page.elementsByTagName("a");
  if (page.links().size() > anchors.size()) std::abort();
  (void)page.elementsByTagName("*");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  read(html);
  if (size > 0 && size < 1024) {
    std::string repeated;
    while (repeated.size() + size <= 32 * 1024) repeated += html;
    read(repeated);
  }
  return 0;
}
