#include <gtest/gtest.h>

#include "media/PLCropViewController.h"
#include "media/PLVelmarImagePicker.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::Color;
using platform::Image;
using platform::ViewController;
namespace ui = mztest::ui;

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter = std::make_shared<ViewController>();
    ui::showInWindow(presenter);
  }
  std::shared_ptr<ViewController> presenter;
};

TEST_F(PickerTest, NoPresenterNoPicker) { EXPECT_FALSE(PLVelmarImagePicker::initWithViewController(nullptr)); }

TEST_F(PickerTest, CameraRefusalsShowTheirAlertAndOpenNothing) {
  struct Case {
    const char* name;
    platform::MediaAuthorization authorization;
    bool available;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"access denied", platform::MediaAuthorization::Denied, true, PLVelmarImagePicker::kCameraDeniedMessage},
      {"no camera", platform::MediaAuthorization::Authorized, false, "设备当前不可用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto camera = platform::CameraSource::shared();
    camera->setAuthorization(c.authorization);
    camera->setAvailable(c.available);
    int answers = 0;
    auto picker = PLVelmarImagePicker::initWithViewController(presenter);
    picker->setCameraCompletionBlock([&](auto) { ++answers; });
    picker->showCamera();
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"好的"});
    EXPECT_TRUE(ui::pressAlertButton("好的"));
    EXPECT_EQ(camera->openCount(), 0);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(answers, 0);
  }
}

TEST_F(PickerTest, APhotoArrivesUprightAfterTheCameraClosesAndACancelGivesNothing) {
  std::vector<std::shared_ptr<Image>> answers;
  bool closedFirst = false;
  {
    auto picker = PLVelmarImagePicker::initWithViewController(presenter);
    picker->setCameraCompletionBlock([&](std::shared_ptr<Image> image) {
      closedFirst = !presenter->presentedViewController();
      answers.push_back(image);
    });
    picker->showCamera();
  }  // the caller keeps no reference
  auto camera = platform::CameraSource::shared();
  ASSERT_TRUE(camera->isCapturing());
  ASSERT_TRUE(presenter->presentedViewController());
  EXPECT_TRUE(camera->takePhoto({Image(4, 2, 1, Color::whiteColor()), platform::PhotoOrientation::Right}));
  EXPECT_TRUE(answers.empty());  // not before the camera screen has gone
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(closedFirst);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->pixelWidth(), 2);
  EXPECT_EQ(answers[0]->pixelHeight(), 4);

  auto picker = PLVelmarImagePicker::initWithViewController(presenter);
  picker->setCameraCompletionBlock([&](std::shared_ptr<Image> image) { answers.push_back(image); });
  picker->showCamera();
  EXPECT_TRUE(camera->cancel());
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1]);
}

TEST_F(PickerTest, AlbumPicksWithinTheLimitRemembersThemAndAFailureClosesWithoutAnswer) {
  auto album = platform::AlbumSource::shared();
  for (const char* id : {"A", "B", "C"}) {
    album->addAsset({std::string("assets-library://asset/asset.JPG?id=") + id, std::make_shared<Image>(4, 4), nullptr});
  }
  std::vector<std::optional<std::vector<platform::PhotoAsset>>> answers;
  auto picker = PLVelmarImagePicker::initWithViewController(presenter);
  EXPECT_EQ(picker->maxPickNum(), 15u);
  picker->setAlbumCompletionBlock([&](const auto& assets) { answers.push_back(assets); });
  picker->setMaxPickNum(1);
  picker->showAlbum();
  ASSERT_TRUE(album->lastRequest());
  EXPECT_EQ(album->lastRequest()->maxCount, 1u);
  EXPECT_FALSE(album->choose({0, 1}));  // the picker stops a person at the limit
  EXPECT_TRUE(album->choose({2}));
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->at(0).url, "assets-library://asset/asset.JPG?id=C");

  picker->showAlbum();
  EXPECT_EQ(album->lastRequest()->preselected, std::vector<std::string>{"assets-library://asset/asset.JPG?id=C"});
  EXPECT_TRUE(album->fail(platform::Error("album", 1, "broken")));
  ui::advance(0.4);
  EXPECT_TRUE(presenter->presentedViewController());
  ui::advance(0.1 + ViewController::kTransitionDuration);
  EXPECT_FALSE(presenter->presentedViewController());
  EXPECT_EQ(answers.size(), 1u);

  album->setAuthorization(platform::MediaAuthorization::Denied);
  picker->showAlbum();
  EXPECT_EQ(ui::visibleAlert()->message, PLVelmarImagePicker::kPhotoDeniedMessage);
  EXPECT_FALSE(album->isPicking());
}

