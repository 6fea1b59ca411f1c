// The decoration replies (solutions, templates, backgrounds, the set-up state), the shop categories
// and a shop record's business text against arbitrary text: nothing may crash, a template kept never
// has a negative type, and a category read from a business text is written back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/JsonText.h"
#include "shop/MZShopFormText.h"
#include "shop/MZShopPaintService.h"
#include "shop/MZTeamCategoryService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto category = MZShopForm::categoryOf(text)) {
    auto again = MZShopForm::categoryOf(MZShopForm::businessText(category->first, category->second));
    if (!again || *again != *category) std::abort();
  }
  auto json = platform::parseJsonText(text);
  if (!json) return 0;
  (void)MZShopPaintService::solutionsFromReply(*json);
  if (auto list = MZShopPaintService::templatesFromReply(*json)) {
    for (const auto& t : list->templates) {
      if (t.type < 0) std::abort();
    }
  }
  (void)MZShopPaintService::imagesFromReply(*json);
  (void)MZShopPaintService::isInitFromReply(*json);
  (void)MZTeamCategoryService::categoriesFromReply(*json);
  return 0;
}
