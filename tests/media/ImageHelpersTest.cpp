/*
 * Checks the picture helpers pixel by pixel and byte by byte: turning, cutting, scaling, fitting
 * under a byte limit, finding a button's picture in a view tree, and storing a PhotoModel.
 * Expected values come from generated pictures, either coloured by position so that a moved pixel
 * can be recognised, or filled with noise so that JPEG quality changes the size clearly. Failures
 * are checked as well, as errors or empty results.
 */
#include <gtest/gtest.h>

#include <random>

#include "media/PhotoModel.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

namespace {

using platform::Color;
using platform::Image;
using platform::ImageOrientation;

// Every pixel a colour of its own, so a moved pixel is found by its colour.
Image numbered(int w, int h) {
  // Scale 2 lets the tests tell a result that is set to scale 1 from one that inherits the scale
  // of its source.
  Image image(w, h, 2);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) image.setPixel(i, j, Color::rgb255(i * 10, j * 10, 7));
  return image;
}

Image noise(int w, int h, unsigned seed) {
  Image image(w, h);
  // The standard fixes the output of mt19937, so a seed gives the same bytes with any library.
  std::mt19937 random(seed);
  for (auto& byte : image.pixels()) byte = static_cast<std::uint8_t>(random());
  // The fill above also wrote random values into the fourth byte of each pixel. It is set back to
  // opaque, since JPEG can't carry transparency.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.pixelBytes(x, y)[3] = 255;
  return image;
}

