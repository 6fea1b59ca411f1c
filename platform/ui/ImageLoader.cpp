/*
 * Holds the process-wide image loader, falling back to one that fails every load.
 */
#include "platform/ui/ImageLoader.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

namespace platform {
namespace {

class NoImageLoader final : public ImageLoader {
 public:
  void load(const std::string& url, Completion completion) override {
    // Posted rather than called directly, so the completion never runs inside load.
    RunLoop::main().post([url, completion = std::move(completion)] {
      completion(Error(kErrorDomain, 1, "no image loader for " + url));
    });
  }
};

std::shared_ptr<ImageLoader>& slot() {
  static std::shared_ptr<ImageLoader> loader = [] {
    // The hook calls slot() itself, so it must not run until this initialiser has finished.
    registerResetHook([] { slot() = std::make_shared<NoImageLoader>(); });
    return std::make_shared<NoImageLoader>();
  }();
  return loader;
}

}  // namespace

std::shared_ptr<ImageLoader> ImageLoader::shared() { return slot(); }

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
  slot() = loader ? std::move(loader) : std::make_shared<NoImageLoader>();
}

}  // namespace platform
