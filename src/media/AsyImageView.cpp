/*
 * Finds a picture in the view's memory cache, then on disk, then through a queued load operation,
 * and puts it on the view on the main loop. A load starts in startLoad(), which retires the
 * previous one and hands downloadWithURL() a block that shows the result. Pictures that come from
 * the queue are stored in both caches before that block runs, while a disk hit is copied into
 * memory. `loadGeneration_` ties each result to the load that asked for it, and `memMutex_` guards
 * the memory cache, which the disk queue also fills.
 */
#include "media/AsyImageView.h"

#include "media/CIVDiskCache.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"

using platform::Image;

AsyImageView::~AsyImageView() {
  // The disk queue finishes what it was given before it goes.
  ioQueue_.reset();
}

void AsyImageView::layoutSubviews() {
  ImageView::layoutSubviews();
  // Makes the disk queue ahead of its first use; one already made is kept.
  ioQueue();
}

platform::DispatchQueue& AsyImageView::ioQueue() {
  if (!ioQueue_) ioQueue_ = std::make_unique<platform::DispatchQueue>("media.asyImageView.io");
  return *ioQueue_;
}

// Sets no placeholder, so the picture now on the view stays until the load brings another.
void AsyImageView::loadImageWithUrl(const std::string& url) { startLoad(url, true, std::nullopt); }

void AsyImageView::loadImageWithUrl(const std::string& url, std::shared_ptr<Image> defaultImage) {
  // The placeholder goes in before the load starts: a memory hit on the main loop sets the real
  // picture within startLoad(), and the placeholder would cover it if set afterwards.
  setImage(std::move(defaultImage));
  startLoad(url, true, std::nullopt);
}

void AsyImageView::loadImageWithUrl(const std::string& url, std::shared_ptr<Image> defaultImage, bool) {
  setImage(std::move(defaultImage));
  // False skips the lookup in memory and on disk, so the operation is queued at once.
  startLoad(url, false, std::nullopt);
}

void AsyImageView::loadImageWithUrl(const std::string& url, std::shared_ptr<Image> defaultImage,
                                    platform::Size corpSize) {
  setImage(std::move(defaultImage));
  startLoad(url, true, corpSize);
}

// The view must already be owned by a shared_ptr, since shared_from_this() throws otherwise; a
// load can't be started from a constructor.
void AsyImageView::startLoad(const std::string& url, bool useCache, std::optional<platform::Size> corpSize) {
  cancelCurrentImageLoad();
  // Read after the cancel, which has just raised it. If it stood at 4, this load takes 5; the next
  // load makes it 6, and a late result carrying 5 is dropped.
  const auto generation = loadGeneration_;
  std::weak_ptr<AsyImageView> weakSelf = std::static_pointer_cast<AsyImageView>(shared_from_this());
  auto show = [weakSelf, generation, corpSize](std::shared_ptr<Image> image, const auto&, std::int64_t, bool) {
    auto apply = [weakSelf, generation, corpSize, image] {
      auto me = weakSelf.lock();
      // A replaced or cancelled load keeps its hands off the view.
      if (!me || !image || me->loadGeneration_ != generation) return;
      // Cropping comes after caching, so the caches hold the whole picture and one entry serves
      // every target ratio.
      me->setImage(corpSize ? corpImageWithSize(*corpSize, *image) : image);
      me->setNeedsLayout();
    };
    // On the main loop the picture is set in place, so a memory hit appears without waiting for
    // another turn of the loop.
    if (platform::RunLoop::main().isLoopThread()) {
      apply();
    } else {
      platform::RunLoop::main().post(apply);
    }
  };
  // After a memory hit the picture is already set when this returns, and the operation kept here
  // was never queued.
  currentOperation_ = downloadWithURL(url, QueueManager::sharedManager(), show, useCache);
}

void AsyImageView::cancelCurrentImageLoad() {
  // Raising the generation is what stops a result already on its way, including one from a disk
  // lookup that has no queued operation yet.
  ++loadGeneration_;
  if (currentOperation_) currentOperation_->cancel();
  currentOperation_.reset();
}

