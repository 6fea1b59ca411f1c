// The card background: the chooser's roads, the crop's hole and cut on real pixels, the cover's
// hole and the colour preview.
#include <gtest/gtest.h>

#include <cmath>

#include "cards/MZCardBGController.h"
#include "cards/MZCardCutImageController.h"
#include "cards/MZCardPreviewController.h"
#include "cards/MZStepOneController.h"
#include "cards/MZMemberInfoView.h"
#include "cards/MZPartialTransparentView.h"
#include "marketing/screens/MZMarketColorSheets.h"
#include "marketing/screens/MZMarketScreens.h"
#include "platform/graphics/Canvas.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/cards/CardScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using platform::Color;
using platform::Image;
using platform::Rect;

const Color kGreen = Color::rgb255(0, 200, 0);
const Color kRed = Color::rgb255(200, 0, 0);
const Color kBlue = Color::rgb255(0, 0, 200);

// A photo whose top `greenRows` rows are green and the rest red, with its left half's first
// column blue so a sideways shift shows.
Image bandedPhoto(int width, int height, int greenRows) {
  Image photo(width, height, 1, kRed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) photo.setPixel(x, y, y < greenRows ? kGreen : kRed);
  for (int y = 0; y < height; ++y) photo.setPixel(0, y, kBlue);
  return photo;
}

bool same(Color a, Color b) {
  return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02 && std::abs(a.alpha - b.alpha) < 0.02;
}

TEST(CardBackgroundGeometry, HoleFollowsTheScreen) {
  struct Case {
    double w, h;
    Rect hole;
  } cases[] = {
      {320, 568, Rect(10, 83, 300, 167)},
      {375, 667, Rect(10, 603.0 * 83 / 504, 355, 355.0 * 167 / 300)},
      {414, 736, Rect(10, 672.0 * 83 / 504, 394, 394.0 * 167 / 300)},
  };
  for (const auto& c : cases) {
    const auto hole = MZCardCutImageController::holeFrameFor({c.w, c.h});
    EXPECT_DOUBLE_EQ(hole.x(), c.hole.x()) << c.w;
    EXPECT_DOUBLE_EQ(hole.y(), c.hole.y()) << c.w;
    EXPECT_DOUBLE_EQ(hole.width(), c.hole.width()) << c.w;
    EXPECT_DOUBLE_EQ(hole.height(), c.hole.height()) << c.w;
  }
}

