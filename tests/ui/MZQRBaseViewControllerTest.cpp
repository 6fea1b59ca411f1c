/*
 * Drives a QR code screen through taps, appearance changes and saving, using a small subclass that
 * lays out the views and answers the hooks. Tapping a kind label recolours both labels, moves the
 * underline, shows or hides the big code and calls the subclass. Saving asks a hook for the view
 * to picture and passes the result to the shared photo album. The outcome is read from toasts,
 * alerts and the album's recorded calls, after the main run loop has delivered pending work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/AlbumSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZQRBaseViewController.h"
#include "tests/support/qr/QrReader.h"

using namespace platform;

namespace {

const std::string kShopUrl = "https://shop.example.com/v2/showcase/homepage?kdt_id=160";

// A screen as a subclass's scene lays it out: two kind labels in a row, the big code, a card.
class ShopQRScreen : public MZQRBaseViewController {
 public:
  std::shared_ptr<View> card;
  std::vector<std::string> kinds;
  // Turned off to act out a screen that has no view to save.
  bool giveCard = true;

  void loadView() override {
    auto root = std::make_shared<View>(Screen::main().bounds());
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 500));
    auto row = std::make_shared<View>(Rect(0, 0, 200, 40));
    auto complex = std::make_shared<Label>(Rect(0, 0, 100, 40));
    complex->setText("店铺二维码");
    complex->setTag(0);
    auto simple = std::make_shared<Label>(Rect(100, 0, 100, 40));
    simple->setText("简易二维码");
    simple->setTag(1);
    row->addSubview(complex);
    row->addSubview(simple);
    card = std::make_shared<View>(Rect(10, 50, 300, 400));
    card->setBackgroundColor(Color::whiteColor());
    auto big = std::make_shared<ImageView>(Rect(10, 50, 300, 300));
    auto save = std::make_shared<Button>(ButtonType::Custom, Rect(10, 510, 300, 44));
    save->setTitle(std::string("保存到相册"));
    scroll->addSubview(row);
    scroll->addSubview(card);
    scroll->addSubview(big);
    root->addSubview(scroll);
    root->addSubview(save);
    setView(root);
    // The base class learns of the views through this call, so each of them has to exist by now.
    setOutlets(scroll, complex, simple, save, big);
  }
  std::optional<std::string> getSimpleQRCodeUrl() override { return kShopUrl; }
  std::shared_ptr<View> getToAlbumView() override { return giveCard ? card : nullptr; }
  // Keeps the order of the calls, so that a test can see a missing or doubled one.
  void qrCodeKindChanged(Label& label) override { kinds.push_back(label.text()); }
};

struct QRScreenFixture : ::testing::Test {
  std::shared_ptr<ShopQRScreen> screen = std::make_shared<ShopQRScreen>();
  // Each test gets its own screen, and its outlets can be used from here on.
  void SetUp() override { mztest::ui::showInWindow(screen); }
  std::vector<std::string> toasts() { return mztest::ui::windowOverlayTexts(); }
};

}  // namespace

TEST_F(QRScreenFixture, ChoosingAKindColoursItMovesTheUnderlineAndShowsOrHidesTheBigCode) {
  // The first label is chosen without a tap, and the hook is not told of it: the list checked at
  // the end holds just the two taps.
  EXPECT_EQ(screen->currentLabel(), screen->complexLB());
  EXPECT_EQ(screen->simpleBigQRIV()->layer().shadowOpacity(), 0.3);
  EXPECT_TRUE(mztest::ui::tapView(*screen->simpleLB()));
  EXPECT_EQ(screen->currentLabel(), screen->simpleLB());
  EXPECT_EQ(screen->simpleLB()->textColor(), Color::rgb255(255, 80, 80));
  EXPECT_EQ(screen->complexLB()->textColor(), Color::rgb255(102, 102, 102));
  EXPECT_FALSE(screen->simpleBigQRIV()->isHidden());
  // The underline moves to the left edge of the chosen label, which is 100 for the second one and
  // 0 for the first.
  EXPECT_EQ(screen->lineLeadingConstraint()->constant, 100);

  EXPECT_TRUE(mztest::ui::tapView(*screen->complexLB()));
  EXPECT_TRUE(screen->simpleBigQRIV()->isHidden());
  EXPECT_EQ(screen->lineLeadingConstraint()->constant, 0);
  EXPECT_EQ(screen->complexLB()->textColor(), Color::rgb255(255, 80, 80));
  EXPECT_EQ(screen->simpleLB()->textColor(), Color::rgb255(102, 102, 102));
  EXPECT_EQ(screen->kinds, (std::vector<std::string>{"简易二维码", "店铺二维码"}));
}

TEST_F(QRScreenFixture, TheBigCodeIsNineTenthsOfItsViewAndRedrawnOnEveryAppearance) {
  auto image = screen->simpleBigQRIV()->image();
  ASSERT_TRUE(image);
  // Nine tenths of 300 is 270.
  EXPECT_EQ(image->size(), (Size{270, 270}));
  // Reading the picture back proves that it carries the hook's address and holds one code, not
  // merely that something was drawn.
  EXPECT_EQ(mztest::readQrCodes(*image), std::vector<std::string>{kShopUrl});
  screen->simpleBigQRIV()->setFrame(Rect(10, 50, 200, 200));
  // The screen goes away and comes back, since the new frame is taken up on an appearance. 200
  // points then give a code of 180.
  for (bool appearing : {false, true}) {
    screen->beginAppearanceTransition(appearing, false);
    screen->endAppearanceTransition();
  }
  EXPECT_EQ(screen->simpleBigQRIV()->image()->size(), (Size{180, 180}));
}

TEST_F(QRScreenFixture, SavingWritesThePictureOfTheCardAndSaysHowItWent) {
  struct Case {
    const char* name;
    PhotoAlbum::Answer answer;
    bool allowed;
    bool giveCard;
    std::size_t albumCalls;
    std::vector<std::string> toasts;
  };
  // The album's answer and the access state vary separately. With access denied or no view the
  // album must not be called at all, but the user hears of the first through an alert and of the
  // second through a toast.
  const std::vector<Case> cases = {
      {"saved", PhotoAlbum::Answer::Granted, true, true, 1, {"保存成功"}},
      {"the write fails", PhotoAlbum::Answer::Failure, true, true, 1, {"保存失败"}},
      {"access denied: the check told the user, nothing more", PhotoAlbum::Answer::Granted, false, true, 0, {}},
      {"no view to save", PhotoAlbum::Answer::Granted, true, false, 0, {"保存失败"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the album of the case before, so that its recorded calls are not counted again.
    PhotoAlbum::setShared(nullptr);
    PhotoAlbum::shared()->setAnswer(c.answer);
    AlbumSource::shared()->setAuthorization(c.allowed ? MediaAuthorization::Authorized : MediaAuthorization::Denied);
    screen->giveCard = c.giveCard;
    EXPECT_TRUE(mztest::ui::tapButton("保存到相册"));
    // The result arrives through the main loop, so toasts can be checked once it has run.
    RunLoop::main().runPending();
    const auto& calls = PhotoAlbum::shared()->calls();
    ASSERT_EQ(calls.size(), c.albumCalls);
    if (!calls.empty()) {
      const double scale = Screen::main().scale();
      // The 300 x 400 size is that of the card; the big code is 300 x 300, so a picture of the
      // wrong view would show here.
      EXPECT_EQ(calls[0].pixelWidth, static_cast<std::size_t>(300 * scale));
      EXPECT_EQ(calls[0].pixelHeight, static_cast<std::size_t>(400 * scale));
    }
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_EQ(mztest::ui::visibleAlert().has_value(), !c.allowed);
    // The alert has to be closed, or it would still be visible in the next case.
    if (!c.allowed) EXPECT_TRUE(mztest::ui::pressAlertButton("好的"));
    // Gives the toast time to vanish before the next case reads the overlays.
    mztest::ui::advance(2);
  }
}

// Before the session knows how access stands, the album is asked and its refusal is reported.
TEST_F(QRScreenFixture, WhileAccessIsUnknownTheAlbumsOwnAnswerDecides) {
  PhotoAlbum::shared()->setAnswer(PhotoAlbum::Answer::Denied);
  screen->giveCard = true;
  screen->saveToPhotoAlbum();
  RunLoop::main().runPending();
  // One call is recorded although it is refused, unlike the denied case above, where the screen
  // stops before the album.
  EXPECT_EQ(PhotoAlbum::shared()->calls().size(), 1u);
  EXPECT_EQ(toasts(), std::vector<std::string>{"保存失败"});
}

TEST(MZQRBaseViewControllerTest, TheBaseHooksAnswerNothing) {
  // The defaults are empty, so a subclass has to override both hooks to show or save anything.
  MZQRBaseViewController base;
  EXPECT_FALSE(base.getSimpleQRCodeUrl());
  EXPECT_FALSE(base.getToAlbumView());
}
