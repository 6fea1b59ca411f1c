// The shop's certification rows, menu rows and certification verdicts against arbitrary text: nothing may crash, and every
// row kept maps again from what it writes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/JsonText.h"
#include "shop/MZShopReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto json = platform::parseJsonText(text);
  if (!json) return 0;
  if (auto rows = MZShopReplies::certificationRows(*json)) {
    for (const auto& group : rows->groups) {
      for (const auto& row : group) {
        auto again = platform::fromJson<MZServerCustomPageModel>(row.toDictionary());
        if (!again || !(*again == row)) std::abort();
      }
    }
  }
  (void)MZShopReplies::menuRows(*json);
  if (auto verdicts = MZCertificateCheckResultModel::fromJson(*json)) (void)verdicts->empty();
  if (json->is_object()) (void)MZShopReplies::menuRows(json->value("menu", nlohmann::json()));
  return 0;
}
