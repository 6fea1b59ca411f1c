#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

namespace platform {

// Fetches pictures by URL for image views. The program installs one that downloads and caches;
// tests install a fake that answers when told. The completion runs once, on the main loop.
class ImageLoader {
 public:
  using Completion = std::function<void(Result<std::shared_ptr<Image>>)>;
  virtual ~ImageLoader() = default;
  virtual void load(const std::string& url, Completion completion) = 0;

  static std::shared_ptr<ImageLoader> shared();
  // Null restores the default, which answers every load with an error.
  static void setShared(std::shared_ptr<ImageLoader> loader);

  static constexpr const char* kErrorDomain = "platform.imageLoader";
};

}  // namespace platform