TEST(FixOrientation, PutsEveryPixelWhereItsOrientationDisplaysIt) {
  // Unequal sides make a forgotten swap of width and height visible.
  const int w = 3, h = 2;
  const Image stored = numbered(w, h);
  struct Case {
    // lands maps a stored pixel to its place in the upright picture, and turned says that width
    // and height change places. With Right, the stored corner (0, 0) lands at (2 - 1 - 0, 0) = (1,
    // 0), the top right of a picture 2 wide and 3 high.
    ImageOrientation orientation;
    bool turned;
    std::function<std::pair<int, int>(int, int)> lands;
  };
  const std::vector<Case> cases = {
      {ImageOrientation::Up, false, [](int i, int j) { return std::pair(i, j); }},
      {ImageOrientation::Down, false, [=](int i, int j) { return std::pair(w - 1 - i, h - 1 - j); }},
      {ImageOrientation::Left, true, [=](int i, int j) { return std::pair(j, w - 1 - i); }},
      {ImageOrientation::Right, true, [=](int i, int j) { return std::pair(h - 1 - j, i); }},
      {ImageOrientation::UpMirrored, false, [=](int i, int j) { return std::pair(w - 1 - i, j); }},
      {ImageOrientation::DownMirrored, false, [=](int i, int j) { return std::pair(i, h - 1 - j); }},
      {ImageOrientation::LeftMirrored, true, [](int i, int j) { return std::pair(j, i); }},
      {ImageOrientation::RightMirrored, true, [=](int i, int j) { return std::pair(h - 1 - j, w - 1 - i); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    const Image up = fixOrientationForImage(stored, c.orientation);
    EXPECT_EQ(up.pixelWidth(), c.turned ? h : w);
    EXPECT_EQ(up.pixelHeight(), c.turned ? w : h);
    EXPECT_EQ(up.scale(), 1);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        auto [x, y] = c.lands(i, j);
        EXPECT_EQ(up.pixel(x, y), stored.pixel(i, j)) << i << "," << j;
      }
  }
}

TEST(FixOrientation, APortraitCameraPictureStandsUpAndStoredPixelsStayAsTheyAre) {
  Image sensor(4032, 3024);
  sensor.setPixel(0, 0, Color::redColor());           // top left of the sensor
  sensor.setPixel(4031, 3023, Color::rgb(0, 0, 1));  // bottom right
  // The same rule as in the table above, at camera size: (0, 0) goes to (3024 - 1 - 0, 0) and
  // (4031, 3023) to (0, 4031).
  const Image up = fixOrientationForImage(sensor, ImageOrientation::Right);
  EXPECT_EQ(up.pixelWidth(), 3024);
  EXPECT_EQ(up.pixelHeight(), 4032);
  EXPECT_EQ(up.pixel(3023, 0), Color::redColor());
  EXPECT_EQ(up.pixel(0, 4031), Color::rgb(0, 0, 1));

  const Image stored = numbered(3, 2);
  // This variant takes no orientation: the pixels stay in place and only the scale drops from 2 to
  // 1.
  const Image same = fixOrientationForVefifierWithImage(stored);
  EXPECT_EQ(same.pixels(), stored.pixels());
  EXPECT_EQ(same.scale(), 1);
}

TEST(CutImage, TakesBitmapPixelsClippedToThePicture) {
  const Image picture = numbered(300, 300);  // scale 2
  struct Case {
    platform::Rect rect;
    int width, height;  // 0: no picture
  };
  // The rectangles count pixels, not points: at scale 2 the picture is only 150 points wide, yet a
  // cut at x = 250 works. That one is clipped to 300 - 250 = 50 pixels, and one wholly outside is
  // an error rather than an empty picture.
  const std::vector<Case> cases = {
      {{10, 20, 100, 100}, 100, 100},
      {{250, 0, 100, 40}, 50, 40},
      {{400, 400, 10, 10}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rect.x());
    auto cut = cutImageWithRect(picture, c.rect);
    if (c.width == 0) {
      EXPECT_FALSE(cut);
      continue;
    }
    ASSERT_TRUE(cut) << cut.error();
    EXPECT_EQ(cut->pixelWidth(), c.width);
    EXPECT_EQ(cut->pixelHeight(), c.height);
    EXPECT_EQ(cut->scale(), 1);
    EXPECT_EQ(cut->pixel(0, 0), picture.pixel(static_cast<int>(c.rect.x()), static_cast<int>(c.rect.y())));
  }
}

TEST(ScaleImage, ToScaleSizeUsesTheScreensScale) {
  // The size is in points. On a screen of scale 2, 30 by 20 points become 60 by 40 pixels, and
  // size() still reports 30 by 20.
  auto scaled = scaleImageToScaleSize(Image(10, 10, 1, Color::black()), {30, 20});
  ASSERT_TRUE(scaled);
  const double s = platform::Screen::main().scale();
  EXPECT_EQ(scaled->pixelWidth(), static_cast<int>(30 * s));
  EXPECT_EQ(scaled->scale(), s);
  EXPECT_EQ(scaled->size(), platform::Size(30, 20));
}

TEST(UploadCap, TheCapIsInclusiveAndTheLowestQualityIsTheNextStep) {
  const Image picture = noise(120, 90, 3);
  const auto full = *platform::ImageCodec::encodeJPEG(picture, 1.0);
  const auto low = *platform::ImageCodec::encodeJPEG(picture, 0.0);
  // Without this gap, a limit of one byte under the full size might not admit the lowest quality
  // either.
  ASSERT_LT(low.size(), full.size());

  EXPECT_EQ(*smallTheImageBackData(picture, full.size()), full);
  EXPECT_EQ(*smallTheImageBackData(picture, full.size() - 1), low);

  // The picture form: the image itself when it fits, else the lowest-quality decode.
  auto same = smallTheImage(picture, full.size());
  ASSERT_TRUE(same);
  // Equal pixels show that the input comes back as it was, not after a lossy trip through JPEG.
  EXPECT_EQ(*same, picture);
  auto smaller = smallTheImage(picture, full.size() - 1);
  ASSERT_TRUE(smaller);
  EXPECT_EQ(*smaller, *platform::ImageCodec::decodeJPEG(low));
}

TEST(UploadCap, APictureThatCannotFitIsAnErrorNotAnEndlessLoop) {
  const Image picture = noise(200, 200, 5);
  // The unary plus turns each lambda into a plain function pointer, giving both the one type that
  // the braced list needs. 64 bytes are too few for this noise even at the lowest quality.
  for (auto* run : {+[](const Image& p) { return smallTheImageBackData(p, 64).error(); },
                    +[](const Image& p) { return smallTheImage(p, 64).error(); }}) {
    const auto error = run(picture);
    EXPECT_EQ(error.domain, kImageHelperErrorDomain);
    EXPECT_EQ(error.code, kImageHelperTooLarge);
  }
  // An empty picture has an error code of its own, apart from the one for a picture that is too
  // large.
  EXPECT_EQ(smallTheImage(Image()).error().code, kImageHelperEmpty);
}

TEST(ColourAndAccessoryImages, FillAtTheScreensScaleAndFindTheFirstButton) {
  auto colour = imageFromColor(Color::rgb255(10, 20, 30), {4, 3});
  const double s = platform::Screen::main().scale();
  EXPECT_EQ(colour->pixelWidth(), static_cast<int>(4 * s));
  EXPECT_EQ(colour->pixel(1, 1), Color::rgb255(10, 20, 30));

  auto picture = Image::withColor(Color::redColor(), {2, 2});
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 10, 10));
  button->setBackgroundImage(picture, 0);

  platform::View bare;
  bare.addSubview(std::make_shared<platform::View>());
  // Subviews that hold no button give null.
  EXPECT_EQ(imageFromAccessoryTableViewCell(bare), nullptr);

  // Two levels deep is found, three levels is not.
  platform::View cell;
  auto wrapper = std::make_shared<platform::View>();
  cell.addSubview(wrapper);
  auto deeper = std::make_shared<platform::View>();
  wrapper->addSubview(deeper);
  deeper->addSubview(button);
  EXPECT_EQ(imageFromAccessoryTableViewCell(cell), nullptr);
  // The button now sits directly in wrapper, two levels below cell. The result is compared by
  // pointer, so it must be the button's own background image, not a copy.
  wrapper->addSubview(button);
  EXPECT_EQ(imageFromAccessoryTableViewCell(cell), picture);
}

