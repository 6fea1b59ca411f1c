/*
 * Builds small pictures in memory and runs them through the codec: encoded and decoded again, cut
 * short, oversized, decoded by several threads at once, or looked up by name in a bundle. PNG and
 * JPEG bytes come either from the codec's own encoders or from zlib and TurboJPEG directly,
 * because the image type cannot hold the sizes that must be refused. The decode budget, the main
 * bundle and the list of missing names are shared by the whole process, so the tests that change
 * them also reset them. The last test exercises the image type itself: cropping, scaling and
 * filling.
 */
#include <gtest/gtest.h>

#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/support/TestEnvironment.h"

using platform::Color;
using platform::Image;
using platform::ImageCodec;

namespace {

// Even squares are opaque green and odd ones half-transparent red, so neighbouring pixels differ
// in both colour and alpha. A decoder that shifts a row, swaps channels or drops alpha would
// change the bytes.
Image checker(int w, int h) {
  Image img(w, h, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) img.setPixel(x, y, (x + y) % 2 ? Color::rgb255(255, 80, 80, 0.5) : Color::rgb255(10, 200, 30));
  }
  return img;
}

// Lays out one PNG chunk: length, type, data, checksum. An empty IEND therefore takes 4 + 4 + 0 +
// 4 = 12 bytes.
std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  // Writes the highest byte first, as PNG requires, whatever the byte order of the machine.
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
  };
  // The length counts the data alone, while the checksum further down covers type and data
  // together. Mixing the two up gives a chunk that PNG readers reject.
  be32(static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

// Gives the signature and the IHDR chunk, 8 + 25 = 33 bytes, with nothing checked about the size
// claimed. Callers append the pixel and end chunks themselves.
std::string pngHeader(uint32_t w, uint32_t h) {
  std::string ihdr;
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xFF);
  };
  be32(w);
  be32(h);
  // The explicit length keeps the zero bytes: without it the string would end at the first one and
  // IHDR would be shorter than its 13 bytes.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr);
}

// A well-formed PNG header that claims a picture far too large to decode.
std::string hugePngHeader() { return pngHeader(100000, 100000) + chunk("IDAT", "") + chunk("IEND", ""); }

// A complete, valid transparent RGBA PNG of any size; a wide one compresses to a few dozen bytes.
std::string blankPng(uint32_t w, uint32_t h) {
  // Each row is one filter byte followed by four bytes per pixel, so 1024 x 1024 needs 1024 * 4097
  // = 4,195,328 bytes. Zero means "no filter" as well as transparent black, so one fill serves
  // both. Widening before the multiplication keeps it out of 32-bit arithmetic.
  const std::string raw(static_cast<std::size_t>(h) * (1 + static_cast<std::size_t>(w) * 4), '\0');
  // zlib reads this as the room available and overwrites it with the bytes used, which is why the
  // string is shortened afterwards.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  return pngHeader(w, h) + chunk("IDAT", packed) + chunk("IEND", "");
}

// A complete, valid grey JPEG of any size, made without the image type (which cannot hold it).
std::string greyJpeg(int w, int h) {
  // One byte per pixel, matching TJPF_GRAY in the call below; the pitch of 0 there tells TurboJPEG
  // that the rows are packed without padding.
  const std::vector<unsigned char> grey(static_cast<std::size_t>(w) * h, 128);
  tjhandle tj = tjInitCompress();
  // Starting from null lets TurboJPEG allocate the output, which must then go back through tjFree,
  // after the bytes have been copied into the string.
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, grey.data(), w, 0, h, TJPF_GRAY, &buf, &size, TJSAMP_GRAY, 50, 0);
  // A failed compression yields an empty string, which the size test asserts against before
  // decoding, so it cannot pass for a refused picture.
  std::string out = rc == 0 ? std::string(reinterpret_cast<const char*>(buf), size) : std::string();
  tjFree(buf);
  tjDestroy(tj);
  return out;
}

}  // namespace

// PNG is lossless, so the raw pixel bytes must match exactly, with no tolerance. The odd, unequal
// sides would expose swapped dimensions or padded rows.
TEST(ImageCodecTest, PngKeepsEveryPixelAndItsAlpha) {
  const Image original = checker(7, 5);
  auto bytes = ImageCodec::encodePNG(original);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(ImageCodec::sniff(*bytes), ImageCodec::Format::PNG);
  auto decoded = ImageCodec::decode(*bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->pixels(), original.pixels());
}

