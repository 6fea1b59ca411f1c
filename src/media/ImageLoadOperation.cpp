/*
 * Produces one picture's bytes synchronously on the calling thread, from the disk cache when
 * allowed and otherwise through a replaceable fetcher whose answer is decoded and encoded again as
 * JPEG. A failed load still sets the result, with empty picture data, so callers test the data and
 * not just its presence. The default fetcher starts its download on the main loop and blocks until
 * a promise is filled there, so it must run on another thread: called on the main loop, it would
 * hold up the very work it waits for.
 */
#include "media/ImageLoadOperation.h"

#include <chrono>
#include <future>
#include <mutex>

#include "media/Base64.h"
#include "media/CIVDiskCache.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpSession.h"

// Picture bytes are not valid UTF-8, which a JSON string has to be, hence the base64.
nlohmann::json CIVImageCache::archive() const { return {{"url", url}, {"imageData", encodeBase64(imageData)}}; }

platform::Result<CIVImageCache> CIVImageCache::fromArchive(const nlohmann::json& archive) {
  const auto bad = [] { return platform::Error("media.imageCache", 1, "缓存数据错误"); };
  if (!archive.is_object()) return bad();
  auto url = archive.find("url");
  auto data = archive.find("imageData");
  if (url == archive.end() || !url->is_string() || data == archive.end() || !data->is_string()) return bad();
  auto bytes = decodeBase64(data->get<std::string>());
  if (!bytes) return bad();
  return CIVImageCache{url->get<std::string>(), std::move(*bytes)};
}

namespace {

// A counter, not a flag: each wait compares it with the value read at its own start, so an abort
// ends the waits under way and later downloads need no reset.
std::atomic<unsigned> gAbortEpoch{0};

// The download runs on the session (its completion comes on the main loop); the worker waits for
// it, bounded, and gives up at once when a reset aborts the waits.
platform::Result<std::string> sessionFetch(const std::string& url) {
  // Read before the post, so an abort that comes before the first wait is noticed too.
  const unsigned epoch = gAbortEpoch.load();
  // Shared with the completion, which may come after the worker has given up; the promise must
  // still exist then.
  auto promise = std::make_shared<std::promise<platform::Result<std::string>>>();
  auto future = promise->get_future();
  // The thread is part of the name, so two workers loading the same URL do not write to one file.
  const auto file = platform::AppPaths::tmp() / ("civ-" + std::to_string(std::hash<std::string>{}(url)) + "-" +
                                                 std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  platform::RunLoop::main().post([url, file, promise] {
    platform::HttpRequest request;
    request.url = url;
    request.maximumBodySize = ImageLoadOperation::kMaximumPictureBytes;
    (void)platform::createDirectories(file.parent_path());
    auto task = platform::HttpSession::shared().downloadTaskWithRequest(
        request, [file](const platform::HttpResponse&) { return std::optional(file); },
        [promise, file](const auto&, const platform::HttpTaskResult& result) {
          if (result.error) return promise->set_value(*result.error);
          if (!result.location) return promise->set_value(platform::Error("media.imageCache", 2, "下载失败"));
          // Read and removed before the promise is filled; a failed read reaches the worker as the
          // fetch's error.
          auto bytes = platform::readFile(*result.location);
          std::error_code ignored;
          std::filesystem::remove(*result.location, ignored);
          promise->set_value(std::move(bytes));
        });
    task->resume();
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(35);
  // Waiting in slices of 20 ms lets an abort or the deadline be noticed between them.
  while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (gAbortEpoch.load() != epoch || std::chrono::steady_clock::now() > deadline) {
      return platform::Error("media.imageCache", 3, "下载失败");
    }
  }
  return future.get();
}

std::mutex gFetcherMutex;
ImageLoadOperation::Fetcher& fetcherSlot() {
  static ImageLoadOperation::Fetcher fetcher = sessionFetch;
  return fetcher;
}

}  // namespace

void ImageLoadOperation::setFetcher(Fetcher fetcher) {
  std::lock_guard lock(gFetcherMutex);
  fetcherSlot() = fetcher ? std::move(fetcher) : Fetcher(sessionFetch);
}

void ImageLoadOperation::abortWaits() { ++gAbortEpoch; }

void ImageLoadOperation::main() {
  if (isCache) {
    auto stored = CIVDiskCache::dataForKey(url);
    if (stored) {
      resultCache = CIVImageCache{url, std::move(*stored)};
      fromCache = true;
      return;
    }
  }
  loadFromInternet();
}

void ImageLoadOperation::loadFromInternet() {
  Fetcher fetch;
  {
    // Copied out under the lock and called outside it, so a long download does not block
    // setFetcher or other loads.
    std::lock_guard lock(gFetcherMutex);
    fetch = fetcherSlot();
  }
  CIVImageCache cache{url, {}};
  if (auto bytes = fetch(url)) {
    if (auto picture = platform::ImageCodec::decode(*bytes)) {
      if (auto jpeg = platform::ImageCodec::encodeJPEG(*picture, 1.0)) cache.imageData = std::move(*jpeg);
    } else {
      platform::logInfo("picture " + platform::redactedUrl(url) + ": " + picture.error().describe());
    }
  } else {
    platform::logInfo("picture " + platform::redactedUrl(url) + ": " + bytes.error().describe());
  }
  resultCache = std::move(cache);
}