// What the merchant placed under the hole, on a 320-wide screen whose hole is (10, 83, 300, 167).
TEST(CardBackgroundGeometry, CutIsWhatLiesUnderTheHole) {
  const Rect hole(10, 83, 300, 167);
  // 1000 x 2000 shown 320 x 640: 3.125 photo pixels a point; the hole covers 521.875 rows.
  const Image tall = bandedPhoto(1000, 2000, 500);
  struct Case {
    const char* name;
    Rect frame;
    platform::Point offset;
    int greenUntil;  // output rows above this are green, below red (-1: all red)
  } cases[] = {
      // Photo top on the hole's top: rows 0..521.875 go to 356 rows; the band ends at 500 rows.
      {"start", Rect(0, 83, 320, 640), {0, 0}, 341},
      // Scrolled 100 points: the hole starts at photo row 312.5.
      {"scrolled", Rect(0, 83, 320, 640), {0, 100}, 128},
      // Scrolled past the band.
      {"past the band", Rect(0, 83, 320, 640), {0, 200}, -1},
      // Zoomed to 2: 1.5625 photo pixels a point, the view moved up as the zoom's layout does: the
      // hole covers photo rows 135.9 to 396.9, all in the band.
      {"zoom 2", Rect(0, -4, 640, 1280), {0, 0}, 356},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cut = MZCardCutImageController::cutUnderHole(tall, c.frame, c.offset, hole);
    ASSERT_TRUE(cut) << cut.error().message;
    EXPECT_EQ(cut->pixelWidth(), 640);
    EXPECT_EQ(cut->pixelHeight(), 356);  // 300:167, never a square
    if (c.greenUntil > 2) {
      EXPECT_TRUE(same(cut->pixel(320, 0), kGreen));
      EXPECT_TRUE(same(cut->pixel(320, c.greenUntil - 2), kGreen));
    }
    if (c.greenUntil < 354) {
      EXPECT_TRUE(same(cut->pixel(320, c.greenUntil + 2), kRed));
    }
    EXPECT_TRUE(same(cut->pixel(320, 355), c.greenUntil > 355 ? kGreen : kRed));
    // The hole starts 10 points in: the photo's blue first column is never under it.
    EXPECT_FALSE(same(cut->pixel(0, 100), kBlue));
  }
  // Zoom 2 with the view at y -4: the hole's top is 87 points into the photo view, 135.9 pixels:
  // a band of 140 green rows ends 4.1 photo rows in, about 3 output rows down.
  auto zoomed = MZCardCutImageController::cutUnderHole(bandedPhoto(1000, 2000, 140), Rect(0, -4, 640, 1280), {0, 0}, hole);
  ASSERT_TRUE(zoomed);
  EXPECT_TRUE(same(zoomed->pixel(320, 0), kGreen));
  EXPECT_TRUE(same(zoomed->pixel(320, 6), kRed));
  // Scrolled left to the photo's edge at zoom 2: the blue column lies under the hole's left edge.
  auto left = MZCardCutImageController::cutUnderHole(tall, Rect(0, 83, 640, 1280), {-10, 0}, hole);
  ASSERT_TRUE(left);
  EXPECT_TRUE(same(left->pixel(0, 100), kBlue));
}

TEST(CardBackgroundGeometry, PartOrNothingUnderTheHole) {
  const Rect hole(10, 83, 300, 167);
  // 4000 x 500 on a 320-wide screen is 40 points high: it fills the hole's top 40 of 167 points
  // and the rest of the card stays clear (nothing of the photo lies there).
  const Image wide = bandedPhoto(4000, 500, 500);
  auto part = MZCardCutImageController::cutUnderHole(wide, Rect(0, 83, 320, 40), {0, 0}, hole);
  ASSERT_TRUE(part) << part.error().message;
  EXPECT_EQ(part->pixelWidth(), 640);
  EXPECT_TRUE(same(part->pixel(320, 10), kGreen));
  EXPECT_TRUE(same(part->pixel(320, 80), kGreen));
  EXPECT_EQ(part->pixel(320, 90).alpha, 0);
  EXPECT_EQ(part->pixel(320, 355).alpha, 0);

  struct Refused {
    const char* name;
    Image photo;
    Rect frame;
    platform::Point offset;
    Rect hole;
  } refused[] = {
      {"photo scrolled away below", wide, Rect(0, 83, 320, 40), {0, 200}, hole},
      {"photo above the hole", wide, Rect(0, 0, 320, 40), {0, 50}, hole},
      {"photo off to the side", wide, Rect(0, 83, 320, 40), {400, 0}, hole},
      {"empty photo", Image(), Rect(0, 83, 320, 40), {0, 0}, hole},
      {"zero-wide photo view", wide, Rect(0, 83, 0, 40), {0, 0}, hole},
      {"zero-high photo view", wide, Rect(0, 83, 320, 0), {0, 0}, hole},
      {"zero hole", wide, Rect(0, 83, 320, 40), {0, 0}, Rect(10, 83, 0, 0)},
  };
  for (const auto& r : refused) {
    auto cut = MZCardCutImageController::cutUnderHole(r.photo, r.frame, r.offset, r.hole);
    ASSERT_FALSE(cut) << r.name;
    EXPECT_EQ(cut.error().message, MZCardCutImageController::kNothingUnderHole) << r.name;
  }
}

