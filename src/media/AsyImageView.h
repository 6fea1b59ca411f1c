#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/ImageLoadOperation.h"
#include "media/QueueManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

// An image view that shows a placeholder, loads the picture at a URL on the shared queue and keeps
// loaded pictures in a memory cache of its own and in the one disk file of all such views. Only
// the view's current load may set its picture: a load that was replaced or cancelled, even one
// already running, leaves the view alone.
class AsyImageView : public platform::ImageView {
 public:
  // (picture or null, always nothing, always 0, always finished)
  using Completion = std::function<void(std::shared_ptr<platform::Image> image,
                                        const std::optional<platform::Error>& error, std::int64_t cacheType,
                                        bool finished)>;

  AsyImageView() = default;
  explicit AsyImageView(platform::Rect frame) : ImageView(frame) {}
  ~AsyImageView() override;

  void layoutSubviews() override;

  void loadImageWithUrl(const std::string& url);
  void loadImageWithUrl(const std::string& url, std::shared_ptr<platform::Image> defaultImage);
  // Goes to the network whatever the flag says, as the screens expect of it; the picture is still
  // stored in both caches.
  void loadImageWithUrl(const std::string& url, std::shared_ptr<platform::Image> defaultImage, bool isUseCache);
  // Shows the loaded picture cropped to the ratio of `corpSize`.
  void loadImageWithUrl(const std::string& url, std::shared_ptr<platform::Image> defaultImage, platform::Size corpSize);

  // The band of the picture's full width that has the target's ratio, centred vertically; a
  // picture not tall enough for that band is returned whole. Scale 1.
  static std::shared_ptr<platform::Image> corpImageWithSize(platform::Size size, const platform::Image& image);

  std::shared_ptr<ImageLoadOperation> downloadWithURL(const std::string& url, QueueManager& queue,
                                                      Completion completedBlock, bool isCache);
  // Memory first (answered at once), then the disk file on the view's disk queue (answered on the
  // main loop).
  void queryDiskCacheForKey(const std::string& key, std::function<void(std::shared_ptr<platform::Image>)> doneBlock);
  void storeImage(const std::shared_ptr<platform::Image>& image, const std::string& imageData, const std::string& key,
                  bool toDisk);
  std::shared_ptr<platform::Image> imageFromMemoryCacheForKey(const std::string& key);
  std::shared_ptr<platform::Image> diskImageForKey(const std::string& key) const;
  static void cleanCache();
  void cancelCurrentImageLoad();
  void setImageContentMode();

  std::weak_ptr<ImageLoadOperation> lastOperation;

 private:
  void startLoad(const std::string& url, bool useCache, std::optional<platform::Size> corpSize);
  platform::DispatchQueue& ioQueue();

  std::mutex memMutex_;
  std::map<std::string, std::shared_ptr<platform::Image>> memCache_;
  std::unique_ptr<platform::DispatchQueue> ioQueue_;
  std::shared_ptr<ImageLoadOperation> currentOperation_;
  std::uint64_t loadGeneration_ = 0;
};
