/*
 * Checks that pixel memory given up by one image is handed to a later one without any of the old
 * content showing. Some tests drive a pool of their own with exact byte counts; the others go
 * through images and canvases, which use the process-wide shared pool. Reuse is recognised by
 * comparing buffer addresses, and leftovers by reading pixels back.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelPool.h"

#include <cstddef>
#include <thread>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Image;
using platform::PixelPool;
using platform::Point;

namespace {

// The smallest capacity the pool keeps; one byte less is left to the allocator, as the case tables
// below show.
constexpr std::size_t kBig = PixelPool::kMinBytes;
const Color kBlue = Color::rgb255(0, 0, 255);

// Reserves without adding elements, because the pool goes by capacity, not size. The byte sums
// checked later need reserve to give exactly what was asked.
std::vector<std::uint8_t> bufferOf(std::size_t bytes) {
  std::vector<std::uint8_t> b;
  b.reserve(bytes);
  return b;
}

}  // namespace

// The inner scope matters: the memory returns to the pool when the image is destroyed. The saved
// address is compared afterwards, never read through.
TEST(PixelPoolTest, ALetGoPictureLendsItsMemoryToTheNextOfItsSize) {
  const std::uint8_t* first = nullptr;
  {
    Image drawn(200, 100, 2);
    Canvas(drawn).fill(Color::redColor());
    first = drawn.pixels().data();
  }
  // The same memory, cleared as a new image must be.
  Image next(200, 100, 2);
  EXPECT_EQ(next.pixels().data(), first);
  EXPECT_TRUE(next.isFullyTransparent());
  EXPECT_EQ(next.pixels().size(), 200u * 100u * 4u);

  const std::uint8_t* second = next.pixels().data();
  { Image dropped = std::move(next); }
  // A different scale but the same 80,000 bytes: the match depends on the byte count, not on how
  // the image is described. First and last pixel show that the fill covers the whole reused
  // buffer.
  const Image filled(200, 100, 1, kBlue);
  EXPECT_EQ(filled.pixels().data(), second);
  EXPECT_EQ(filled.pixel(0, 0), kBlue);
  EXPECT_EQ(filled.pixel(199, 99), kBlue);
}

TEST(PixelPoolTest, CopiesKeepThePixelsWhateverMemoryTheyGet) {
  Image source(150, 150, 2, Color::rgb255(0, 160, 0));
  Canvas(source).fillRect(platform::Rect(10, 10, 20, 20), Color::redColor());
  { Image warm(150, 150, 1, Color::black()); }  // leaves a dirty buffer of the same size in the pool

  // A copy may receive the black buffer left above, so it has to overwrite every byte. The
  // assignments then replace a smaller image and one of equal pixel size.
  const Image copied(source);
  EXPECT_EQ(copied, source);
  Image assigned(10, 10);
  assigned = source;
  EXPECT_EQ(assigned, source);
  Image moved(150, 150);
  moved = Image(source);
  EXPECT_EQ(moved, source);
}

TEST(PixelPoolTest, TakesOnlyABufferThatFitsWithoutMuchToSpare) {
  struct Case {
    const char* name;
    std::size_t kept, asked;
    bool reused;
  };
  // Reuse needs at least the asked capacity and at most a quarter more. For 4 units asked, 5 is
  // accepted and 5 plus one byte is not, so a large buffer is not tied up by a small image.
  const Case cases[] = {
      {"the same size", kBig * 4, kBig * 4, true},
      {"a little smaller", kBig * 5, kBig * 4 + 1, true},
      {"a quarter larger at most", kBig * 5, kBig * 4, true},
      {"more than a quarter larger", kBig * 5 + 1, kBig * 4, false},
      {"too small", kBig * 4, kBig * 4 + 1, false},
      {"a small request leaves the pool alone", kBig, kBig - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PixelPool pool;
    auto buffer = bufferOf(c.kept);
    // Read before the move, since the local vector gives up its memory to the pool.
    const auto* memory = buffer.data();
    pool.give(std::move(buffer));
    const auto taken = pool.take(c.asked);
    EXPECT_TRUE(taken.empty());
    EXPECT_GE(taken.capacity(), c.asked);
    // When the buffer is not reused the pool still holds it, so a new allocation cannot land on
    // the same address by chance.
    EXPECT_EQ(taken.data() == memory, c.reused);
    EXPECT_EQ(pool.keptCount(), c.reused ? 0u : 1u);
  }
}

TEST(PixelPoolTest, KeepsWithinItsBoundsDroppingTheLongestKept) {
  struct Case {
    const char* name;
    std::size_t limitBytes, limitCount;
    std::vector<std::size_t> given;
    std::vector<std::size_t> kept;  // capacities still there afterwards, longest kept first
  };
  // Room is made from the oldest end: 2 + 2 + 2 units against a limit of 5 drops the first and
  // leaves 4. A buffer above the limit by itself is turned away without pushing out those already
  // kept.
  const Case cases[] = {
      {"all fit", kBig * 10, 4, {kBig, kBig * 2, kBig * 3}, {kBig, kBig * 2, kBig * 3}},
      {"too many", kBig * 10, 2, {kBig, kBig * 2, kBig * 3}, {kBig * 2, kBig * 3}},
      {"too many bytes", kBig * 5, 8, {kBig * 2, kBig * 2, kBig * 2}, {kBig * 2, kBig * 2}},
      {"one larger than the bound is not kept", kBig * 3, 8, {kBig, kBig * 4}, {kBig}},
      {"small buffers are left to the allocator", kBig * 10, 8, {kBig - 1, 100, 0}, {}},
      {"a pool of no room keeps nothing", kBig * 10, 0, {kBig}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PixelPool pool(c.limitBytes, c.limitCount);
    for (std::size_t bytes : c.given) pool.give(bufferOf(bytes));
    std::size_t sum = 0;
    // The sum also proves which buffers survived, not just how many: keeping 1 and 2 units instead
    // of 2 and 3 would give 3 rather than 5.
    for (std::size_t bytes : c.kept) sum += bytes;
    EXPECT_EQ(pool.keptCount(), c.kept.size());
    EXPECT_EQ(pool.keptBytes(), sum);
    EXPECT_LE(pool.keptBytes(), c.limitBytes);
    // Each kept buffer is handed out again once.
    for (std::size_t bytes : c.kept) EXPECT_GE(pool.take(bytes).capacity(), bytes);
    // Taken buffers are freed with their temporaries and do not return by themselves. The kept
    // sizes lie more than a quarter apart or are equal, so no request can use up a buffer meant
    // for another.
    EXPECT_EQ(pool.keptCount(), 0u);
    EXPECT_EQ(pool.keptBytes(), 0u);
  }
}

TEST(PixelPoolTest, AStrokeDoesNotInheritTheMarksOfAnEarlierOne) {
  // Two lines of the same box, long enough for their masks to come from the pool.
  const std::vector<Point> first{{0, 10}, {300, 10}, {300, 200}}, second{{0, 200}, {300, 200}, {300, 10}};
  // At scale 2 this is 300 x 220 points, so a point (50, 10) on the first line is pixel (100, 20).
  Image before(600, 440, 2);
  Canvas(before).strokePolyline(first, 2, Color::black());
  Image after(600, 440, 2);
  Canvas(after).strokePolyline(second, 2, Color::black());
  EXPECT_EQ(before.pixel(100, 20).alpha8(), 255);
  EXPECT_EQ(after.pixel(100, 20).alpha8(), 0);  // on the first line only
  EXPECT_EQ(after.pixel(100, 400).alpha8(), 255);
  // The vertical part of the second line runs along the right edge, where half of its width still
  // falls inside the image.
  EXPECT_EQ(after.pixel(599, 200).alpha8(), 255);
}

TEST(PixelPoolTest, PicturesMadeAndLetGoOnSeveralThreadsKeepTheirOwnPixels) {
  // Decoders run on worker queues while the main loop draws; no buffer may go to two images.
  constexpr int kThreads = 4;
  // Sized before the threads start and written by each at its own index, so the counters need
  // neither a lock nor atomics.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      const Color own = Color::rgb255(10 * t, 20 * t, 30 * t);
      for (int i = 0; i < 40; ++i) {
        // The row count varies from 64 to 66, close enough in bytes for one size to reuse
        // another's buffer. Both images are alive together, so sharing memory would show as a
        // foreign colour.
        Image a(128, 64 + (i % 3), 1, own);
        Image b(128, 64, 1, own);
        if (a.pixel(127, 63) != own || b.pixel(0, 0) != own || b.pixel(127, 63) != own) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
  // Even after threads have returned buffers in any order, the shared pool must be within both of
  // its default limits.
  EXPECT_LE(PixelPool::shared().keptBytes(), PixelPool::kDefaultLimitBytes);
  EXPECT_LE(PixelPool::shared().keptCount(), PixelPool::kDefaultLimitCount);
}