TEST(CardBackgroundCover, DimsAllButTheRoundedHole) {
  const Rect hole(10, 83, 300, 167);
  platform::View base(Rect(0, 0, 320, 504));
  base.setBackgroundColor(Color::whiteColor());
  auto cover = std::make_shared<MZPartialTransparentView>(Rect(0, 0, 320, 504), hole, Color::rgb(0, 0, 0, 0.8));
  base.addSubview(cover);
  EXPECT_FALSE(cover->isUserInteractionEnabled());
  auto picture = base.renderImage(1);
  ASSERT_TRUE(picture);
  const auto dimmed = picture->pixel(5, 5);
  EXPECT_NEAR(dimmed.red, 0.2, 0.02);
  EXPECT_TRUE(same(picture->pixel(160, 160), Color::whiteColor()));  // the hole shows what is below
  EXPECT_TRUE(same(picture->pixel(20, 85), Color::whiteColor()));
  EXPECT_NEAR(picture->pixel(10, 83).red, 0.2, 0.02);  // the rounded corner stays dim
  EXPECT_EQ(cover->hintLabel->text(), "移动屏幕可调整会员卡背景");
  EXPECT_DOUBLE_EQ(cover->hintLabel->frame().y(), hole.maxY() + 10);
}

class CardBackgroundScreens : public cardstest::CardScreenTest {
 protected:
  void SetUp() override {
    CardScreenTest::SetUp();
    MZMarketScreens::registerScreens();
    card = std::make_shared<MZMemberCardModel>();
    card->name = "金卡";
    card->membercard_style = MZMemberCardStyleModel{};
    card->membercard_style->front_img_id = 7;
    card->membercard_style->front_img_url = "https://img.example/old.jpg";
    opener = std::make_shared<platform::ViewController>();
    opener->setTitle("opener");
    push(opener);
  }
  std::shared_ptr<MZCardBGController> openChooser() {
    auto made = platform::ScreenRegistry::shared().instantiate("CreateCard", "cardBg");
    auto chooser = made ? std::dynamic_pointer_cast<MZCardBGController>(*made) : nullptr;
    if (!chooser) return nullptr;
    chooser->setMemberCard(card);
    chooser->setBackReloadBG([this] { ++reloads; });
    push(chooser);
    return chooser;
  }
  std::shared_ptr<MZMemberCardModel> card;
  std::shared_ptr<platform::ViewController> opener;
  int reloads = 0;
};

TEST_F(CardBackgroundScreens, AlbumPhotoCroppedIntoTheCardAndBackToTheOpener) {
  stubSelections();
  auto album = platform::AlbumSource::shared();
  album->addAsset({"assets-library://asset/asset.JPG?id=A&ext=JPG", std::make_shared<Image>(bandedPhoto(1000, 2000, 500)), nullptr});
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->colorArray.size(), 2u);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(album->lastRequest());
  EXPECT_EQ(album->lastRequest()->maxCount, 1u);
  ASSERT_TRUE(album->choose({0}));
  settle();
  auto crop = std::dynamic_pointer_cast<MZCardCutImageController>(top());
  ASSERT_TRUE(crop);
  EXPECT_DOUBLE_EQ(crop->showingImageHeight, 640);
  EXPECT_EQ(crop->imageViewContent->tag(), MZCardCutImageController::kImageTag);
  EXPECT_DOUBLE_EQ(crop->imageViewContent->frame().y(), 83);
  EXPECT_DOUBLE_EQ(crop->scrollView->contentSize().height, 640 - 167 + 504);
  // Zoom is held within 1 and 2.
  crop->zoomTo(3);
  EXPECT_DOUBLE_EQ(crop->scale, 2);
  EXPECT_DOUBLE_EQ(crop->imageViewContent->frame().width(), 640);
  crop->zoomTo(1);
  EXPECT_DOUBLE_EQ(crop->scale, 1);
  crop->imageViewContent->setFrame(Rect(0, 83, 320, 640));
  crop->saveAction();
  settle();
  ASSERT_TRUE(card->bgImage);
  EXPECT_EQ(card->bgImage->pixelWidth(), 640);
  EXPECT_EQ(card->bgImage->pixelHeight(), 356);
  EXPECT_TRUE(same(card->bgImage->pixel(320, 0), kGreen));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(top(), opener);  // the chooser is skipped
}

