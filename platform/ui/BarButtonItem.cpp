#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace platform {

bool BarButtonItem::tap() {
  if (!enabled_) return false;
  if (auto control = std::dynamic_pointer_cast<Control>(customView_)) return control->tap();
  if (!action_) return false;
  auto keep = shared_from_this();
  action_(*this);
  return true;
}

std::shared_ptr<View> makeBarItemView(const std::shared_ptr<BarButtonItem>& item) {
  if (auto custom = item->customView()) return custom;
  auto b = std::make_shared<Button>(ButtonType::System);
  b->setTitle(item->title());
  if (item->image()) b->setImage(item->image());
  b->setImageEdgeInsets(item->imageInsets());
  b->setEnabled(item->isEnabled());
  b->setTag(item->tag());
  if (!item->accessibilityLabel().empty()) accessibility::setLabel(*b, item->accessibilityLabel());
  std::weak_ptr<BarButtonItem> weakItem = item;
  b->addAction(kTouchUpInside, [weakItem](Control&) {
    if (auto i = weakItem.lock(); i && i->action()) i->action()(*i);
  });
  b->sizeToFit();
  return b;
}

}  // namespace platform
