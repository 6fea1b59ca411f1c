#pragma once

#include <memory>

#include "platform/graphics/Image.h"

// The senior admin's tag beside a name, drawn here: the bundle has no picture for it. A red
// badge reading "高级", 36 by 16 points, the size every staff screen gives its tag view.
class MZAdminTag {
 public:
  static std::shared_ptr<platform::Image> seniorTagImage();
};