TEST_F(PickerTest, AClearedHandlerTurnsItsRoadOff) {
  auto picker = PLVelmarImagePicker::initWithViewController(presenter);
  picker->showCamera();
  picker->showAlbum();
  EXPECT_EQ(platform::CameraSource::shared()->openCount(), 0);
  EXPECT_FALSE(platform::AlbumSource::shared()->isPicking());
}

// A picture whose left half is red and right half blue, so a crop's position shows in its pixels.
std::shared_ptr<Image> halves(int w, int h) {
  auto image = std::make_shared<Image>(w, h, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, x < w / 2 ? Color::redColor() : Color::rgb(0, 0, 1));
  return image;
}

class CropTest : public ::testing::Test {
 protected:
  void open(std::vector<std::shared_ptr<Image>> images) {
    crop = PLCropViewController::initWithImages(std::move(images), [this](const auto& images, bool cancelled) {
      results.push_back({images, cancelled});
      crop->dismissViewController(true);
    });
    presenter = std::make_shared<ViewController>();
    ui::showInWindow(presenter);
    presenter->presentViewController(platform::NavigationController::make(crop), true);
    ui::advance(ViewController::kTransitionDuration);
  }
  std::shared_ptr<PLCropViewController> crop;
  std::shared_ptr<ViewController> presenter;
  std::vector<std::pair<std::optional<PLCropViewController::Images>, bool>> results;
};

TEST_F(CropTest, TheSquareFrameKeepsTheSourcePixelsAndOneCropComesPerPicture) {
  open({halves(40, 20), halves(10, 30)});
  EXPECT_EQ(crop->cropRect(), platform::Rect(10, 0, 20, 20));
  EXPECT_EQ(crop->doneItem()->title(), "下一张");
  crop->setCropRect(platform::Rect(-5, 3, 500, 500));  // dragged beyond the picture
  EXPECT_EQ(crop->cropRect(), platform::Rect(0, 0, 20, 20));
  EXPECT_TRUE(ui::tap(*crop->doneItem()));
  EXPECT_EQ(crop->doneItem()->title(), "完成");
  EXPECT_EQ(crop->cropRect(), platform::Rect(0, 10, 10, 10));
  EXPECT_TRUE(ui::tap(*crop->doneItem()));
  EXPECT_TRUE(ui::tap(*crop->doneItem()));  // a second tap while it closes answers nothing more
  ui::advance(ViewController::kTransitionDuration);

  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].second);
  ASSERT_TRUE(results[0].first);
  const auto& images = *results[0].first;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->pixelWidth(), 20);
  EXPECT_EQ(images[0]->scale(), 1);
  EXPECT_EQ(images[0]->pixel(0, 0), Color::redColor());
  EXPECT_EQ(images[0]->pixel(19, 0), Color::redColor());  // the frame was dragged to the left edge
  EXPECT_EQ(images[1]->pixelWidth(), 10);
  EXPECT_EQ(images[1]->pixel(9, 0), Color::rgb(0, 0, 1));
  EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(CropTest, GivingUpAsksFirstAndThenAnswersCancelled) {
  open({halves(8, 8)});
  ASSERT_TRUE(ui::tap(*crop->navigationItem().leftBarButtonItem()));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "确定要放弃吗？\n选择的图片将不被保存");
  EXPECT_TRUE(ui::pressAlertButton("继续裁剪"));
  EXPECT_TRUE(results.empty());

  ASSERT_TRUE(ui::tap(*crop->navigationItem().leftBarButtonItem()));
  EXPECT_TRUE(ui::pressAlertButton("放弃"));
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].first);
  EXPECT_TRUE(results[0].second);
}

}  // namespace
