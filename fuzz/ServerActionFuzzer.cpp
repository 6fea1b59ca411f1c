// Server-driven action rows against arbitrary text: as a whole row, and as the parameter text of
// each kind of row. Nothing may crash; a mapped row written out must map to the same row.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/JsonText.h"
#include "service/MZServerCustomPageModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto json = platform::parseJsonText(text)) {
    if (auto row = platform::fromJson<MZServerCustomPageModel>(*json)) {
      (void)row->getToolType();
      (void)row->getToolParam();
      auto again = platform::fromJson<MZServerCustomPageModel>(row->toDictionary());
      if (!again || !(*again == *row)) std::abort();
    }
  }
  for (const char* type : {"goto_webview:web", "alert:", "link:", "goto_native:GIFT"}) {
    MZServerCustomPageModel row;
    row.tool_type = type;
    row.tool_parameter = text;
    (void)row.getToolParam();
  }
  MZServerCustomPageModel row;
  row.tool_type = text;
  (void)row.getToolType();
  return 0;
}
