#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

namespace platform::screen {

// The window as a person sees it: its views, then the alert views and action sheets the system
// draws over it from outside its tree (each dimming what lies under it), the newest in front.
std::shared_ptr<Image> screenPicture(const Window& window);

}  // namespace platform::screen