TEST(PhotoModelJson, ServerObjectsMapAndArchivesKeepBothPictures) {
  auto full = PhotoModel::fromJson({{"id", "77"}, {"url", "http://127.0.0.1/a.jpg"}, {"thumbnail", "http://127.0.0.1/t.jpg"}});
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->photoId, "77");
  EXPECT_EQ(full->photoUrl, "http://127.0.0.1/a.jpg");
  EXPECT_EQ(full->photoThumbnailUrl, "http://127.0.0.1/t.jpg");
  EXPECT_EQ(full->photoType, PhotoModel::kOnServer);
  ASSERT_TRUE(full->photoImage && full->photoImageThumbnail);
  // A server object brings only addresses, so both pictures exist as objects but the full one
  // holds no pixels yet.
  EXPECT_TRUE(full->photoImage->isEmpty());

  // Missing keys leave their fields unset and are no error, whereas a value of the wrong type, or
  // JSON that isn't an object, is refused.
  auto bare = PhotoModel::fromJson(nlohmann::json::object());
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->photoId || bare->photoUrl || bare->photoThumbnailUrl);
  EXPECT_FALSE(PhotoModel::fromJson({{"id", nlohmann::json::array()}}));
  EXPECT_FALSE(PhotoModel::fromJson("text"));

  PhotoModel picked;
  picked.photoType = PhotoModel::kPicked;
  picked.photoId = "Q.JPG";
  // The two pictures differ in size, so an archive that mixed them up would fail the comparison.
  picked.photoImage = std::make_shared<Image>(numbered(5, 4));
  picked.photoImageThumbnail = std::make_shared<Image>(2, 2, 1, Color::black());
  // Through text, as it is stored.
  auto back = PhotoModel::fromArchive(nlohmann::json::parse(picked.archive().dump()));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->photoType, PhotoModel::kPicked);
  EXPECT_EQ(back->photoId, "Q.JPG");
  EXPECT_EQ(*back->photoImage, *picked.photoImage);
  EXPECT_EQ(*back->photoImageThumbnail, *picked.photoImageThumbnail);

  PhotoModel copy = picked;
  // Copying a model shares the picture: both point to the same Image, so a change to its pixels
  // would show in both.
  EXPECT_EQ(copy.photoImage, picked.photoImage);

  auto damaged = picked.archive();
  // Two different failures: the first text isn't valid base64, while "AAAA" decodes to three zero
  // bytes that are no PNG.
  damaged["photoImage"]["png"] = "not base64!";
  EXPECT_FALSE(PhotoModel::fromArchive(damaged));
  damaged["photoImage"]["png"] = "AAAA";
  EXPECT_FALSE(PhotoModel::fromArchive(damaged));
}

}  // namespace
