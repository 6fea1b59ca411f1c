#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

// A URL with the picture data loaded for it (empty when the load failed).
struct CIVImageCache {
  std::string url;
  std::string imageData;
  // Archived under "url" and "imageData" (base64).
  nlohmann::json archive() const;
  static platform::Result<CIVImageCache> fromArchive(const nlohmann::json& archive);
};

// One picture load, run on the shared queue: the disk cache file first when `isCache`, else the
// network; the picture is kept as JPEG at full quality. It does not look at its cancellation
// while it runs; a cancelled operation that has not started does not run.
class ImageLoadOperation : public std::enable_shared_from_this<ImageLoadOperation> {
 public:
  // Synchronous download of a URL's bytes on the calling (worker) thread.
  using Fetcher = std::function<platform::Result<std::string>(const std::string& url)>;
  // The most a picture download may bring; a longer one is cut off and the load fails.
  static constexpr std::int64_t kMaximumPictureBytes = 20LL << 20;

  ImageLoadOperation() = default;  // no URL, not from the cache
  explicit ImageLoadOperation(std::string url, bool useCache = true) : url(std::move(url)), isCache(useCache) {}

  void main();
  void loadFromInternet();
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }

  std::string url;
  std::optional<CIVImageCache> resultCache;
  bool isCache = false;
  // Set by main() when the disk cache answered, so a loader knows not to store it again.
  bool fromCache = false;
  // Runs on the worker thread after main(), also for a cancelled operation.
  std::function<void()> completionBlock;

  // Null restores the default, which downloads through the HTTP session.
  static void setFetcher(Fetcher fetcher);
  // Ends the default fetcher's waits at once (with an error), so a reset never waits on a load.
  static void abortWaits();

 private:
  std::atomic<bool> cancelled_{false};
};