TEST(ImageCodecTest, JpegFlattensOntoWhiteAndQualityChangesTheSize) {
  Image photo(64, 64, 2);
  for (int y = 0; y < 64; ++y) {
    // A diagonal ramp: x + y runs from 0 to 63 + 63 = 126, so white goes from 0 to exactly 1.
    for (int x = 0; x < 64; ++x) photo.setPixel(x, y, Color::white((x + y) / 126.0));
  }
  auto low = ImageCodec::encodeJPEG(photo, 0.1);
  auto high = ImageCodec::encodeJPEG(photo, 0.9);
  ASSERT_TRUE(low.ok() && high.ok());
  EXPECT_LT(low->size(), high->size());
  // The scale is not read from the JPEG but handed to decode, which must pass it on to the image
  // without changing the pixel width.
  auto decoded = ImageCodec::decode(*high, 2);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->pixelWidth(), 64);
  EXPECT_DOUBLE_EQ(decoded->scale(), 2);
  // At (32, 32) the ramp is 64 / 126, about 0.508, or 130 of 255. The margin of 6 allows for JPEG
  // loss.
  EXPECT_NEAR(decoded->pixel(32, 32).red8(), 130, 6);

  // Fully transparent input must come out near white and opaque, since JPEG has no alpha; blending
  // onto black would give red near 0.
  Image clear(8, 8, 1, Color::clear());
  auto flat = ImageCodec::decode(*ImageCodec::encodeJPEG(clear, 0.8));
  ASSERT_TRUE(flat.ok());
  EXPECT_GE(flat->pixel(4, 4).red8(), 250);
  EXPECT_EQ(flat->pixel(4, 4).alpha8(), 255);
}

TEST(ImageCodecTest, DamagedOrForeignBytesAreRefusedWithAClearError) {
  // Real encodings are cut at chosen lengths below: 20 bytes ends a PNG inside its IHDR chunk,
  // while half the length keeps the header and loses pixel data.
  const std::string png = *ImageCodec::encodePNG(checker(16, 16));
  const std::string jpeg = *ImageCodec::encodeJPEG(checker(16, 16), 0.8);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"empty", "", "not a JPEG or PNG"},
      {"text", "hello, not a picture", "not a JPEG or PNG"},
      {"png cut in the header", png.substr(0, 20), "damaged PNG"},
      {"png cut in the pixels", png.substr(0, png.size() / 2), "damaged PNG"},
      {"jpeg cut in the header", jpeg.substr(0, 12), "damaged JPEG"},
      {"png too large", hugePngHeader(), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ImageCodec::decode(c.bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().domain, platform::kImageErrorDomain);
    EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
  }
  // An image without pixels cannot be encoded in either format; the result is an error rather than
  // an empty file.
  EXPECT_FALSE(ImageCodec::encodePNG(Image()).ok());
  EXPECT_FALSE(ImageCodec::encodeJPEG(Image(), 0.5).ok());
}

// A picture whose rows are wider (or whose columns are taller) than an image may be must be refused
// from its header: a decoder writing its declared rows into a clamped buffer overruns it.
TEST(ImageCodecTest, PicturesLongerThanASideAllowsAreRefusedBeforeDecoding) {
  const int side = Image::kMaxSide;
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;  // 0: refused
  };
  // Pairs sit on both sides of the limit: kMaxSide passes and kMaxSide + 1 does not, for width and
  // height separately. The 8193 x 8193 case is refused for its total, 67,125,249 pixels. Pictures
  // with an empty IDAT hold no pixel data, so "too large" must be found from the header.
  const std::vector<Case> cases = {
      {"png one pixel too wide", blankPng(side + 1, 1), 0, 0},
      {"png one pixel too tall", blankPng(1, side + 1), 0, 0},
      {"png as wide as allowed", blankPng(side, 1), side, 1},
      {"png as tall as allowed", blankPng(1, side), 1, side},
      {"png 100000 x 1", pngHeader(100000, 1) + chunk("IDAT", "") + chunk("IEND", ""), 0, 0},
      {"png too many pixels on short sides", pngHeader(8193, 8193) + chunk("IDAT", "") + chunk("IEND", ""), 0, 0},
      {"jpeg 20000 x 1000", greyJpeg(20000, 1000), 0, 0},
      {"jpeg 1000 x 20000", greyJpeg(1000, 20000), 0, 0},
      {"jpeg as wide as allowed", greyJpeg(side, 8), side, 8},
  };
  // The case the overflow was found with: a server can send it in 143 bytes.
  EXPECT_EQ(cases[0].bytes.size(), 143u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    auto r = ImageCodec::decode(c.bytes);
    if (c.width == 0) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().domain, platform::kImageErrorDomain);
      EXPECT_NE(r.error().message.find("too large"), std::string::npos) << r.error().message;
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->pixelWidth(), c.width);
    EXPECT_EQ(r->pixelHeight(), c.height);
    // Four bytes per pixel with no row padding; the cast comes first so the product is computed as
    // size_t.
    EXPECT_EQ(r->pixels().size(), static_cast<std::size_t>(c.width) * c.height * 4);
  }
}

