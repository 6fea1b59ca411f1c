// The More tab's replies against arbitrary text: banners, menu, notice lists and the preference
// list. Nothing may crash; an exhibition written to the cache must read back as the same one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/JsonText.h"
#include "service/MZService.h"
#include "shell/more/MZMoreService.h"
#include "shell/more/MZSystemSettingService.h"

// The reply readers' success flag lives with the service base, which is not linked here; these
// mappers never read it.
bool MZService::isSuccess(const nlohmann::json&) { return false; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto json = platform::parseJsonText(text);
  if (!json) return 0;
  if (auto banners = MZMoreService::exhibitionsFromReply(*json)) {
    for (const auto& list : {banners->header, banners->footer}) {
      for (const auto& exhibition : list) {
        auto back = MZExhibitionModel::initWithDic(exhibition.toDictionary());
        if (!back || !(*back == exhibition)) std::abort();
      }
    }
    if (banners->header.size() != banners->headerImages.size()) std::abort();
  }
  if (auto menu = MZMoreService::menuFromReply(*json)) {
    if (menu->counts.size() != menu->groups.size()) std::abort();
  }
  (void)MZSystemSettingService::noticesFromReply(*json);
  (void)MZSystemSettingService::preferencesFromReply(*json);
  (void)MZExhibitionModel::initWithDic(*json);
  return 0;
}
