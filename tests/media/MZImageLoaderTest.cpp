/*
 * Checks picture loading by address against a test server that records its requests. The fixture
 * registers a real PNG, a 404 and a body that is no picture, and one helper turns the loader's
 * callback into a returned value. The request count and the disk cache, keyed by the full address,
 * together show where an answer came from.
 */
#include <gtest/gtest.h>

#include <optional>

#include "media/CIVDiskCache.h"
#include "media/MZImageLoader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"

namespace {

using platform::Color;
using platform::Image;
using Loaded = platform::Result<std::shared_ptr<Image>>;

class ProgramImageLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    server.replyRaw("/red.png", 200, "image/png", *platform::ImageCodec::encodePNG(Image(4, 4, 1, Color::redColor())));
    server.replyRaw("/missing.png", 404, "text/plain", "no");
    server.replyRaw("/text.png", 200, "image/png", "not a picture");
  }
  std::string url(const char* path) const { return server.baseUrl() + path; }

  // Loads through the loader and waits for its answer on the main loop.
  std::optional<Loaded> load(const std::string& address) {
    std::optional<Loaded> answer;
    loader.load(address, [&](Loaded got) {
      EXPECT_TRUE(platform::RunLoop::main().isLoopThread());
      answer = std::move(got);
    });
    EXPECT_TRUE(mztest::runUntil([&] { return answer.has_value(); }, std::chrono::seconds(40)));
    return answer;
  }

  // Members are destroyed in reverse order, so the loader goes before the server it asks.
  mztest::TestPlatformServer server;
  MZImageLoader loader;
};

TEST_F(ProgramImageLoader, DownloadsOnceAndThenAnswersFromTheDiskCache) {
  auto first = load(url("/red.png"));
  // The optional is empty if no answer came in time; the Result inside it is false if the load
  // failed.
  ASSERT_TRUE(first && *first);
  EXPECT_GT((**first)->pixel(1, 1).red, 0.9);
  EXPECT_TRUE(CIVDiskCache::dataForKey(url("/red.png")));
  EXPECT_EQ(server.requests().size(), 1u);

  auto again = load(url("/red.png"));
  ASSERT_TRUE(again && *again);
  EXPECT_GT((**again)->pixel(1, 1).red, 0.9);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ProgramImageLoader, AFailedLoadAnswersAnErrorAndStoresNothing) {
  // Three ways to fail: an error status, a 200 whose body does not decode, and no address at all.
  for (const std::string& address : {url("/missing.png"), url("/text.png"), std::string()}) {
    SCOPED_TRACE(address);
    auto answer = load(address);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    if (!address.empty()) {
      EXPECT_FALSE(CIVDiskCache::dataForKey(address));
    }
  }
}

// An empty address, also one a size was added to, keeps the placeholder: no request, no log line.
TEST_F(ProgramImageLoader, AnAddressOfOnlyASizeAsksNothing) {
  mztest::LogCapture log;
  for (const std::string& address : {std::string(), std::string("!160x160.jpg")}) {
    SCOPED_TRACE(address);
    auto answer = load(address);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
  }
  // The streamed front() is evaluated only when the check fails, so an empty list is never read.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
