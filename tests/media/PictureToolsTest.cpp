/*
 * Checks the picture helpers around an upload: the JPEG size cap, scaling, drawing a view, turning
 * photos upright, the model made from a picked asset and the progress overlay. Most tests build a
 * small picture with known colours and compare sizes and pixels afterwards. Failures are expected
 * as error results, not as empty pictures. Only the overlay needs a window.
 */
#include <gtest/gtest.h>

#include <random>

#include "media/MZUpLoadImageViewWidget.h"
#include "media/PhotoModel.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::Color;
using platform::Image;

// Random bytes hardly compress, which makes the JPEG large. The fixed seed gives the same picture
// on each run, and alpha is set to 255 afterwards so that no pixel is transparent.
Image noise(int w, int h, unsigned seed) {
  Image image(w, h);
  std::mt19937 random(seed);
  for (auto& byte : image.pixels()) byte = static_cast<std::uint8_t>(random());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.pixelBytes(x, y)[3] = 255;
  return image;
}

TEST(UploadJpeg, SmallPicturesKeepFullQualityAndLargeOnesComeUnderTheLimit) {
  auto small = Image(40, 30, 2, Color::rgb255(255, 80, 80));
  auto data = smallTheImageBackData(small);
  ASSERT_TRUE(data) << data.error();
  auto full = platform::ImageCodec::encodeJPEG(small, 1.0);
  // Byte for byte equal to quality 1.0: a picture already under the limit must not lose anything.
  EXPECT_EQ(*data, *full);

  // Noise at full quality is several megabytes.
  auto big = noise(1400, 1400, 7);
  // Guards the test itself: if the full-quality data fitted the limit, the checks below would pass
  // without any shrinking.
  ASSERT_GT(platform::ImageCodec::encodeJPEG(big, 1.0)->size(), kUploadByteLimit);
  auto shrunk = smallTheImageBackData(big);
  ASSERT_TRUE(shrunk) << shrunk.error();
  EXPECT_LE(shrunk->size(), kUploadByteLimit);
  auto back = platform::ImageCodec::decode(*shrunk);
  ASSERT_TRUE(back);
  // The pixel size stays the same, so the bytes have to be saved through quality and not by
  // scaling down.
  EXPECT_EQ(back->pixelWidth(), 1400);
  EXPECT_EQ(back->pixelHeight(), 1400);
}

TEST(UploadJpeg, AnEmptyPictureIsAnError) { EXPECT_FALSE(smallTheImageBackData(Image())); }

TEST(ScaleImageToSize, GivesExactlyTheSizeAtScaleOne) {
  Image image(300, 600, 2, Color::whiteColor());
  auto scaled = scaleImageToSize(image, {200, 400});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->pixelWidth(), 200);
  EXPECT_EQ(scaled->pixelHeight(), 400);
  EXPECT_EQ(scaled->scale(), 1);
  // A side of zero fails just as an empty source does.
  EXPECT_FALSE(scaleImageToSize(image, {0, 10}));
  EXPECT_FALSE(scaleImageToSize(Image(), {10, 10}));
}

TEST(ImageFromView, DrawsTheBoundsAtTheScreensScale) {
  platform::View view(platform::Rect(5, 5, 30, 20));
  view.setBackgroundColor(Color::rgb255(255, 80, 80));
  auto image = imageFromView(view);
  ASSERT_TRUE(image);
  // 30 x 20 points at screen scale 2 are 60 x 40 pixels. The view's origin at (5, 5) adds no
  // margin, as only its bounds are drawn.
  EXPECT_EQ(image->pixelWidth(), 60);
  EXPECT_EQ(image->pixelHeight(), 40);
  EXPECT_EQ(image->pixel(10, 10), Color::rgb255(255, 80, 80));
}

