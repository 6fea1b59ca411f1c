#include "goods/lists/screens/MZGoodsEditForm.h"

#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

namespace {
platform::Hook<void(platform::ViewController&, std::int64_t, const std::string&)> installed("goods edit form");
}  // namespace

namespace MZGoodsEditForm {

void setSetUp(SetUp setUp) { installed.set(std::move(setUp)); }
bool hasSetUp() { return installed.installed(); }

bool present(platform::ViewController& from, std::int64_t goodViewType, const std::string& goodId) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  if (!made) {
    platform::logError("no goods edit form: " + made.error().message);
    return false;
  }
  auto form = made.value();
  std::shared_ptr<platform::ViewController> first = form;
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(form)) {
    const auto stack = navigation->viewControllers();
    if (!stack.empty()) first = stack.front();
  }
  if (auto setUp = installed.get(); setUp && first) setUp(*first, goodViewType, goodId);
  from.presentViewController(form, true);
  return true;
}

}  // namespace MZGoodsEditForm
