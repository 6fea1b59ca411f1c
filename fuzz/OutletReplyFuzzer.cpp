// The outlet replies and the business-hours entries against arbitrary bytes: no reader may crash,
// a page's models always match its raw list one to one, and a mapped outlet holds no empty picture
// address.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/QuietLog.h"
#include "outlets/MZDoorShopBSTimeModel.h"
#include "outlets/MZDoorShopReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)MZDoorShopBSTimeModel::fromObjectOrText(nlohmann::json(text));
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;
  if (auto page = MZDoorShopReplies::list(body)) {
    if (page->models.size() != page->list.size()) std::abort();
    for (const auto& shop : page->models) {
      for (const auto& address : shop->image) {
        if (address.empty()) std::abort();
      }
    }
  }
  (void)MZDoorShopReplies::shop(body);
  if (auto entry = MZDoorShopBSTimeModel::fromObjectOrText(body)) (void)entry->toObject().dump();
  return 0;
}