TEST(UprightImage, TurnsEachOrientationUpright) {
  // A 2 x 1 picture: red on the left, blue on the right.
  Image sensor(2, 1);
  sensor.setPixel(0, 0, Color::redColor());
  sensor.setPixel(1, 0, Color::rgb(0, 0, 1));
  struct Case {
    platform::PhotoOrientation orientation;
    int width, height;
    int redX, redY;
  };
  // redX and redY say where the red pixel ends up. Right is a quarter turn clockwise, so the left
  // pixel goes to the top; Left turns the other way and puts it at the bottom; Down only swaps the
  // two.
  const std::vector<Case> cases = {
      {platform::PhotoOrientation::Up, 2, 1, 0, 0},
      {platform::PhotoOrientation::Down, 2, 1, 1, 0},
      {platform::PhotoOrientation::Right, 1, 2, 0, 0},
      {platform::PhotoOrientation::Left, 1, 2, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    auto up = platform::uprightImage({sensor, c.orientation});
    EXPECT_EQ(up.pixelWidth(), c.width);
    EXPECT_EQ(up.pixelHeight(), c.height);
    EXPECT_EQ(up.pixel(c.redX, c.redY), Color::redColor());
  }
}

TEST(PhotoModel, IdComesFromTheAssetUrl) {
  struct Case {
    const char* url;
    const char* id;
  };
  // ".JPG" is appended to whatever was found, even to a whole address that has neither "?" nor
  // "=".
  const std::vector<Case> cases = {
      {"assets-library://asset/asset.JPG?id=ABC-1&ext=JPG", "ABC-1.JPG"},
      // The first "&" piece is taken whatever its name.
      {"assets-library://asset/asset.JPG?ext=JPG&id=Z9", "JPG.JPG"},
      {"assets-library://asset/plain", "assets-library://asset/plain.JPG"},
      // Without "?", the whole address is split: first "&" piece, after its last "=".
      {"file://a=b/c&d=e", "b/c.JPG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(PhotoModel::photoIdForURL(c.url), c.id);
  }
}

TEST(PhotoModel, PictureGoesThroughTheJpegCapAndABrokenAssetIsAnError) {
  auto picture = std::make_shared<Image>(64, 48, 2, Color::rgb255(80, 80, 80));
  auto thumb = std::make_shared<Image>(8, 6, 1, Color::black());
  auto model = PhotoModel::initWithAsset({"assets-library://asset/asset.JPG?id=Q&ext=JPG", picture, thumb});
  ASSERT_TRUE(model) << model.error();
  EXPECT_EQ((*model)->photoId, "Q.JPG");
  EXPECT_EQ((*model)->photoImageThumbnail, thumb);
  EXPECT_EQ((*model)->photoType, PhotoModel::kPicked);
  ASSERT_TRUE((*model)->photoImage);
  // The picture has been through JPEG and back, yet its size has to match the scale 2 original.
  EXPECT_EQ((*model)->photoImage->size(), picture->size());

  // The thumbnail alone is not enough: without the full picture no model is made.
  auto broken = PhotoModel::initWithAsset({"assets-library://asset/x", nullptr, thumb});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().domain, PhotoModel::kErrorDomain);
}

TEST(UploadOverlay, SitsOnTheKeyWindowShowsProgressAndGoesAway) {
  mztest::ui::showInWindow(std::make_shared<platform::ViewController>());
  auto widget = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  auto frame = widget->imageView()->frame();
  // Centred on the 320 x 568 screen, its top at 284 - 25 - 32.
  EXPECT_EQ(frame, platform::Rect(110, 227, 100, 100));
  EXPECT_EQ(widget->imageView()->layer().cornerRadius(), 8);
  EXPECT_EQ(mztest::ui::windowOverlayTexts(), std::vector<std::string>{"正在上传图片"});

  // The 100 point box leaves 61 beside the ring; half of that and half of the ring's 39 both lose
  // their fraction, giving 30 and 19.
  EXPECT_EQ(widget->ring()->frame(), platform::Rect(30, 20, 39, 39));
  EXPECT_EQ(widget->ring()->layer().cornerRadius(), 19);
  // The label starts 5 points below the ring, 20 + 39 + 5 = 64, and keeps 5 points free on each
  // side.
  EXPECT_EQ(widget->mesLabel()->frame(), platform::Rect(5, 64, 90, 25));
  widget->updateImageWithTotalBytes(100, 25);
  EXPECT_DOUBLE_EQ(widget->ring()->lastSourceAngle(), 0);
  widget->updateImageWithTotalBytes(0, 5);
  EXPECT_DOUBLE_EQ(widget->ring()->lastSourceAngle(), MZUpLoadWidget::destinationAngleForRatio(0));

  widget->removeAllViewFormSuperView();
  // Removal has to clear the window as well as the widget's own superview, or the text would stay
  // over the screen.
  EXPECT_TRUE(mztest::ui::windowOverlayTexts().empty());
  EXPECT_FALSE(widget->superview());
}

}  // namespace
