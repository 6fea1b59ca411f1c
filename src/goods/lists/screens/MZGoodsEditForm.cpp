/*
 * Creates the goods edit form from the screen registry, gives its first screen the kind and goods
 * id, and presents it.
 */
#include "goods/lists/screens/MZGoodsEditForm.h"

#include "goods/MZEditProductViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

namespace MZGoodsEditForm {

bool present(platform::ViewController& from, std::int64_t goodViewType, const std::string& goodId) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  if (!made) {
    platform::logError("no goods edit form: " + made.error().message);
    return false;
  }
  auto form = made.value();
  std::shared_ptr<platform::ViewController> first = form;
  // When the form is a navigation controller, the values belong to the screen at the bottom of its
  // stack, while the whole form is still what gets presented.
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(form)) {
    const auto stack = navigation->viewControllers();
    if (!stack.empty()) first = stack.front();
  }
  if (auto* edit = dynamic_cast<MZEditProductViewController*>(first.get())) {
    edit->goodViewType = static_cast<int>(goodViewType);
    edit->goodId = goodId;
  }
  from.presentViewController(form, true);
  return true;
}

}  // namespace MZGoodsEditForm