// The operation is made and returned before the disk lookup answers, so the caller has something
// to cancel from the start. `completedBlock` gets a null picture when the load brings no data or
// data that doesn't decode.
std::shared_ptr<ImageLoadOperation> AsyImageView::downloadWithURL(const std::string& url, QueueManager& queue,
                                                                  Completion completedBlock, bool isCache) {
  auto operation = std::make_shared<ImageLoadOperation>();
  std::weak_ptr<AsyImageView> weakSelf = std::static_pointer_cast<AsyImageView>(shared_from_this());
  // Weak, because the operation holds `finished` as its completion block; a strong pointer inside
  // would keep the two alive through each other.
  std::weak_ptr<ImageLoadOperation> weakOperation = operation;
  auto finished = [weakSelf, weakOperation, completedBlock] {
    auto op = weakOperation.lock();
    if (!op) return;
    std::shared_ptr<Image> image;
    const std::string data = op->resultCache ? op->resultCache->imageData : std::string();
    if (!data.empty()) {
      if (auto decoded = platform::ImageCodec::decode(data)) image = std::make_shared<Image>(std::move(*decoded));
    }
    // Cached before it is shown, so a view that shows it also finds it in its memory.
    if (auto me = weakSelf.lock()) {
      // Stored under the URL the result carries, with the bytes as loaded, so the disk copy isn't
      // encoded again.
      if (image) me->storeImage(image, data, op->resultCache->url, true);
      // Let go on the main loop, where views end.
      platform::RunLoop::main().post([me = std::move(me)] {});
    }
    if (completedBlock) completedBlock(image, std::nullopt, 0, true);
  };
  // Holds the operation until it is queued, but the queue only by reference, so the queue has to
  // outlive the disk lookup.
  auto enqueue = [weakSelf, operation, &queue, url, finished] {
    operation->url = url;
    operation->completionBlock = finished;
    if (auto me = weakSelf.lock()) me->lastOperation = operation;
    queue.addOperation(operation);
  };
  if (!isCache) {
    enqueue();
    return operation;
  }
  queryDiskCacheForKey(url, [completedBlock, enqueue](std::shared_ptr<Image> image) {
    if (image) {
      if (completedBlock) completedBlock(image, std::nullopt, 0, true);
      return;
    }
    enqueue();
  });
  return operation;
}

void AsyImageView::queryDiskCacheForKey(const std::string& key,
                                        std::function<void(std::shared_ptr<Image>)> doneBlock) {
  // An empty key is answered with null at once, which downloadWithURL() treats as a miss.
  if (key.empty()) return doneBlock(nullptr);
  if (auto image = imageFromMemoryCacheForKey(key)) return doneBlock(image);
  std::weak_ptr<AsyImageView> weakSelf = std::static_pointer_cast<AsyImageView>(shared_from_this());
  ioQueue().async([weakSelf, key, doneBlock] {
    auto me = weakSelf.lock();
    // If the view has gone, the answer is null, the same as for a picture not found.
    std::shared_ptr<Image> image = me ? me->diskImageForKey(key) : nullptr;
    if (me && image) {
      std::lock_guard lock(me->memMutex_);
      me->memCache_[key] = image;
    }
    // The view is let go on the main loop: its destructor joins this very queue.
    platform::RunLoop::main().post([doneBlock, image, me = std::move(me)] { doneBlock(image); });
  });
}

void AsyImageView::storeImage(const std::shared_ptr<Image>& image, const std::string& imageData,
                              const std::string& key, bool toDisk) {
  if (!image || key.empty()) return;
  {
    // The lock covers the map alone and is released before the disk work is queued.
    std::lock_guard lock(memMutex_);
    memCache_[key] = image;
  }
  if (!toDisk) return;
  ioQueue().async([image, imageData, key] {
    std::string data = imageData;
    // Without the original bytes the picture is written as a JPEG at full quality, which drops any
    // transparency. If that encoding fails, nothing goes to disk and the memory entry stays.
    if (data.empty()) {
      auto jpeg = platform::ImageCodec::encodeJPEG(*image, 1.0);
      if (!jpeg) return;
      data = std::move(*jpeg);
    }
    CIVDiskCache::addData(key, data);
  });
}

std::shared_ptr<Image> AsyImageView::imageFromMemoryCacheForKey(const std::string& key) {
  std::lock_guard lock(memMutex_);
  auto it = memCache_.find(key);
  return it == memCache_.end() ? nullptr : it->second;
}

// Bytes that don't decode give null like a missing entry, so the picture is loaded again. The
// memory cache isn't touched here; queryDiskCacheForKey() fills it.
std::shared_ptr<Image> AsyImageView::diskImageForKey(const std::string& key) const {
  auto data = CIVDiskCache::dataForKey(key);
  if (!data) return nullptr;
  auto image = platform::ImageCodec::decode(*data);
  return image ? std::make_shared<Image>(std::move(*image)) : nullptr;
}

// Empties the disk cache shared by the views; pictures in each view's own memory cache stay.
void AsyImageView::cleanCache() { CIVDiskCache::clean(); }

void AsyImageView::setImageContentMode() {
  // Aspect fill lets the picture reach past the view's edges, so clipping goes with it.
  setClipsToBounds(true);
  setContentMode(platform::ContentMode::ScaleAspectFill);
}

std::shared_ptr<Image> AsyImageView::corpImageWithSize(platform::Size size, const Image& image) {
  const double W = image.pixelWidth(), H = image.pixelHeight();
  // `b` is the band's height in pixels. For a 100x50 target and a 400x300 picture it is 50 * 400 /
  // 100 = 200, cut from row 150 - 100 = 50. A 400x150 picture is shorter than 200 and comes back
  // whole. A target width of zero or less makes the band the full height, which avoids the
  // division.
  const double b = size.width > 0 ? size.height * W / size.width : H;
  if (H < b) {
    auto whole = std::make_shared<Image>(image);
    whole->setScale(1);
    return whole;
  }
  auto band = image.cropped(0, static_cast<int>(std::lround(H / 2 - b / 2)), static_cast<int>(W), static_cast<int>(std::lround(b)));
  if (!band) return std::make_shared<Image>(image);
  band->setScale(1);
  return std::make_shared<Image>(std::move(*band));
}
