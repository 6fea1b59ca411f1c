#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/support/TestEnvironment.h"

using platform::Color;
using platform::Image;
using platform::ImageCodec;

namespace {

Image checker(int w, int h) {
  Image img(w, h, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) img.setPixel(x, y, (x + y) % 2 ? Color::rgb255(255, 80, 80, 0.5) : Color::rgb255(10, 200, 30));
  }
  return img;
}

std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
  };
  be32(static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

// A well-formed PNG header that claims a picture far too large to decode.
std::string hugePngHeader() {
  std::string ihdr;
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xFF);
  };
  be32(100000);
  be32(100000);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "") + chunk("IEND", "");
}

}  // namespace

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
    for (int x = 0; x < 64; ++x) photo.setPixel(x, y, Color::white((x + y) / 126.0));
  }
  auto low = ImageCodec::encodeJPEG(photo, 0.1);
  auto high = ImageCodec::encodeJPEG(photo, 0.9);
  ASSERT_TRUE(low.ok() && high.ok());
  EXPECT_LT(low->size(), high->size());
  auto decoded = ImageCodec::decode(*high, 2);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->pixelWidth(), 64);
  EXPECT_DOUBLE_EQ(decoded->scale(), 2);
  EXPECT_NEAR(decoded->pixel(32, 32).red8(), 130, 6);

  Image clear(8, 8, 1, Color::clear());
  auto flat = ImageCodec::decode(*ImageCodec::encodeJPEG(clear, 0.8));
  ASSERT_TRUE(flat.ok());
  EXPECT_GE(flat->pixel(4, 4).red8(), 250);
  EXPECT_EQ(flat->pixel(4, 4).alpha8(), 255);
}

TEST(ImageCodecTest, DamagedOrForeignBytesAreRefusedWithAClearError) {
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
  EXPECT_FALSE(ImageCodec::encodePNG(Image()).ok());
  EXPECT_FALSE(ImageCodec::encodeJPEG(Image(), 0.5).ok());
}

TEST(ImageCodecTest, FilesAndBundlePicturesByName) {
  const auto home = mztest::TestEnvironment::home();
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
  EXPECT_DOUBLE_EQ((*notify)->scale(), 2);
  EXPECT_EQ((*notify)->size(), (platform::Size{2, 2}));
  EXPECT_EQ((*notify)->name(), "notify");
  auto plain = ImageCodec::named("plain.png");
  ASSERT_TRUE(plain.ok());
  EXPECT_DOUBLE_EQ((*plain)->scale(), 1);
  EXPECT_FALSE(ImageCodec::named("absent").ok());
  EXPECT_FALSE(ImageCodec::named("broken").ok());
}

TEST(ImageTest, CropScaleAndSolidImages) {
  auto solid = Image::withColor(Color::rgb255(255, 0, 0), {2, 3}, 2);
  EXPECT_EQ(solid->pixelWidth(), 4);
  EXPECT_EQ(solid->pixelHeight(), 6);
  EXPECT_EQ(solid->size(), (platform::Size{2, 3}));

  const Image img = checker(10, 10);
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

  // A transparent neighbour must not darken the colour it is blended with.
  Image edge(2, 1, 1);
  edge.setPixel(0, 0, Color::rgb255(255, 255, 255));
  auto wide = edge.scaled(4, 1);
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(wide->pixel(1, 0).red8(), 255);
  EXPECT_LT(wide->pixel(1, 0).alpha8(), 255);
}
