/*
 * Holds each load's completion under its URL and fetches nothing, so a test decides when and how a
 * load ends. finish() and fail() walk the pending list in request order and answer the entries
 * whose URL matches exactly.
 */
#include "tests/support/ui/FakeImageLoader.h"

namespace mztest {

std::shared_ptr<FakeImageLoader> FakeImageLoader::install() {
  auto loader = std::make_shared<FakeImageLoader>();
  platform::ImageLoader::setShared(loader);
  return loader;
}

void FakeImageLoader::load(const std::string& url, Completion completion) {
  // Answering a load removes it only from pending_; this record keeps it, so repeated requests
  // stay countable.
  requests_.push_back(url);
  pending_.emplace_back(url, std::move(completion));
}

bool FakeImageLoader::finish(const std::string& url, std::shared_ptr<platform::Image> image) {
  bool any = false;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->first != url) {
      ++it;
      continue;
    }
    auto completion = std::move(it->second);
    it = pending_.erase(it);
    completion(image);
    any = true;
  }
  return any;
}

bool FakeImageLoader::fail(const std::string& url, const std::string& message) {
  bool any = false;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->first != url) {
      ++it;
      continue;
    }
    auto completion = std::move(it->second);
    it = pending_.erase(it);
    completion(platform::Error(kErrorDomain, 99, message));
    any = true;
  }
  return any;
}

}  // namespace mztest
