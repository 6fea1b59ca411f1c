#include "platform/ui/BarButtonItem.h"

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

}  // namespace platform
