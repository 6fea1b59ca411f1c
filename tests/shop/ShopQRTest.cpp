/*
 * Checks the shop's QR code screen, the blur behind its card and the promote button on the shop's
 * home page. The screen cases feed the logo through a fake image loader, save through the photo
 * album and then decode the saved file, so a code counts as right when it can be read back from
 * the picture. The blur is also checked alone, on a picture of two flat halves. The last case
 * opens two web pages and follows the button from its drawing to the share request.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "shop/MZImageBlur.h"
#include "shop/MZShopScreens.h"
#include "web/MZURLHelper.h"
#include "web/share/MZShareController.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "tests/support/qr/QrReader.h"
#include "tests/support/ui/FakeImageLoader.h"

namespace {

namespace ui = mztest::ui;
using platform::PhotoAlbum;

const std::string kLogo = "https://img.example.com/logo.png";

// Left half red, right half blue: a blur must mix them at the seam.
std::shared_ptr<platform::Image> halves(int side) {
  // With a side of 40, columns 0 to 19 are red and 20 to 39 blue, so column 19 is the last red
  // one. The blur checks look there, since any blue in it must have been mixed in.
  auto image = std::make_shared<platform::Image>(side, side, 1, platform::Color::rgb(1, 0, 0));
  for (int y = 0; y < side; ++y) {
    for (int x = side / 2; x < side; ++x) image->setPixel(x, y, platform::Color::rgb(0, 0, 1));
  }
  return image;
}

class ShopQRTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    images = mztest::FakeImageLoader::install();
    // The album is shared between cases; dropping it keeps lastSaved() from picking up a picture
    // saved earlier.
    PhotoAlbum::setShared(nullptr);
    // Has to be stored before a screen is made, because this is the address the screen asks the
    // fake loader for and finish() answers.
    session()->saveTeamLogo(kLogo);
  }
  void TearDown() override {
    platform::ImageLoader::setShared(nullptr);
    ShopScreenTest::TearDown();
  }
  // Decodes at the screen's scale, so that size() comes out in the same units as the view bounds
  // it is compared with. A file that can't be decoded fails the case and gives an empty image.
  static platform::Image lastSaved() {
    const auto& calls = PhotoAlbum::shared()->calls();
    EXPECT_FALSE(calls.empty());
    auto bytes = platform::readFile(calls.back().file);
    auto image = platform::ImageCodec::decodePNG(bytes ? *bytes : std::string(), platform::Screen::main().scale());
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : platform::Image();
  }
  std::shared_ptr<mztest::FakeImageLoader> images;
};

TEST_F(ShopQRTest, BothKindsAreSavedAndReadAsTheShopsHomePage) {
  auto screen = std::make_shared<MZShopQRViewController>();
  nav->pushViewController(screen, false);
  settle();
  EXPECT_EQ(screen->title(), "店铺二维码");
  EXPECT_EQ(screen->shopNameLb->text(), "shop");
  // The card's background is the logo blurred once it arrives.
  images->finish(kLogo, halves(40));
  settle();
  auto background = screen->shopLogoBGImageView->image();
  ASSERT_TRUE(background);
  const auto seam = background->pixel(19, 20);
  EXPECT_GT(seam.red, 0.05);
  EXPECT_GT(seam.blue, 0.05);

  // The address expected from both codes, so switching the kind must change the picture but not
  // where it leads.
  const std::string home = MZURLHelper::shopURL();
  ASSERT_TRUE(ui::tap(*screen->saveBtn()));
  settle();
  auto card = lastSaved();
  EXPECT_NEAR(card.size().width, screen->shopLogoView->bounds().width(), 0.5);
  EXPECT_NEAR(card.size().height, screen->shopLogoView->bounds().height(), 0.5);
  EXPECT_EQ(mztest::readQrCodes(card), std::vector<std::string>{home});

  ASSERT_TRUE(ui::tapView(*screen->simpleLB()));
  EXPECT_TRUE(screen->shopLogoView->isHidden());
  // With the card hidden the constant goes from 20 to 20 plus the difference in height between the
  // background and the card; choosing the card again restores 20.
  EXPECT_EQ(screen->bottomSaveTopConstraint()->constant,
            screen->shopLogoBGImageView->frame().height() - screen->shopLogoView->frame().height() + 20);
  ASSERT_TRUE(ui::tap(*screen->saveBtn()));
  settle();
  auto plain = lastSaved();
  EXPECT_EQ(plain.size(), screen->simpleBigQRIV()->bounds().size);
  EXPECT_EQ(mztest::readQrCodes(plain), std::vector<std::string>{home});
  ASSERT_TRUE(ui::tapView(*screen->complexLB()));
  EXPECT_EQ(screen->bottomSaveTopConstraint()->constant, 20);
}

// The kind shown is marked as the screen draws it: its label red over a red line and told as chosen,
// the other grey and unlined; a tap on the other label moves every mark.
TEST_F(ShopQRTest, TheChosenKindIsDrawnRedAndUnderlined) {
  auto screen = std::make_shared<MZShopQRViewController>();
  nav->pushViewController(screen, false);
  settle();
  const auto red = platform::Color::rgb255(255, 80, 80);
  struct Step {
    const char* tapped;  // nothing: as the screen opens
    bool cardChosen;
  };
  for (const Step step : {Step{nullptr, true}, Step{"二维码", false}, Step{"店铺名片", true}}) {
    SCOPED_TRACE(step.tapped ? step.tapped : "opened");
    if (step.tapped) {
      auto label = step.cardChosen ? screen->complexLB() : screen->simpleLB();
      ASSERT_EQ(label->text(), step.tapped);
      ASSERT_TRUE(ui::tapView(*label));
      settle();
    }
    // Both labels are examined after each step, so a mark left behind on the label given up is
    // caught as well as one missing on the label chosen.
    for (const auto& [label, chosen] : {std::pair{screen->complexLB(), step.cardChosen},
                                        std::pair{screen->simpleLB(), !step.cardChosen}}) {
      SCOPED_TRACE(label->text());
      const auto marks = ui::chosenMarks(*label, red);
      if (chosen) {
        EXPECT_GT(marks.inkedPixels, 20);
        EXPECT_GT(marks.lineRun, 0.9);
      } else {
        EXPECT_EQ(marks.inkedPixels, 0);
        EXPECT_EQ(marks.lineRun, 0);
      }
      EXPECT_EQ(label->isAccessibilitySelected(), chosen);
    }
  }
}

TEST(ImageBlurTest, RadiusPassesAndTintShapeThePicture) {
  const auto picture = halves(40);
  // Radius 0 with a clear tint must hand back an equal picture, however many passes are asked for.
  auto none = MZImageBlur::blurred(*picture, 0, 10, platform::Color::clear());
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, *picture);
  auto soft = MZImageBlur::blurred(*picture, 2, 3, platform::Color::black());
  ASSERT_TRUE(soft);
  // Far from the seam the colour stays, darkened by a quarter of the black tint.
  EXPECT_NEAR(soft->pixel(0, 0).red, 0.75, 0.01);
  EXPECT_GT(soft->pixel(19, 5).blue, 0.05);
  // A big picture is scaled down before blurring.
  platform::Image large(1000, 500, 2, platform::Color::whiteColor());
  // Only the pixels are reduced, to kMaxSide across; the size in points must stay the same, so a
  // view showing the picture needs no new layout.
  auto fitted = MZImageBlur::blurred(large, 1, 1, platform::Color::clear());
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->pixelWidth(), MZImageBlur::kMaxSide);
  EXPECT_EQ(fitted->size(), large.size());
  // A picture without pixels gives a null result, which callers have to expect.
  EXPECT_FALSE(MZImageBlur::blurred(platform::Image(), 10, 10, platform::Color::black()));
}

TEST_F(ShopQRTest, ThePromoteButtonShowsOnlyOnTheShopsHomePage) {
  MZWebViewController::registerScreens();
  const std::string home = MZURLHelper::shareShopURL();
  const std::string other = "http://127.0.0.1:9/other";
  auto path = [](const std::string& url) {
    const auto start = url.find('/', url.find("//") + 2);
    return url.substr(start, url.find('?') == std::string::npos ? std::string::npos : url.find('?') - start);
  };
  http->on("GET", path(home)).reply(200, "text/html; charset=utf-8", "<title>林记</title>");
  http->on("GET", path(other)).reply(200, "text/html; charset=utf-8", "<title>别处</title>");
  struct Case {
    std::string url;
    bool promote;
  };
  for (const auto& c : {Case{home, true}, Case{other, false}}) {
    SCOPED_TRACE(c.url);
    auto page = MZShopHomeWebController::webViewWithUrl(c.url);
    ASSERT_TRUE(page);
    nav->pushViewController(page, false);
    settle();
    // webview() is tested first, as it may still be null when the waiting begins.
    mztest::runUntil([&] { return page->webview() && !page->webview()->isLoading(); });
    settle();
    auto buttons = page->navigationItem().rightBarButtonItems();
    ASSERT_EQ(buttons.size(), c.promote ? 1u : 0u);
    if (c.promote) {
      // The kit's grey words, not the bar's tinted title.
      auto button = std::dynamic_pointer_cast<platform::Button>(buttons[0]->customView());
      ASSERT_TRUE(button) << "a text button of the kit";
      EXPECT_EQ(button->currentTitle(), "推广");
      const auto drawn = button->renderImage(2);
      bool grey = false;
      // Letter edges blend into the background, so one pixel of the exact grey is enough and the
      // search stops there.
      for (int y = 0; y < drawn->pixelHeight() && !grey; ++y) {
        for (int x = 0; x < drawn->pixelWidth() && !grey; ++x) grey = drawn->pixel(x, y) == platform::Color::rgb255(80, 80, 80);
      }
      EXPECT_TRUE(grey) << "推广 is drawn in RGB(80, 80, 80)";
      EXPECT_EQ(page->title(), "林记");
      // The share controller is a shared instance that keeps its requests, so the case compares
      // with the count before the tap and not with zero.
      const auto before = MZShareController::shareInstance().requests().size();
      http->on("POST", shoptest::gateway("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://s/1"}}}});
      // The sheet fetches the logo's thumbnail; without it the sheet still opens.
      http->on("GET", "/logo.png!160x160.jpg").fail(platform::Error::kCannotConnect, "offline");
      ASSERT_TRUE(ui::tap(*buttons[0]));
      ASSERT_EQ(MZShareController::shareInstance().requests().size(), before + 1);
      // The request carries the full home address, not the short one scripted above.
      EXPECT_EQ(MZShareController::shareInstance().requests().back().url, home);
    }
    nav->popToRootViewController(false);
    settle();
  }
  // An empty address gives no page at all, so a caller has to test the result before pushing it.
  EXPECT_FALSE(MZShopHomeWebController::webViewWithUrl(std::string()));
}

}  // namespace
