/*
 * Drives the picker through simulated screens, an album and a camera, and checks both the order of
 * its reports and the JPEG files it leaves in its cache folder. The fixture logs the indicator and
 * result blocks into one list of events, so a test can compare the whole sequence at once. A test
 * offers or takes pictures, lets the transition and the processing finish with settle(), and only
 * then reads what was reported.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "media/PLBrummelImagePicker.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/AlertController.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::Color;
using platform::Image;
using platform::ViewController;
namespace ui = mztest::ui;

// Noise does not compress, so the JPEG qualities give clearly different sizes.
std::shared_ptr<Image> noisy(int w, int h, unsigned seed) {
  // The generator wraps modulo 2^32, so a seed gives the same picture on each run. The lowest
  // eight bits go unused because they repeat soonest in such a generator.
  auto image = std::make_shared<Image>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      image->setPixel(x, y, Color::rgb255((seed >> 8) & 255, (seed >> 16) & 255, (seed >> 24) & 255));
    }
  return image;
}

class EditorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter = std::make_shared<ViewController>();
    ui::showInWindow(presenter);
    // Files cached by an earlier test would otherwise still be in the folder.
    PLBrummelImagePicker::clearAllCaches();
    picker = PLBrummelImagePicker::initWithViewController(presenter, [this](const std::vector<std::string>& files) {
      events.push_back("files:" + std::to_string(files.size()));
      picked.push_back(files);
    });
    picker->setImageProcessingIndicatorBlock([this](bool on) { events.push_back(on ? "YES" : "NO"); });
  }
  // The order matters: the transition ends first, then the pending processing is drained, and the
  // zero-length advance comes last, before the tests read events and picked.
  void settle() {
    ui::advance(ViewController::kTransitionDuration);
    PLBrummelImagePicker::drainProcessing();
    ui::advance(0);
  }
  static std::string bytesOf(const std::string& url) {
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
    auto read = platform::readFile(url.substr(7));
    return read ? *read : std::string();
  }
  void takePhoto(std::shared_ptr<Image> image) {
    picker->showCamera();
    // A failed ASSERT leaves only this helper, not the test that called it, so callers check the
    // size of picked themselves.
    ASSERT_TRUE(platform::CameraSource::shared()->takePhoto({*image, platform::PhotoOrientation::Up}));
    settle();
  }

  std::shared_ptr<ViewController> presenter;
  std::shared_ptr<PLBrummelImagePicker> picker;
  std::vector<std::string> events;
  std::vector<std::vector<std::string>> picked;
};

TEST_F(EditorPickerTest, NeedsAScreenAndABlock) {
  EXPECT_FALSE(PLBrummelImagePicker::initWithViewController(presenter, nullptr));
  EXPECT_FALSE(PLBrummelImagePicker::initWithViewController(nullptr, [](const auto&) {}));
  EXPECT_EQ(picker->maxPickNum(), 15u);
  picker->showActionSheet();
  auto sheet = std::dynamic_pointer_cast<platform::AlertController>(presenter->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "请选择图片");
}

TEST_F(EditorPickerTest, AlbumPicksBecomeJpegFilesNamedByAssetInOrder) {
  auto album = platform::AlbumSource::shared();
  for (const char* id : {"5A1B", "77C", "9"}) {
    // The first character of the id is the seed, so the three pictures differ.
    album->addAsset({std::string("assets-library://asset/asset.JPG?id=") + id + "&ext=JPG", noisy(8, 8, id[0]),
                     std::make_shared<Image>(2, 2)});
  }
  picker->showAlbum();
  // The files must follow the order of choice, not of the album: indexes 2, 0, 1 give 9, 5A1B,
  // 77C. In the names, "id=9&ext=JPG" ends up as "9JPG", without a dot.
  ASSERT_TRUE(album->choose({2, 0, 1}));
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"YES", "files:3", "NO"}));
  ASSERT_EQ(picked.size(), 1u);
  const auto& files = picked[0];
  ASSERT_EQ(files.size(), 3u);
  const auto folder = PLBrummelImagePicker::cacheFolderPath().string();
  EXPECT_EQ(files[0], "file://" + folder + "/9JPG");
  EXPECT_EQ(files[1], "file://" + folder + "/5A1BJPG");
  EXPECT_EQ(files[2], "file://" + folder + "/77CJPG");
  for (const auto& file : files) EXPECT_EQ(bytesOf(file).substr(0, 2), "\xFF\xD8");  // JPEG, as named

  PLBrummelImagePicker::clearAllCaches();
  EXPECT_FALSE(std::filesystem::exists(folder));
  picker->showAlbum();
  ASSERT_TRUE(album->choose({0}));
  settle();
  EXPECT_TRUE(std::filesystem::exists(folder));  // made again
}

TEST_F(EditorPickerTest, EveryCameraPhotoGetsItsOwnFile) {
  // The same picture object twice must not share a name: the first file is already in the HTML.
  auto photo = noisy(6, 6, 1);
  takePhoto(photo);
  takePhoto(noisy(6, 6, 2));
  ASSERT_EQ(picked.size(), 2u);
  ASSERT_EQ(picked[0].size(), 1u);
  ASSERT_EQ(picked[1].size(), 1u);
  EXPECT_NE(picked[0][0], picked[1][0]);
  EXPECT_NE(bytesOf(picked[0][0]), bytesOf(picked[1][0]));
  EXPECT_EQ(picked[0][0].substr(picked[0][0].size() - 4), ".JPG");
}

TEST_F(EditorPickerTest, CachedFilesAreTheMeasuredBytesWithinTheLimit) {
  auto photo = noisy(40, 40, 7);
  const auto full = *platform::ImageCodec::encodeJPEG(*photo, 1.0);
  const auto lowest = *platform::ImageCodec::encodeJPEG(*photo, 0.0);
  // Makes sure that a limit one byte under the full size still has room for the lowest quality.
  ASSERT_LT(lowest.size() + 1, full.size());
  struct Case {
    const char* name;
    std::size_t limit;
    std::optional<std::string> written;  // nothing: left out
  };
  // A limit of 0 means none. Otherwise the limit is inclusive, and the step after full quality is
  // the lowest one, with nothing between.
  const std::vector<Case> cases = {
      {"no limit", 0, full},
      {"exactly the full-quality size", full.size(), full},
      {"one byte less", full.size() - 1, lowest},
      {"nothing fits: the reduction ends and the picture is left out", 20, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    picked.clear();
    events.clear();
    picker->maxImageSize = c.limit;
    takePhoto(photo);
    // A picture left out still produces a report, with an empty list, and the indicator is still
    // switched off.
    EXPECT_EQ(events, (std::vector<std::string>{"YES", "files:" + std::to_string(c.written ? 1 : 0), "NO"}));
    ASSERT_EQ(picked.size(), 1u);
    if (!c.written) continue;
    ASSERT_EQ(picked[0].size(), 1u);
    const auto bytes = bytesOf(picked[0][0]);
    EXPECT_EQ(bytes, *c.written);
    if (c.limit) {
      EXPECT_LE(bytes.size(), c.limit);
    }
  }
}

TEST_F(EditorPickerTest, CancelsReportNothingBetweenTheIndicatorAndBadNamesStayOutsideTheFolder) {
  picker->showCamera();
  ASSERT_TRUE(platform::CameraSource::shared()->cancel());
  settle();
  // Cancelling also calls the result block, with no files.
  EXPECT_EQ(events, (std::vector<std::string>{"YES", "files:0", "NO"}));

  for (const char* name : {"", ".", "..", "../escape.JPG", "a/b", "a\\b"}) {
    EXPECT_FALSE(PLBrummelImagePicker::cacheFilePathForImage(name)) << name;
  }
  PLImageModel model;
  // The part after "id=" would lead out of the folder if it were used as a file name, so the model
  // is refused. The plain id further down has no such part and is used whole.
  model.imageId = "x&id=../../../outside";
  model.image = noisy(2, 2, 3);
  EXPECT_FALSE(PLBrummelImagePicker::cacheImageModel(model));
  model.imageId = "inside.JPG";
  auto written = PLBrummelImagePicker::cacheImageModel(model);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, "file://" + (PLBrummelImagePicker::cacheFolderPath() / "inside.JPG").string());
}

}  // namespace