// The crop counts its hole from below the navigation bar, as the phone lays the screen: the card's
// face and the photo's top 83 points below the bar, the cover from the bar to the screen's foot.
TEST_F(CardBackgroundScreens, TheCropLaysItsHoleAndCoverBelowTheBar) {
  stubSelections();
  auto album = platform::AlbumSource::shared();
  album->addAsset({"assets-library://asset/asset.JPG?id=A&ext=JPG", std::make_shared<Image>(bandedPhoto(1000, 2000, 500)), nullptr});
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(album->choose({0}));
  settle();
  auto crop = std::dynamic_pointer_cast<MZCardCutImageController>(top());
  ASSERT_TRUE(crop);
  const double bar = ui::windowBottom(*nav->navigationBar());
  ASSERT_EQ(platform::Screen::main().bounds().height(), 568);
  EXPECT_DOUBLE_EQ(ui::windowTop(*crop->infoView), bar + 83);
  EXPECT_DOUBLE_EQ(ui::windowTop(*crop->imageViewContent), bar + 83);
  EXPECT_DOUBLE_EQ(ui::windowTop(*crop->coverView), bar);
  EXPECT_DOUBLE_EQ(ui::windowBottom(*crop->coverView), 568);
}

TEST_F(CardBackgroundScreens, NothingUnderTheHoleStaysAndKeepsTheEarlierPicture) {
  stubSelections();
  card->bgImage = Image(4, 4, 1, kBlue);
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  chooser->cutImage = std::make_shared<Image>(bandedPhoto(4000, 500, 500));
  chooser->openCutImage();
  settle();
  auto crop = std::dynamic_pointer_cast<MZCardCutImageController>(top());
  ASSERT_TRUE(crop);
  crop->scrollView->setContentOffset({0, 200});
  crop->saveAction();
  EXPECT_EQ(toasts(), std::vector<std::string>{MZCardCutImageController::kNothingUnderHole});
  ASSERT_TRUE(card->bgImage);
  EXPECT_EQ(*card->bgImage, Image(4, 4, 1, kBlue));
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(top(), crop);
}

TEST_F(CardBackgroundScreens, CancelledOrDeniedPickerChangesNothing) {
  stubSelections();
  auto album = platform::AlbumSource::shared();
  album->addAsset({"assets-library://asset/asset.JPG?id=A&ext=JPG", std::make_shared<Image>(8, 4), nullptr});
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(album->cancel());
  settle();
  EXPECT_EQ(top(), chooser);
  album->setAuthorization(platform::MediaAuthorization::Denied);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(0, 0)));
  settle();
  EXPECT_TRUE(ui::pressAlertButton("好的"));
  EXPECT_EQ(top(), chooser);
  EXPECT_FALSE(card->bgImage);
  EXPECT_EQ(reloads, 0);
}

TEST_F(CardBackgroundScreens, ColourSavedDropsThePhoto) {
  stubSelections();
  card->bgImage = Image(4, 4, 1, kBlue);
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(0, 1)));
  settle();
  auto preview = std::dynamic_pointer_cast<MZCardPreviewController>(top());
  ASSERT_TRUE(preview && preview->colorSheetController);
  EXPECT_TRUE(preview->colorSheetController->useAsMemberCard);
  EXPECT_EQ(preview->colorSheetController->colorArray().size(), 2u);
  EXPECT_DOUBLE_EQ(preview->infoView->frame().height(), 290.0 * 167 / 300);
  // Drawn below the navigation bar, the sheet's panel at the window's bottom.
  EXPECT_GE(ui::windowTop(*preview->infoView), ui::windowBottom(*nav->navigationBar()));
  EXPECT_DOUBLE_EQ(ui::windowBottom(*preview->colorSheetController->sheetView), platform::Screen::main().bounds().height());
  preview->colorSheetController->fontAction(2);  // "#ff5050"
  EXPECT_EQ(preview->selectedColor.text, "#ff5050");
  EXPECT_EQ(card->membercard_style->background_color_value, "#55bd47");  // nothing written yet
  ASSERT_TRUE(ui::tapButton("保存", preview->colorSheetController->view()));
  settle();
  EXPECT_EQ(card->membercard_style->background_color_name, "Color020");
  EXPECT_EQ(card->membercard_style->background_color_value, "#ff5050");
  EXPECT_EQ(card->membercard_style->front_img_id, 0);
  EXPECT_EQ(card->membercard_style->front_img_url, "");
  EXPECT_FALSE(card->bgImage);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(top(), opener);
}

