/*
 * Opens the goods QR screen with a fake image loader and checks what it shows and what it writes
 * to the photo album. The screen has two forms, a card with the goods picture and a plain large
 * code, and a save writes the one chosen. The picture stays pending until a test calls finish or
 * fail on the loader, and settle() then lets the screen catch up; until then the loading indicator
 * covers the save button. Codes are checked by reading them back from the drawn images.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "goods/MZProductQRController.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenText.h"
#include "tests/goods/GoodsTestSupport.h"
#include "tests/support/qr/QrReader.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "ui/MZProgressHUD.h"

namespace {

namespace ui = mztest::ui;
using platform::PhotoAlbum;

// The two addresses differ, so a code read back tells which of them the screen used.
const std::string kShare = "https://h5.example.com/v2/goods/2fmoej1";
const std::string kDetail = "https://shop.example.com/detail/2fmoej1";
const std::string kPicture = "https://img.example.com/goods/1.png";

std::shared_ptr<platform::Image> picture(int width, int height) {
  return std::make_shared<platform::Image>(width, height, 1, platform::Color::rgb255(40, 120, 200));
}

class ProductQRTest : public goodstest::GoodsScreenTest {
 protected:
  // Replaces the shared loader and drops the shared album, so that the album's list of calls
  // starts empty; the count of three saves below relies on it.
  void SetUp() override {
    GoodsScreenTest::SetUp();
    images = mztest::FakeImageLoader::install();
    PhotoAlbum::setShared(nullptr);
  }
  void TearDown() override {
    platform::ImageLoader::setShared(nullptr);
    GoodsScreenTest::TearDown();
  }
  // The item is set before the push, so it is there when the screen loads. The picture request is
  // still open on return.
  std::shared_ptr<MZProductQRController> open(std::optional<std::string> share = kShare) {
    auto item = std::make_shared<MZProductModel>();
    item->title = "手工蜂蜜柚子茶";
    item->price = "12.50";
    item->share_url = share;
    item->detail_url = kDetail;
    item->pic_url = kPicture;
    auto screen = std::make_shared<MZProductQRController>();
    screen->productModel = item;
    push(screen);
    return screen;
  }
  // The picture the album holds from its last write.
  static platform::Image lastSaved() {
    const auto& calls = PhotoAlbum::shared()->calls();
    EXPECT_FALSE(calls.empty());
    auto bytes = platform::readFile(calls.back().file);
    EXPECT_TRUE(bytes);
    // Decoding at the screen's scale gives a size in points, which can be compared with view
    // bounds.
    auto image = platform::ImageCodec::decodePNG(bytes ? *bytes : std::string(), platform::Screen::main().scale());
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : platform::Image();
  }
  std::shared_ptr<mztest::FakeImageLoader> images;
};

TEST_F(ProductQRTest, TheCardShowsTheItemAndBothFormsCarryItsAddress) {
  for (const auto& share : std::vector<std::optional<std::string>>{kShare, std::nullopt, std::string()}) {
    SCOPED_TRACE(share.value_or("no share address"));
    // An absent and an empty share address are treated alike: both fall back to the detail
    // address.
    const std::string expected = share && !share->empty() ? *share : kDetail;
    auto screen = open(share);
    EXPECT_EQ(screen->productQRView->productNameLabel->text(), "手工蜂蜜柚子茶");
    EXPECT_EQ(screen->productQRView->priceLabel->text(), "￥ 12.50");
    ASSERT_TRUE(screen->productQRView->productQRcodeImageView->image());
    EXPECT_EQ(mztest::readQrCodes(*screen->productQRView->productQRcodeImageView->image()),
              std::vector<std::string>{expected});
    ASSERT_TRUE(screen->simpleBigQRIV()->image());
    EXPECT_EQ(mztest::readQrCodes(*screen->simpleBigQRIV()->image()), std::vector<std::string>{expected});
    // The codes above were read while the picture was still pending; ending the request here
    // leaves nothing open when the screen is closed.
    images->finish(kPicture, picture(100, 100));
    settle();
    ui::tapBack(*nav);
    settle();
  }
}

// The bar names the screen by the share sheet's entry that opens it, as a person reads it there.
TEST_F(ProductQRTest, TheBarNamesTheScreen) {
  open();
  images->finish(kPicture, picture(100, 100));
  settle();
  const auto shown = platform::screen::ScreenText::capture();
  EXPECT_EQ(shown.title, "商品二维码");
  EXPECT_NE(shown.text().find("<< 商品二维码 >>"), std::string::npos) << shown.text();
}

// The form shown is marked as the screen draws it: its label red with a red line beneath it, the
// other label grey and unlined; a tap on the other label moves both marks.
TEST_F(ProductQRTest, TheChosenFormIsDrawnRedAndUnderlined) {
  auto screen = open();
  images->finish(kPicture, picture(100, 100));
  settle();
  const auto red = platform::Color::rgb255(255, 80, 80);
  auto marksOf = [&](const platform::Label& label) { return ui::chosenMarks(label, red); };
  // complexLB picks the card form and simpleLB the plain one; the card is chosen when the screen
  // opens.
  auto card = marksOf(*screen->complexLB()), plain = marksOf(*screen->simpleLB());
  EXPECT_GT(card.inkedPixels, 20);
  EXPECT_GT(card.lineRun, 0.5);
  EXPECT_EQ(plain.inkedPixels, 0);
  EXPECT_EQ(plain.lineRun, 0);

  ASSERT_TRUE(ui::tapView(*screen->simpleLB()));
  settle();
  card = marksOf(*screen->complexLB());
  plain = marksOf(*screen->simpleLB());
  EXPECT_EQ(card.inkedPixels, 0);
  EXPECT_EQ(card.lineRun, 0);
  EXPECT_GT(plain.inkedPixels, 20);
  EXPECT_GT(plain.lineRun, 0.5);
}

TEST_F(ProductQRTest, TheCardFitsTheGoodsPicture) {
  // pictureHeight is the height at a width of 320 in the picture's proportions: 400 by 200 gives
  // 160, and 100 by 300 gives 960.
  struct Case {
    int width, height;
    double pictureHeight;
  };
  for (const Case c : {Case{200, 200, 320}, Case{400, 200, 160}, Case{100, 300, 960}}) {
    SCOPED_TRACE(c.width);
    auto screen = open();
    EXPECT_EQ(screen->productQRView->frame().height(), MZProductQRView::kInitialHeight);
    EXPECT_FALSE(screen->postImage);
    ASSERT_TRUE(images->finish(kPicture, picture(c.width, c.height)));
    settle();
    auto card = screen->productQRView;
    EXPECT_EQ(card->productImageView->frame().height(), c.pictureHeight);
    EXPECT_EQ(card->frame().width(), MZProductQRView::kWidth);
    // The initial height counts on a square picture of 320, so the card shrinks by 160 for the
    // wide one and grows by 640 for the tall one.
    EXPECT_EQ(card->frame().height(), MZProductQRView::kInitialHeight - (320 - c.pictureHeight));
    ASSERT_TRUE(screen->postImage);
    EXPECT_EQ(screen->postImage->size(), card->bounds().size);
    EXPECT_EQ(screen->containerImageView->image(), screen->postImage);
    // The card is shown whole, in its proportions, within the screen, the save button below it.
    const auto shown = screen->containerImageView->frame();
    const double screenWidth = screen->view()->bounds().width();
    // The slack of 1e-9 takes up rounding in the layout's arithmetic.
    EXPECT_GE(shown.minX(), 15 - 1e-9);
    EXPECT_LE(shown.maxX(), screenWidth - 15 + 1e-9);
    EXPECT_NEAR(shown.width() / shown.height(), card->frame().width() / card->frame().height(), 1e-9);
    EXPECT_GE(ui::windowTop(*screen->saveBtn()), ui::windowBottom(*screen->containerImageView));
    // The rendered card still reads as the goods address.
    EXPECT_EQ(mztest::readQrCodes(*screen->postImage), std::vector<std::string>{kShare});
    ui::tapBack(*nav);
    settle();
  }
}

TEST_F(ProductQRTest, SavingWritesTheChosenForm) {
  auto screen = open();
  // While the picture loads the HUD keeps the finger off the button.
  EXPECT_NONFATAL_FAILURE(ui::tap(*screen->saveBtn()), "is covered by");
  // Card form without the picture: the placeholder card is saved.
  ASSERT_TRUE(images->fail(kPicture));
  settle();
  ASSERT_TRUE(ui::tap(*screen->saveBtn()));
  settle();
  auto saved = lastSaved();
  EXPECT_EQ(saved.size().width, MZProductQRView::kWidth);
  EXPECT_EQ(saved.size().height, MZProductQRView::kInitialHeight);
  EXPECT_EQ(mztest::readQrCodes(saved), std::vector<std::string>{kShare});

  // The plain form hides the card, moves the save area under the big code and saves the code alone.
  ASSERT_TRUE(ui::tapView(*screen->simpleLB()));
  EXPECT_FALSE(screen->showsCard());
  const auto big = screen->simpleBigQRIV()->frame();
  const auto container = screen->containerImageView->frame();
  // The constraint is measured from the bottom of the container, so the difference between the two
  // bottoms plus 15 puts the save area 15 below the large code.
  EXPECT_EQ(screen->bottomSaveTopConstraint()->constant,
            big.y() + big.height() - (container.y() + container.height()) + 15);
  ASSERT_TRUE(ui::tap(*screen->saveBtn()));
  settle();
  saved = lastSaved();
  EXPECT_EQ(saved.size(), screen->simpleBigQRIV()->bounds().size);
  EXPECT_EQ(mztest::readQrCodes(saved), std::vector<std::string>{kShare});

  ASSERT_TRUE(ui::tapView(*screen->complexLB()));
  EXPECT_EQ(screen->bottomSaveTopConstraint()->constant, 15);

  // Opened again, once the picture came: the card with the picture is saved.
  ui::tapBack(*nav);
  settle();
  screen = open();
  ASSERT_TRUE(images->finish(kPicture, picture(400, 200)));
  settle();
  ASSERT_TRUE(ui::tap(*screen->saveBtn()));
  settle();
  saved = lastSaved();
  EXPECT_EQ(saved.size(), screen->postImage->size());
  // One write for each of the three taps that got through: placeholder card, plain code, card with
  // picture. The covered tap at the start wrote nothing.
  EXPECT_EQ(PhotoAlbum::shared()->calls().size(), 3u);
}

TEST_F(ProductQRTest, TheLoadingIndicatorShowsUntilTheAlbumAnswers) {
  auto screen = open();
  ASSERT_TRUE(images->finish(kPicture, picture(100, 100)));
  settle();
  auto hud = MZProgressHUD::shared();
  // The indicator also serves the picture loading, so it has to be gone before the tap for the
  // next check to mean anything.
  ASSERT_FALSE(hud->isVisible());
  ASSERT_TRUE(ui::tap(*screen->saveBtn()));
  // Checked before settle(), while the album has not answered yet.
  EXPECT_TRUE(hud->isVisible() && hud->isDescendantOf(*screen->view()));
  settle();
  EXPECT_FALSE(hud->isVisible());
  EXPECT_EQ(toasts(), std::vector<std::string>{"保存成功"});
}

TEST_F(ProductQRTest, AFailedPictureKeepsThePlaceholderCard) {
  auto screen = open();
  ASSERT_TRUE(images->fail(kPicture));
  settle();
  EXPECT_FALSE(screen->postImage);
  EXPECT_EQ(screen->productQRView->frame().height(), MZProductQRView::kInitialHeight);
  // The answer must be set before the tap. The placeholder card can be saved, so what fails here
  // is the album.
  PhotoAlbum::shared()->setAnswer(PhotoAlbum::Answer::Failure);
  ASSERT_TRUE(ui::tap(*screen->saveBtn()));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"保存失败"});
}

}  // namespace
