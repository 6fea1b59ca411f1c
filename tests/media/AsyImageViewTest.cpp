#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

#include "media/AsyImageView.h"
#include "media/CIVDiskCache.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "service/MZServerConfig.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"

namespace {

using platform::Color;
using platform::Image;

std::string png(Color colour, int w = 4, int h = 4) { return *platform::ImageCodec::encodePNG(Image(w, h, 1, colour)); }

// Waits until the view shows a picture other than `before`.
bool showsNew(const AsyImageView& view, const std::shared_ptr<Image>& before) {
  return mztest::runUntil([&] { return view.image() && view.image() != before; });
}

class AsyncImages : public ::testing::Test {
 protected:
  void SetUp() override {
    server.replyRaw("/red.png", 200, "image/png", png(Color::redColor()));
    server.replyRaw("/blue.png", 200, "image/png", png(Color::rgb(0, 0, 1)));
    server.replyRaw("/missing.png", 404, "text/plain", "no");
  }
  void TearDown() override { ImageLoadOperation::setFetcher(nullptr); }
  std::string url(const char* path) const { return server.baseUrl() + path; }
  std::size_t requests() const { return server.requests().size(); }
  static std::shared_ptr<AsyImageView> view() { return std::make_shared<AsyImageView>(platform::Rect(0, 0, 40, 40)); }
  static bool isRed(const std::shared_ptr<Image>& image) { return image && image->pixel(1, 1).red > 0.9; }

  mztest::TestPlatformServer server;
  std::shared_ptr<Image> placeholder = std::make_shared<Image>(1, 1, 1, Color::black());
};

TEST_F(AsyncImages, LoadsOnceThenAnswersFromMemoryAndFromTheSharedDiskFile) {
  auto first = view();
  first->loadImageWithUrl(url("/red.png"), placeholder);
  EXPECT_EQ(first->image(), placeholder);
  ASSERT_TRUE(showsNew(*first, placeholder));
  EXPECT_TRUE(isRed(first->image()));
  EXPECT_EQ(requests(), 1u);

  // The same view again: its memory answers at once.
  first->loadImageWithUrl(url("/red.png"), placeholder);
  EXPECT_TRUE(isRed(first->image()));
  platform::DispatchQueue::drainAll();  // the disk file is written on the view's disk queue
  EXPECT_TRUE(std::filesystem::exists(CIVDiskCache::path()));

  // Another view finds it in the disk file.
  auto second = view();
  second->loadImageWithUrl(url("/red.png"), placeholder);
  ASSERT_TRUE(showsNew(*second, placeholder));
  EXPECT_TRUE(isRed(second->image()));
  EXPECT_EQ(requests(), 1u);

  // Without the file, a view that never held it goes to the network again.
  AsyImageView::cleanCache();
  EXPECT_FALSE(std::filesystem::exists(CIVDiskCache::path()));
  auto third = view();
  third->loadImageWithUrl(url("/red.png"), placeholder);
  ASSERT_TRUE(showsNew(*third, placeholder));
  EXPECT_EQ(requests(), 2u);
}

TEST_F(AsyncImages, AFailedLoadKeepsThePlaceholderAndStoresNothing) {
  // A refused picture, and one that never ends (cut off at its bound, not filling the disk).
  server.endless("/endless.png", "image/png");
  const std::vector<std::pair<const char*, const char*>> cases = {{"/missing.png", "status 404"},
                                                                   {"/endless.png", "The reply is too large."}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [path, logged] = cases[i];
    mztest::LogCapture log;
    SCOPED_TRACE(path);
    auto v = view();
    v->loadImageWithUrl(url(path), placeholder, false);
    // The load's download completes on the main loop, so it runs while the loads are waited for.
    auto finished = std::async(std::launch::async, [] { QueueManager::sharedManager().waitUntilAllOperationsAreFinished(); });
    ASSERT_TRUE(mztest::runUntil([&] { return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                 std::chrono::seconds(40)));
    platform::RunLoop::main().runPending();
    platform::DispatchQueue::drainAll();
    EXPECT_EQ(v->image(), placeholder);
    EXPECT_FALSE(CIVDiskCache::dataForKey(url(path)));
    EXPECT_TRUE(log.contains(logged));
  }
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(platform::AppPaths::tmp(), ec) || ec);
}

TEST_F(AsyncImages, OnlyTheCurrentLoadSetsThePicture) {
  // The first load is held inside its download until the second one has shown its picture.
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> firstStarted{false};
  const std::string red = png(Color::redColor()), blue = png(Color::rgb(0, 0, 1));
  ImageLoadOperation::setFetcher([&, released](const std::string& u) -> platform::Result<std::string> {
    if (u.find("red") != std::string::npos) {
      firstStarted = true;
      released.wait();
      return red;
    }
    return blue;
  });
  auto v = view();
  v->loadImageWithUrl(url("/red.png"), placeholder);
  ASSERT_TRUE(mztest::runUntil([&] { return firstStarted.load(); }));
  v->loadImageWithUrl(url("/blue.png"), placeholder);
  ASSERT_TRUE(showsNew(*v, placeholder));
  const auto shown = v->image();
  release.set_value();
  QueueManager::sharedManager().waitUntilAllOperationsAreFinished();
  platform::RunLoop::main().runPending();
  EXPECT_EQ(v->image(), shown);
  EXPECT_FALSE(isRed(v->image()));
  // The replaced load's picture still went into the caches.
  platform::DispatchQueue::drainAll();
  EXPECT_TRUE(isRed(v->imageFromMemoryCacheForKey(url("/red.png"))));
}

TEST(AsyImageCrop, KeepsTheFullWidthBandOfTheTargetRatio) {
  Image tall(100, 400, 2);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 100; ++x) tall.setPixel(x, y, Color::rgb255(0, y % 256, y / 256));
  auto band = AsyImageView::corpImageWithSize({100, 100}, tall);
  EXPECT_EQ(band->pixelWidth(), 100);
  EXPECT_EQ(band->pixelHeight(), 100);
  EXPECT_EQ(band->scale(), 1);
  EXPECT_EQ(band->pixel(0, 0), tall.pixel(0, 150));
  EXPECT_EQ(band->pixel(0, 99), tall.pixel(0, 249));

