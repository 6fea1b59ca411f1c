#pragma once

#include <memory>

#include "platform/graphics/ImageCodec.h"

namespace MZBrochurePictures {

// A picture of the bundle, or nothing.
inline std::shared_ptr<platform::Image> picture(const char* name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

}  // namespace MZBrochurePictures
