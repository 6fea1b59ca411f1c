/*
 * Drives the image picker and the crop screen as a person would, through alerts, sheets, bar items
 * and a camera and album that the tests steer. The picker tests share the process-wide camera and
 * album sources, so each sets the permission, scene or assets it depends on. Screen changes take
 * time: a test advances the clock by the transition or slide duration before it looks at what an
 * action led to. The crop tests use two-coloured pictures, so a cut's position can be read from
 * its pixels, and gather the final answers in the fixture.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "media/PLCropViewController.h"
#include "media/PLVelmarImagePicker.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenPicture.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::Color;
using platform::Image;
using platform::ViewController;
namespace ui = mztest::ui;

class PickerTest : public ::testing::Test {
 protected:
  // The presenter has to be in a window before a picker is made with it, because alerts, the
  // camera and the album all appear over it.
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
    // Both camera properties are set in each round, since the source is shared and would otherwise
    // keep the values of the round before.
    auto camera = platform::CameraSource::shared();
    camera->setAuthorization(c.authorization);
    camera->setAvailable(c.available);
    // Counts calls of the completion block: a refusal must not reach it, not even with an empty
    // picture.
    int answers = 0;
    auto picker = PLVelmarImagePicker::initWithViewController(presenter);
    picker->setCameraCompletionBlock([&](auto) { ++answers; });
    picker->showCamera();
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"好的"});
    // Pressing the button takes the alert away, so the one found in the next round is that round's
    // own.
    EXPECT_TRUE(ui::pressAlertButton("好的"));
    EXPECT_EQ(camera->openCount(), 0);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(answers, 0);
  }
}

TEST_F(PickerTest, APhotoArrivesUprightAfterTheCameraClosesAndACancelGivesNothing) {
  std::vector<std::shared_ptr<Image>> answers;
  // Set inside the block, at the moment of the answer; checking the presenter afterwards could not
  // tell which came first.
  bool closedFirst = false;
  {
    auto picker = PLVelmarImagePicker::initWithViewController(presenter);
    picker->setCameraCompletionBlock([&](std::shared_ptr<Image> image) {
      closedFirst = !presenter->presentedViewController();
      answers.push_back(image);
    });
    // After this scope only the running capture can keep the picker alive; if nothing did, the
    // photo taken below would find no one to answer.
    picker->showCamera();
  }  // the caller keeps no reference
  auto camera = platform::CameraSource::shared();
  ASSERT_TRUE(camera->isCapturing());
  ASSERT_TRUE(presenter->presentedViewController());
  // Four pixels wide and two high, taken with the Right orientation: turned upright, it must
  // arrive 2 wide and 4 high.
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
  // A cancel does call the block, with a null picture, so handlers have to check the pointer.
  EXPECT_FALSE(answers[1]);
}

// The camera's screen shows what the camera sees above its shutter, and a new scene once the
// camera looks at another one.
TEST_F(PickerTest, TheCameraScreenShowsWhatTheCameraSees) {
  auto camera = platform::CameraSource::shared();
  // The two scenes have the same green and swap red and blue, so a picture left over from the
  // first round would fail both checks in the second.
  for (const Color seen : {Color::rgb255(200, 30, 30), Color::rgb255(30, 30, 200)}) {
    camera->setScene(Image(640, 480, 1, seen));
    auto picker = PLVelmarImagePicker::initWithViewController(presenter);
    picker->setCameraCompletionBlock([](std::shared_ptr<Image>) {});
    picker->showCamera();
    ui::advance(ViewController::kTransitionDuration);
    platform::screen::Drawing drawing;
    platform::screen::screenPicture(*presenter->view()->window(), &drawing);
    // Half of the 320 point width, at a height where the camera's picture shows and not its
    // controls.
    const Color middle = drawing.at(platform::Point(160, 244));
    EXPECT_NEAR(middle.red, seen.red, 0.02);
    EXPECT_NEAR(middle.blue, seen.blue, 0.02);
    // Closes the camera again, so that the next round opens it with the new scene.
    EXPECT_TRUE(ui::tapButton("取消"));
    ui::advance(ViewController::kTransitionDuration);
  }
}

TEST_F(PickerTest, AlbumPicksWithinTheLimitAndAFailureClosesWithoutAnswer) {
  auto album = platform::AlbumSource::shared();
  // The assets get the indexes 0, 1 and 2 in this order, and the choose calls below go by those
  // indexes.
  for (const char* id : {"A", "B", "C"}) {
    album->addAsset({std::string("assets-library://asset/asset.JPG?id=") + id, std::make_shared<Image>(4, 4), nullptr});
  }
  // The optional keeps an answer without assets apart from one with an empty list.
  std::vector<std::optional<std::vector<platform::PhotoAsset>>> answers;
  auto picker = PLVelmarImagePicker::initWithViewController(presenter);
  EXPECT_EQ(picker->maxPickNum(), 15u);
  picker->setAlbumCompletionBlock([&](const auto& assets) { answers.push_back(assets); });
  picker->setMaxPickNum(1);
  picker->showAlbum();
  ASSERT_TRUE(album->lastRequest());
  EXPECT_EQ(album->lastRequest()->maxCount, 1u);
  // Two pictures against a limit of 1 are turned down and the album stays open, so the single
  // choice after it still works.
  EXPECT_FALSE(album->choose({0, 1}));  // the picker stops a person at the limit
  EXPECT_TRUE(album->choose({2}));
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->at(0).url, "assets-library://asset/asset.JPG?id=C");

  // The next opening does not show the previous pick as chosen; only what the screen set is.
  picker->showAlbum();
  EXPECT_TRUE(album->lastRequest()->preselected.empty());
  EXPECT_TRUE(picker->selectedAssets().empty());
  ASSERT_TRUE(album->cancel());
  ui::advance(ViewController::kTransitionDuration);
  // Preselection is matched by URL alone here; the asset carries neither picture nor thumbnail.
  picker->setSelectedAssets({{"assets-library://asset/asset.JPG?id=A", nullptr, nullptr}});
  picker->showAlbum();
  EXPECT_EQ(album->lastRequest()->preselected, std::vector<std::string>{"assets-library://asset/asset.JPG?id=A"});
  // Picks B while A is the set selection. The next opening must still preselect A, because a pick
  // does not write back into the selected assets.
  ASSERT_TRUE(album->choose({1}));
  ui::advance(ViewController::kTransitionDuration);
  picker->showAlbum();
  EXPECT_EQ(album->lastRequest()->preselected, std::vector<std::string>{"assets-library://asset/asset.JPG?id=A"});
  // A failure does not close the album at once: it is still up after 0.4 seconds, and gone once
  // 0.5 seconds and a transition have passed.
  EXPECT_TRUE(album->fail(platform::Error("album", 1, "broken")));
  ui::advance(0.4);
  EXPECT_TRUE(presenter->presentedViewController());
  ui::advance(0.1 + ViewController::kTransitionDuration);
  EXPECT_FALSE(presenter->presentedViewController());
  EXPECT_EQ(answers.size(), 3u);  // the pick, the cancel and the second pick

  album->setAuthorization(platform::MediaAuthorization::Denied);
  picker->showAlbum();
  // The default text is expected, and the album must not open behind the alert.
  EXPECT_EQ(ui::visibleAlert()->message, PLVelmarImagePicker::kPhotoDeniedMessage);
  EXPECT_FALSE(album->isPicking());
}

TEST_F(PickerTest, AClearedHandlerTurnsItsRoadOff) {
  // No completion block is set on this picker, so neither call has anyone to answer and neither
  // may open anything.
  auto picker = PLVelmarImagePicker::initWithViewController(presenter);
  picker->showCamera();
  picker->showAlbum();
  EXPECT_EQ(platform::CameraSource::shared()->openCount(), 0);
  EXPECT_FALSE(platform::AlbumSource::shared()->isPicking());
}

TEST_F(PickerTest, PermissionAlertsTakeTheCustomTextsAndOnlyDenialRefuses) {
  auto camera = platform::CameraSource::shared();
  auto album = platform::AlbumSource::shared();
  // The custom texts are static and so apply to the whole class, not to one picker.
  PLVelmarImagePicker::setCustomNoCameraPermissionMessage("相机被拒绝");
  PLVelmarImagePicker::setCustomNoPhotoPermissionMessage("");  // empty: the default text
  camera->setAuthorization(platform::MediaAuthorization::Denied);
  camera->setAvailable(false);  // the permission is asked first
  // Denied and unavailable hold at once; the permission text showing, and not the one for a
  // missing device, proves the order of the checks.
  EXPECT_FALSE(PLVelmarImagePicker::checkCameraPermission());
  EXPECT_EQ(ui::visibleAlert()->message, "相机被拒绝");
  EXPECT_TRUE(ui::pressAlertButton("好的"));
  album->setAuthorization(platform::MediaAuthorization::Denied);
  EXPECT_FALSE(PLVelmarImagePicker::checkPhotoPermission());
  EXPECT_EQ(ui::visibleAlert()->message, PLVelmarImagePicker::kPhotoDeniedMessage);
  EXPECT_TRUE(ui::pressAlertButton("好的"));

  // Only Denied refuses. The other two states go on to open the album without an alert, although
  // Restricted grants nothing either.
  for (auto status : {platform::MediaAuthorization::NotDetermined, platform::MediaAuthorization::Restricted}) {
    album->setAuthorization(status);
    auto picker = PLVelmarImagePicker::initWithViewController(presenter);
    picker->setAlbumCompletionBlock([](const auto&) {});
    picker->setNavigationBarStyle(1);
    picker->showAlbum();
    EXPECT_FALSE(ui::visibleAlert());
    ASSERT_TRUE(album->isPicking());
    const auto& request = *album->lastRequest();
    EXPECT_TRUE(request.pushesToPhotos);
    EXPECT_FALSE(request.showsSavedPhotosOnTop);
    // The style set on the picker has to travel into the album request unchanged.
    EXPECT_EQ(request.navigationBarStyle, 1);
    EXPECT_TRUE(album->cancel());
    ui::advance(ViewController::kTransitionDuration);
  }
}

TEST_F(PickerTest, ActionSheetInBothSystemForms) {
  auto& app = platform::Application::shared();
  auto picker = PLVelmarImagePicker::initWithViewController(presenter);
  int photos = 0;
  picker->setCameraCompletionBlock([&](auto) { ++photos; });
  picker->showActionSheetWithTitle("请选择图片");
  // On the default system version the sheet is a presented controller; for 7.1 below it is an
  // ActionSheet that is found through its own list instead.
  auto sheet = std::dynamic_pointer_cast<platform::AlertController>(presenter->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "请选择图片");
  // The sheet has a title only; its message stays unset.
  EXPECT_FALSE(sheet->message());
  ASSERT_EQ(sheet->actions().size(), 3u);
  // Order matters: cancel stands first here, while the older form below lists it last.
  const std::vector<std::pair<std::string, platform::AlertAction::Style>> expected = {
      {"取消", platform::AlertAction::Style::Cancel},
      {"拍照", platform::AlertAction::Style::Destructive},
      {"从相册中选择", platform::AlertAction::Style::Default}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sheet->actions()[i]->title(), expected[i].first);
    EXPECT_EQ(sheet->actions()[i]->style(), expected[i].second);
  }
  EXPECT_TRUE(sheet->tapButton("拍照"));
  // The camera can only be presented once the sheet has left the presenter, hence the wait.
  ui::advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(platform::CameraSource::shared()->isCapturing());
  EXPECT_TRUE(platform::CameraSource::shared()->cancel());
  ui::advance(ViewController::kTransitionDuration);
  // The cancel counts as the one answer; no photo was taken.
  EXPECT_EQ(photos, 1);

  app.setSystemVersion("7.1");
  picker->showActionSheetWithTitle("请选择图片");
  auto sheets = platform::ActionSheet::visibleActionSheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"拍照", "从相册中选择", "取消"}));
  // Index 0 is the camera button, which is the destructive one in both forms.
  EXPECT_EQ(sheets[0]->destructiveButtonIndex(), 0);
  EXPECT_TRUE(sheets[0]->tapButton("取消"));
  EXPECT_FALSE(platform::CameraSource::shared()->isCapturing());
  picker->showActionSheetWithTitle("");
  EXPECT_TRUE(platform::ActionSheet::visibleActionSheets()[0]->tapButton("拍照"));
  // No time is advanced in this form: the camera opens directly from the tap. An empty title does
  // not stop the sheet from showing.
  EXPECT_TRUE(platform::CameraSource::shared()->isCapturing());
}

TEST_F(PickerTest, AssetIdentifierJoinsTheFirstAndLastQueryValues) {
  // The values are joined without a separator, and those in between are dropped: id=A, x=B,
  // ext=PNG gives "A" + "PNG". With a single parameter the first is also the last, so 5A1B comes
  // twice. Text without a "?" is read as a query too, which turns "id=7" into "77".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"assets-library://asset/asset.JPG?id=5A1B&ext=JPG", "5A1BJPG"},
      {"assets-library://asset/asset.JPG?id=5A1B", "5A1B5A1B"},
      {"assets-library://asset/asset.PNG?id=A&x=B&ext=PNG", "APNG"},
      {"id=7", "77"},
  };
  for (const auto& [url, id] : cases) EXPECT_EQ(PLVelmarImagePicker::imageIDOfAsset({url, nullptr, nullptr}), id) << url;
}

// A picture whose left half is red and right half blue, so a crop's position shows in its pixels.
std::shared_ptr<Image> halves(int w, int h) {
  // Scale 2 is deliberate for the crop checks: their rectangles and sizes must count pixels, not
  // points. With w = 40 the columns 0 to 19 are red and 20 to 39 blue.
  auto image = std::make_shared<Image>(w, h, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, x < w / 2 ? Color::redColor() : Color::rgb(0, 0, 1));
  return image;
}

class CropTest : public ::testing::Test {
 protected:
  void open(std::vector<std::shared_ptr<Image>> images) {
    // The crop screen does not close itself; the block does it, as a caller must. It reads the
    // crop member only when called, after the assignment has finished.
    crop = PLCropViewController::initWithImages(std::move(images), [this](const auto& images, bool cancelled) {
      results.push_back({images, cancelled});
      crop->dismissViewController(true);
    });
    presenter = std::make_shared<ViewController>();
    ui::showInWindow(presenter);
    // The navigation controller supplies the bar on which the title and the left and done items
    // show; taps on them need it.
    presenter->presentViewController(platform::NavigationController::make(crop), true);
    ui::advance(ViewController::kTransitionDuration);
  }
  std::shared_ptr<PLCropViewController> crop;
  std::shared_ptr<ViewController> presenter;
  // One entry per call of the block: the pictures, if there are any, and the cancelled flag.
  std::vector<std::pair<std::optional<PLCropViewController::Images>, bool>> results;
};

TEST_F(CropTest, TheSquareBoxKeepsTheSourcePixelsAndOneCropComesPerPicture) {
  open({halves(40, 20), halves(10, 30), halves(20, 20)});
  EXPECT_EQ(crop->title(), "1/3");
  // The largest centred square in 40 x 20 pixels has side 20 and starts at (40 - 20) / 2 = 10.
  EXPECT_EQ(crop->cropRect(), platform::Rect(10, 0, 20, 20));
  EXPECT_EQ(crop->doneItem()->title(), "裁剪");
  crop->setCropRect(platform::Rect(-5, 3, 500, 500));  // dragged beyond the picture
  // The size is cut to the largest square, 20, and then the origin is moved inside: x from -5 to
  // 0, and y from 3 to 0 because no height is left over.
  EXPECT_EQ(crop->cropRect(), platform::Rect(0, 0, 20, 20));
  EXPECT_TRUE(ui::tap(*crop->doneItem()));
  EXPECT_TRUE(ui::tap(*crop->doneItem()));  // a tap while the strip slides crops nothing
  ui::advance(PLCropViewController::kSlideDuration);
  EXPECT_EQ(crop->title(), "2/3");
  // Pages lie 20 points apart, so the second starts one page width plus that gap along.
  EXPECT_EQ(crop->scrollView()->contentOffset().x, crop->view()->bounds().width() + 20);
  // For 10 x 30 pixels the square has side 10 and starts at y = (30 - 10) / 2 = 10.
  EXPECT_EQ(crop->cropRect(), platform::Rect(0, 10, 10, 10));
  EXPECT_TRUE(ui::tap(*crop->doneItem()));
  ui::advance(PLCropViewController::kSlideDuration);
  EXPECT_EQ(crop->title(), "3/3");
  EXPECT_EQ(crop->doneItem()->title(), "完成");
  EXPECT_TRUE(ui::tap(*crop->doneItem()));
  // A second tap while it closes finds no bar: nothing more is answered.
  EXPECT_NONFATAL_FAILURE(ui::tap(*crop->doneItem()), "no bar in the key window shows");
  ui::advance(ViewController::kTransitionDuration);

  // Three pictures give a single answer, after the last one, with the crops in the order given.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].second);
  ASSERT_TRUE(results[0].first);
  const auto& images = *results[0].first;
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0]->pixelWidth(), 20);
  // The sources have scale 2; a crop keeps the pixel count but comes out at scale 1.
  EXPECT_EQ(images[0]->scale(), 1);
  EXPECT_EQ(images[0]->pixel(0, 0), Color::redColor());
  EXPECT_EQ(images[0]->pixel(19, 0), Color::redColor());  // the box was dragged to the left edge
  EXPECT_EQ(images[1]->pixelWidth(), 10);
  // The crop spans the full width of 10 pixels, so column 9 lies in the blue half.
  EXPECT_EQ(images[1]->pixel(9, 0), Color::rgb(0, 0, 1));
  EXPECT_EQ(images[2]->pixelWidth(), 20);
  EXPECT_FALSE(presenter->presentedViewController());
}

// The page lies below the bar, not under it: the box stands in the middle of what a person sees
// of the page, as far from the bar as from the screen's foot, its picture inside it.
TEST_F(CropTest, TheBoxStandsInTheMiddleOfThePageBelowTheBar) {
  open({halves(80, 40)});
  auto box = crop->currentCropView()->scrollView();
  const double barBottom = ui::windowTop(*crop->view());
  EXPECT_EQ(barBottom, 64);
  const double above = ui::windowTop(*box) - barBottom;
  const double below = ui::keyWindow()->bounds().height() - ui::windowBottom(*box);
  // On a 568 point high window the page has 568 - 64 = 504 points, which leaves (504 - 260) / 2 =
  // 122 on either side of the box.
  EXPECT_EQ(above, below);
  EXPECT_EQ(box->frame().size, platform::Size(260, 260));
  // What the box shows is the middle of the picture (its left half red, its right blue).
  const auto image = ui::keyWindow()->renderImage(1);
  // 130 is half the box's height. Across, the box runs from 30 to 290 with the colours meeting at
  // 160, so 100 and 220 lie clearly in the red and the blue half.
  const double middle = ui::windowTop(*box) + 130;
  EXPECT_EQ(image->pixel(100, static_cast<int>(middle)), Color::redColor());
  EXPECT_EQ(image->pixel(220, static_cast<int>(middle)), Color::rgb(0, 0, 1));
}

TEST_F(CropTest, RatioTableFitsTheBoxAndCutsThePixelsUnderIt) {
  struct Case {
    std::int64_t index;
    double ratio;
  };
  // The fractions are written as float divisions because the comparison is exact: 2.0 / 3.0 in
  // double differs from the float value. Indexes outside the table, here 9 and -1, fall back to
  // the square.
  const std::vector<Case> cases = {{0, 1},       {1, 2.0f / 3.0f}, {2, 0.75}, {3, 4.0f / 3.0f},
                                   {4, 1.5},     {5, 16.0f / 9.0f}, {6, 16.0f / 5.0f}, {9, 1}, {-1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(PLCropViewController::cropRatioForIndex(c.index), c.ratio);
  }
  // A square box on a portrait page 320 points wide is 260 x 260, centred vertically.
  PLCropView page(platform::Rect(0, 0, 320, 480));
  page.setImage(halves(80, 40));
  EXPECT_EQ(page.cropRect(), platform::Rect(30, 110, 260, 260));
  // The overlays shade what lies outside the box: 110 points above and below it, 30 beside it, and
  // the side one is only as high as the box.
  EXPECT_EQ(page.topOverlayView()->frame(), platform::Rect(0, 0, 320, 110));
  EXPECT_EQ(page.rightOverlayView()->frame(), platform::Rect(290, 110, 30, 260));
  EXPECT_EQ(page.bottomOverlayView()->frame(), platform::Rect(0, 370, 320, 110));
  // A wide picture fills the box's height and is centred across it.
  EXPECT_EQ(page.scrollView()->contentSize(), platform::Size(520, 260));
  // 40 pixels on 260 points are 6.5 points a pixel, so the picture is 520 wide and centred at (520
  // - 260) / 2 = 130.
  EXPECT_EQ(page.scrollView()->contentOffset().x, 130);
  // The offset of 130 and the box's 260 points, divided by 6.5, give 20 and 40 pixels.
  EXPECT_EQ(page.croppedPixelRect(), platform::Rect(20, 0, 40, 40));
  page.setZoomScale(50);  // zooming stops at 20 times
  EXPECT_EQ(page.zoomScale(), 20);
  page.setZoomScale(0.2);  // and the picture never gets smaller than the box
  EXPECT_EQ(page.zoomScale(), 1);
  // Zoomed twice into the top left quarter of the box's picture.
  page.setZoomScale(2);
  // At zoom 2 a pixel takes 13 points, so the box covers 260 / 13 = 20 pixels each way.
  page.setContentOffset({0, 0});
  auto piece = page.croppedImage();
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->pixelWidth(), 20);
  EXPECT_EQ(piece->pixel(0, 0), Color::redColor());
  page.setContentOffset({10000, 10000});
  // The offset is held to the content's end: 1040 - 260 = 780 and 520 - 260 = 260, which at 13
  // points a pixel are 60 and 20.
  EXPECT_EQ(page.croppedPixelRect(), platform::Rect(60, 20, 20, 20));
  EXPECT_EQ(page.croppedImage()->pixel(19, 19), Color::rgb(0, 0, 1));

  // 16:5 across the page: the box keeps the width and takes the ratio's height.
  page.setCropRatio(PLCropViewController::cropRatioForIndex(6));
  // 16:5 is 3.2, and 260 / 3.2 = 81.25; the ratio is a float, hence the tolerance below.
  EXPECT_EQ(page.cropRect().width(), 260);
  EXPECT_NEAR(page.cropRect().height(), 81.25, 1e-4);
  page.setCropRatio(page.cropRatio() + 0.0005);  // too small a change to fit again
  // A new fit to 3.2005 would give about 81.237, well outside the tolerance, so this shows that
  // the box was left alone.
  EXPECT_NEAR(page.cropRect().height(), 81.25, 1e-4);
}

TEST_F(CropTest, SkippingGoingBackAndResetWithTheBottomToolbar) {
  // Built by hand instead of through open(), since skipping has to be allowed before the screen is
  // presented. This block does not dismiss either, so the screen stays up.
  crop = PLCropViewController::initWithImages({halves(40, 20), halves(20, 20)}, [this](const auto& images, bool cancelled) {
    results.push_back({images, cancelled});
  });
  crop->setCanSkip(true);
  presenter = std::make_shared<ViewController>();
  ui::showInWindow(presenter);
  presenter->presentViewController(platform::NavigationController::make(crop), true);
  ui::advance(ViewController::kTransitionDuration);
  auto titles = [this] {
    std::vector<std::string> out;
    // Arrows are recognised by their custom view; an empty title stands for an item that only
    // takes up room.
    for (const auto& item : crop->bottomToolbarItems()) out.push_back(item->customView() ? "arrow" : item->title());
    return out;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"", "arrow"}));
  ASSERT_TRUE(ui::tap(*crop->bottomToolbarItems().back()));  // skip the first picture unchanged
  ui::advance(PLCropViewController::kSlideDuration);
  EXPECT_EQ(crop->croppedImages().size(), 1u);
  EXPECT_EQ(crop->croppedImages()[0]->pixelWidth(), 40);
  // On the last picture only the way back is left: skipping forward ends here.
  EXPECT_EQ(titles(), (std::vector<std::string>{"arrow", ""}));
  ASSERT_TRUE(ui::tap(*crop->bottomToolbarItems().front()));  // back: the stored result shows
  ui::advance(PLCropViewController::kSlideDuration);
  EXPECT_EQ(crop->currentIndex(), 0u);
  EXPECT_EQ(crop->currentCropView()->image(), crop->croppedImages()[0]);
  EXPECT_EQ(titles(), (std::vector<std::string>{"", "arrow"}));  // the stored one is the given one: no reset
  // Cropping the first picture again replaces its stored, skipped result with the 20 pixel square.
  ASSERT_TRUE(ui::tap(*crop->doneItem()));
  ui::advance(PLCropViewController::kSlideDuration);
  ASSERT_TRUE(ui::tap(*crop->bottomToolbarItems().front()));
  ui::advance(PLCropViewController::kSlideDuration);
  // The stored picture now differs from the given one, so the reset item appears between the two
  // spacers.
  EXPECT_EQ(titles(), (std::vector<std::string>{"", "还原", "", "arrow"}));
  EXPECT_EQ(crop->currentCropView()->image()->pixelWidth(), 20);
  ASSERT_TRUE(ui::tap(*crop->bottomToolbarItems()[1]));
  // Reset brings the given picture back at once, without a slide to wait for.
  EXPECT_EQ(crop->currentCropView()->image()->pixelWidth(), 40);

  // One picture: finished at once and no toolbar even with skipping allowed.
  auto single = PLCropViewController::initWithImages({halves(8, 8)}, nullptr);
  single->setCanSkip(true);
  // Asking for the view makes it load, without which the done item and the toolbar might not be
  // set up; nothing is presented here.
  single->view();
  EXPECT_EQ(single->doneItem()->title(), "完成");
  EXPECT_TRUE(single->isToolbarHidden());
}

TEST_F(CropTest, GivingUpAsksFirstAndThenAnswersCancelled) {
  open({halves(8, 8)});
  ASSERT_TRUE(ui::tap(*crop->navigationItem().leftBarButtonItem()));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "确定要放弃吗？\n选择的图片将不被保存");
  EXPECT_TRUE(ui::pressAlertButton("继续裁剪"));
  // Going on with cropping answers nothing and leaves the screen usable, so the same item can be
  // tapped again.
  EXPECT_TRUE(results.empty());

  ASSERT_TRUE(ui::tap(*crop->navigationItem().leftBarButtonItem()));
  EXPECT_TRUE(ui::pressAlertButton("放弃"));
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_EQ(results.size(), 1u);
  // Giving up answers with no list at all, not with an empty one, and with the cancelled flag set.
  EXPECT_FALSE(results[0].first);
  EXPECT_TRUE(results[0].second);
}

}  // namespace
