// The region tree against arbitrary text, read as a stored tree, a flat region list and the nested
// name form: nothing may crash, and a stored tree that reads writes itself back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/JsonText.h"
#include "shop/MZRegionTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto json = platform::parseJsonText(text);
  if (!json) return 0;
  if (auto tree = AreaModel::fromArchive(*json)) {
    auto again = AreaModel::fromArchive(tree->archive());
    if (!again || !(*again == *tree)) std::abort();
  }
  const auto flat = AreaModel::fromServer(*json);
  auto stored = AreaModel::fromArchive(flat.archive());
  if (!stored || !(*stored == flat)) std::abort();
  (void)AreaModel::fromAreaInfo(*json).description();
  (void)districtChain(*json, "330106", "330100");
  return 0;
}