  auto wide = AsyImageView::corpImageWithSize({100, 100}, Image(100, 50));
  EXPECT_EQ(wide->pixelWidth(), 100);
  EXPECT_EQ(wide->pixelHeight(), 50);
}

TEST(CIVImageCacheArchive, RoundTripsAndRefusesDamage) {
  CIVImageCache cache{"http://127.0.0.1/a.png", std::string("\x89PNG\0\1", 6)};
  auto back = CIVImageCache::fromArchive(nlohmann::json::parse(cache.archive().dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->url, cache.url);
  EXPECT_EQ(back->imageData, cache.imageData);
  EXPECT_FALSE(CIVImageCache::fromArchive({{"url", "x"}, {"imageData", "%%%"}}));
  EXPECT_FALSE(CIVImageCache::fromArchive({{"url", 3}}));
}

TEST(CIVDiskCacheFile, DamagedEntriesReadAsAbsentAndKeysAreNeverOverwritten) {
  // The single file of earlier versions, however large, goes at first use.
  const auto oldFile = CIVDiskCache::path().parent_path() / "CIVCache.txt";
  std::filesystem::create_directories(oldFile.parent_path());
  std::ofstream(oldFile) << R"({"k":"b2xk"})";
  EXPECT_FALSE(CIVDiskCache::dataForKey("k"));
  EXPECT_FALSE(std::filesystem::exists(oldFile));

  CIVDiskCache::addData("k", "first");
  CIVDiskCache::addData("k", "second");
  EXPECT_EQ(CIVDiskCache::dataForKey("k"), "first");

  // An entry file whose text is not what was stored (cut short, overwritten) is a miss, and the
  // key can be stored again.
  std::vector<std::filesystem::path> entries;
  for (const auto& e : std::filesystem::directory_iterator(CIVDiskCache::path())) entries.push_back(e.path());
  ASSERT_EQ(entries.size(), 1u);
  std::ofstream(entries[0], std::ios::trunc) << "garbage";
  EXPECT_FALSE(CIVDiskCache::dataForKey("k"));
  CIVDiskCache::addData("k", "again");
  EXPECT_EQ(CIVDiskCache::dataForKey("k"), "again");
}

TEST(CIVDiskCacheFile, StaysUnderItsBoundByDroppingThePicturesUsedLongestAgo) {
  CIVDiskCache::setMaximumBytes(1 << 20);
  const std::string picture(100 * 1024, 'p');
  auto key = [](int i) { return "http://127.0.0.1/" + std::to_string(i) + ".jpg"; };
  CIVDiskCache::addData(key(0), picture);
  for (int i = 1; i < 30; ++i) {
    CIVDiskCache::addData(key(i), picture);
    // Picture 0 is shown all the time; the others once.
    ASSERT_TRUE(CIVDiskCache::dataForKey(key(0))) << i;
  }
  std::uint64_t onDisk = 0;
  for (const auto& e : std::filesystem::directory_iterator(CIVDiskCache::path())) onDisk += e.file_size();
  EXPECT_LE(onDisk, 1u << 20);
  EXPECT_EQ(CIVDiskCache::size(), onDisk);
  EXPECT_GT(onDisk, 800u * 1024);
  EXPECT_TRUE(CIVDiskCache::dataForKey(key(29)));
  EXPECT_FALSE(CIVDiskCache::dataForKey(key(1)));
  EXPECT_FALSE(CIVDiskCache::dataForKey(key(20)));

  // A picture larger than the whole bound is not kept, and costs the others nothing.
  CIVDiskCache::addData("http://127.0.0.1/huge.jpg", std::string(2 << 20, 'h'));
  EXPECT_FALSE(CIVDiskCache::dataForKey("http://127.0.0.1/huge.jpg"));
  EXPECT_TRUE(CIVDiskCache::dataForKey(key(29)));
}

}  // namespace