TEST_F(CardBackgroundScreens, ColoursFailingShowTheErrorAndAnEmptySheet) {
  MZMemberOptionManager::sharedInstance().forgetSelections();
  http->on("POST", cardstest::gateway("mzv.membercard.selections/1.0.0/get")).json({{"error_response", {{"code", 50001}, {"msg", "颜色暂不可用"}}}});
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(toasts(), std::vector<std::string>{"颜色暂不可用"});
  EXPECT_TRUE(chooser->colorArray.empty());
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(0, 1)));
  settle();
  auto preview = std::dynamic_pointer_cast<MZCardPreviewController>(top());
  ASSERT_TRUE(preview && preview->colorSheetController);
  EXPECT_TRUE(preview->colorSheetController->colorArray().empty());
}

TEST_F(CardBackgroundScreens, CameraPhotoGoesToTheCrop) {
  stubSelections();
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(1, 0)));
  settle();
  auto camera = platform::CameraSource::shared();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(camera->pressShutter());
  settle();
  auto crop = std::dynamic_pointer_cast<MZCardCutImageController>(top());
  ASSERT_TRUE(crop);
  EXPECT_TRUE(crop->needCutImage);
}

// Step one's background row: the chooser edits the step's own card, and the row shows the result.
TEST_F(CardBackgroundScreens, StepOneRowOpensTheChooserAndShowsWhatCameBack) {
  stubSelections();
  auto step = MZMemberCardScreens::make<MZStepOneController>(MZStepBaseController::kStoryboard, MZStepOneController::kIdentifier);
  ASSERT_TRUE(step);
  step->memberCard = card;
  card->membercard_id = 4;
  push(step);
  ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(0, 3)));
  settle();
  auto chooser = std::dynamic_pointer_cast<MZCardBGController>(top());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->memberCard, card);
  EXPECT_TRUE(step->isUpdate);
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(0, 1)));
  settle();
  auto preview = std::dynamic_pointer_cast<MZCardPreviewController>(top());
  ASSERT_TRUE(preview && preview->colorSheetController);
  preview->colorSheetController->fontAction(2);
  preview->saveColor();
  settle();
  EXPECT_EQ(top(), step);
  ASSERT_TRUE(step->bgIV->image());
  EXPECT_TRUE(same(step->bgIV->image()->pixel(1, 1), Color::rgb255(255, 80, 80)));

  // A photo afterwards: the row shows the cut.
  ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(0, 3)));
  settle();
  chooser = std::dynamic_pointer_cast<MZCardBGController>(top());
  ASSERT_TRUE(chooser);
  chooser->cutImage = std::make_shared<Image>(bandedPhoto(1000, 2000, 2000));
  chooser->openCutImage();
  settle();
  auto crop = std::dynamic_pointer_cast<MZCardCutImageController>(top());
  ASSERT_TRUE(crop);
  crop->saveAction();
  settle();
  EXPECT_EQ(top(), step);
  ASSERT_TRUE(card->bgImage);
  ASSERT_TRUE(step->bgIV->image());
  EXPECT_EQ(*step->bgIV->image(), *card->bgImage);
}

}  // namespace
