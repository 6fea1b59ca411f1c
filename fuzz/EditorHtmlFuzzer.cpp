// The editor's readers of content: the HTML fragment tree, the picture addresses of HTML and the
// colour and link texts of the page's reports. Every picture address must be text of the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/editor/EditorText.h"
#include "platform/web/HtmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& address : editor_text::pictureAddresses(text)) {
    if (text.find(address) == std::string::npos) std::abort();
  }
  (void)editor_text::colorFromCss(text);
  (void)editor_text::decodeURLFormat(text);
  (void)platform::HtmlDocument::fragmentTree(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