// Picture bombs decoded by many workers at once: the pixel memory of the decodes in flight stays
// within the shared budget, and every picture still decodes, a larger one than the budget alone.
TEST(ImageCodecTest, DecodesRunningAtOnceShareOneMemoryBudget) {
  const std::string picture = blankPng(1024, 1024);  // 4 MiB of pixels
  const std::int64_t pictureBytes = 1024 * 1024 * 4;
  struct Case {
    const char* name;
    std::int64_t budget;
  };
  // The first budget is 8,388,609 bytes: two pictures of 4,194,304 fit and a third does not. The
  // second is 2,097,152, less than one picture, so a decode has to be let through alone instead of
  // waiting forever.
  const std::vector<Case> cases = {
      {"two at a time", 2 * pictureBytes + 1},
      {"each larger than the budget", pictureBytes / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageCodec::setDecodeBudget(c.budget);
    std::atomic<int> decoded{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
      // Captures by reference, so the threads must be joined before the counter and the picture go
      // away. The counter is atomic because eight workers raise it.
      workers.emplace_back([&] {
        if (auto r = ImageCodec::decode(picture); r.ok() && r->pixelWidth() == 1024) ++decoded;
      });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(decoded.load(), 8);
    // The larger of the two is the bound, because a single oversized picture may exceed the
    // budget. The second case also needs the peak to start over when the budget is set, or the
    // first case's peak could still count.
    EXPECT_LE(ImageCodec::decodeMemoryPeak(), std::max(c.budget, pictureBytes));
  }
  // The budget outlives the test, so the last case's small one must not stay in force for later
  // decodes.
  ImageCodec::setDecodeBudget(0);
}

TEST(ImageCodecTest, FilesAndBundlePicturesByName) {
  const auto home = mztest::TestEnvironment::home();
  // The error has to name the file, so that a failed read can be traced from its description.
  auto missing = ImageCodec::readFile(home / "none.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().describe().find("none.png"), std::string::npos);

  platform::BundleInfo info;
  info.resourceRoot = home / "bundle";
  // The bundle is process-wide: put the real one back whatever happens below.
  struct Restore {
    platform::BundleInfo previous = platform::Bundle::main();
    ~Restore() { platform::Bundle::setMain(previous); }
  } restore;
  platform::Bundle::setMain(info);
  ASSERT_TRUE(platform::writeFileAtomically(home / "bundle/images/notify@2x.png", *ImageCodec::encodePNG(checker(4, 4))).ok());
  ASSERT_TRUE(platform::writeFileAtomically(home / "bundle/images/plain.png", *ImageCodec::encodePNG(checker(3, 3))).ok());
  ASSERT_TRUE(platform::writeFileAtomically(home / "bundle/images/broken.png", "not png").ok());

  auto notify = ImageCodec::named("notify");
  ASSERT_TRUE(notify.ok()) << notify.error();
  // The "@2x" in the file name sets the scale: 4 pixels at scale 2 measure 2 points. The image's
  // own name drops both that suffix and the extension.
  EXPECT_DOUBLE_EQ((*notify)->scale(), 2);
  EXPECT_EQ((*notify)->size(), (platform::Size{2, 2}));
  EXPECT_EQ((*notify)->name(), "notify");
  // A name that already carries its extension is accepted too, and without a suffix the scale is
  // 1.
  auto plain = ImageCodec::named("plain.png");
  ASSERT_TRUE(plain.ok());
  EXPECT_DOUBLE_EQ((*plain)->scale(), 1);
  EXPECT_FALSE(ImageCodec::named("absent").ok());
  EXPECT_FALSE(ImageCodec::named("broken").ok());
  // A picture the bundle lacks is noted once; a damaged one is there, so it is not missing.
  EXPECT_FALSE(ImageCodec::named("absent").ok());
  EXPECT_EQ(ImageCodec::missingNames(), std::vector<std::string>{"absent"});
  ImageCodec::forgetMissingNames();
  EXPECT_TRUE(ImageCodec::missingNames().empty());
}

TEST(ImageCodecTest, ABundlePictureAskedAgainIsSharedAndAnotherBundleGetsItsOwn) {
  const auto home = mztest::TestEnvironment::home();
  // Restores the bundle in its destructor, so it also runs when a failed ASSERT returns early from
  // the test.
  struct Restore {
    platform::BundleInfo previous = platform::Bundle::main();
    ~Restore() { platform::Bundle::setMain(previous); }
  } restore;
  platform::BundleInfo first;
  first.resourceRoot = home / "bundle";
  platform::BundleInfo second;
  second.resourceRoot = home / "other";
  // The two icons differ in pixel size and scale, so the width alone tells which bundle a picture
  // came from.
  ASSERT_TRUE(platform::writeFileAtomically(home / "bundle/images/icon@2x.png", *ImageCodec::encodePNG(checker(4, 4))).ok());
  ASSERT_TRUE(platform::writeFileAtomically(home / "other/images/icon.png", *ImageCodec::encodePNG(checker(6, 6))).ok());
  ASSERT_TRUE(platform::writeFileAtomically(home / "bundle/images/late.png", "not png yet").ok());

  platform::Bundle::setMain(first);
  auto once = ImageCodec::named("icon");
  ASSERT_TRUE(once.ok()) << once.error();
  // Copied by value, so the comparison at the end does not depend on the shared picture staying
  // alive or unchanged.
  const Image asRead = **once;
  auto again = ImageCodec::named("icon");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(once->get(), again->get()) << "one decoded picture, not a copy per caller";
  // A damaged picture is an error and is not kept: once mended, it is read.
  EXPECT_FALSE(ImageCodec::named("late").ok());
  ASSERT_TRUE(platform::writeFileAtomically(home / "bundle/images/late.png", *ImageCodec::encodePNG(checker(2, 2))).ok());
  ASSERT_TRUE(ImageCodec::named("late").ok());

  // The same name in another bundle is that bundle's picture, and back again the first one's.
  platform::Bundle::setMain(second);
  auto other = ImageCodec::named("icon");
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ((*other)->pixelWidth(), 6);
  EXPECT_DOUBLE_EQ((*other)->scale(), 1);
  platform::Bundle::setMain(first);
  auto back = ImageCodec::named("icon");
  ASSERT_TRUE(back.ok());
  // Compares pixels rather than pointers: after the switch back the picture may be the kept one or
  // freshly read, as long as it is the first bundle's.
  EXPECT_EQ(**back, asRead);
  EXPECT_EQ((*back)->name(), "icon");
}

TEST(ImageTest, CropScaleAndSolidImages) {
  // The size is given in points here, so 2 x 3 at scale 2 becomes 4 x 6 pixels, unlike the Image
  // constructor, which takes pixels.
  auto solid = Image::withColor(Color::rgb255(255, 0, 0), {2, 3}, 2);
  EXPECT_EQ(solid->pixelWidth(), 4);
  EXPECT_EQ(solid->pixelHeight(), 6);
  EXPECT_EQ(solid->size(), (platform::Size{2, 3}));

  const Image img = checker(10, 10);
  // The rectangle is clipped to the picture: from 8, a width of 5 would reach 13, so 2 pixels
  // remain of 10. With nothing left to keep, as in the two refusals below, cropping fails.
  auto part = img.cropped(8, 8, 5, 5);
  ASSERT_TRUE(part.ok());
  EXPECT_EQ(part->pixelWidth(), 2);
  EXPECT_EQ(part->pixel(0, 0), img.pixel(8, 8));
  EXPECT_FALSE(img.cropped(20, 20, 5, 5).ok());
  EXPECT_FALSE(img.cropped(0, 0, 0, 5).ok());

  auto bigger = solid->scaled(8, 12);
  ASSERT_TRUE(bigger.ok());
  EXPECT_EQ(bigger->pixel(5, 7), Color::rgb255(255, 0, 0));
  EXPECT_FALSE(solid->scaled(0, 3).ok());
  // Scaling obeys the same side limit as decoding, and one pixel past it is an error, not a
  // clamped result.
  EXPECT_FALSE(solid->scaled(Image::kMaxSide + 1, 1).ok());

  // A transparent neighbour must not darken the colour it is blended with.
  Image edge(2, 1, 1);
  // The second pixel stays transparent as constructed. After widening, pixel 1 blends the two: its
  // alpha must drop while its red stays 255.
  edge.setPixel(0, 0, Color::rgb255(255, 255, 255));
  auto wide = edge.scaled(4, 1);
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(wide->pixel(1, 0).red8(), 255);
  EXPECT_LT(wide->pixel(1, 0).alpha8(), 255);
}
