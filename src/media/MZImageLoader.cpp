/*
 * Turns an address into a decoded picture by queueing one load operation and doing the rest in its
 * completion block, off the main loop. Each outcome, good or bad, is posted to the main loop.
 */
#include "media/MZImageLoader.h"

#include <memory>
#include <utility>

#include "media/CIVDiskCache.h"
#include "media/ImageLoadOperation.h"
#include "media/QueueManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"

void MZImageLoader::load(const std::string& url, Completion completion) {
  if (!completion) return;
  if (namesNoPicture(url)) {
    // Posted even though the answer is known, so the completion does not run inside load().
    platform::RunLoop::main().post([completion = std::move(completion)] {
      completion(platform::Error(kErrorDomain, 1, "empty image URL"));
    });
    return;
  }
  auto operation = std::make_shared<ImageLoadOperation>(url, true);
  // The operation owns this block; a strong pointer in it would be a cycle and neither would be
  // freed.
  std::weak_ptr<ImageLoadOperation> weak = operation;
  operation->completionBlock = [weak, completion = std::move(completion)] {
    platform::Result<std::shared_ptr<platform::Image>> outcome =
        platform::Error(kErrorDomain, 2, "the picture did not load");
    if (auto op = weak.lock(); op && op->resultCache && !op->resultCache->imageData.empty()) {
      const std::string& data = op->resultCache->imageData;
      if (auto decoded = platform::ImageCodec::decode(data)) {
        // Stored only once the data has decoded, so bytes that are no picture stay out of the
        // cache.
        if (!op->fromCache) CIVDiskCache::addData(op->url, data);
        outcome = std::make_shared<platform::Image>(std::move(*decoded));
      } else {
        outcome = platform::Error(kErrorDomain, 3, "the picture could not be read: " + decoded.error().describe());
      }
    }
    platform::RunLoop::main().post([completion, outcome = std::move(outcome)] { completion(outcome); });
  };
  QueueManager::sharedManager().addOperation(std::move(operation));
}

void MZImageLoader::install() { platform::ImageLoader::setShared(std::make_shared<MZImageLoader>()); }
