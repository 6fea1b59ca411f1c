/*
 * Checks the share panels' geometry, colours, fonts, taps and closing animation by building the
 * views and driving them with simulated taps and a clock that the test advances itself. The
 * fixture fixes the screen at 375 by 667 and opens a window, and many expected frames are worked
 * out from that size or from a card's height. Layout tests read frames straight after construction
 * or show(), while the closing tests act on a shown panel, then advance the clock by the panel's
 * animation time and expect it to have left the window. The bundle test at the end needs no
 * window.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/support/ui/UIDriver.h"
#include "web/share/PLShareSDKInterface.h"

namespace {

namespace ui = mztest::ui;
using platform::Color;
using platform::Font;
using platform::Rect;

constexpr double kWidth = 375, kHeight = 667;

// Frames built from products such as 0.26 * 667 carry rounding error, so the four numbers are
// compared within 1e-9 rather than with ==.
void expectNear(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Returns the first label whose text matches exactly. A miss records a non-fatal failure and
// returns null, so callers must assert the result before dereferencing it. It cannot be used to
// show that a text is absent, because the miss itself fails the test.
std::shared_ptr<platform::Label> labelWithText(const std::shared_ptr<platform::View>& root, const std::string& text) {
  for (const auto& label : platform::findViews<platform::Label>(root)) {
    if (label->text() == text) return label;
  }
  ADD_FAILURE() << "no label \"" << text << "\"";
  return nullptr;
}

class SharePanels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size is set before any panel is built, since the expected frames are computed from these
    // same two constants.
    platform::Screen::main().setSize({kWidth, kHeight});
    window = ui::showInWindow(std::make_shared<platform::ViewController>());
  }
  // Compares the direct superview, so it turns false as soon as the panel is taken out of the
  // window, even though the test still holds the panel.
  bool onScreen(const std::shared_ptr<platform::View>& view) const { return view->superview() == window; }
  std::shared_ptr<platform::Window> window;
};

TEST_F(SharePanels, EachPanelLaysOutItsCardButtonsAndHeader) {
  struct Action {
    long tag;  // 0: the cancel button
    const char* title;
    Rect frame;
    Color colour;
  };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<SharePanelView>()> make;
    Rect card;
    double header;
    std::vector<Action> actions;
  };
  const Color primary = Color::rgb255(209, 54, 0), secondary = Color::rgb255(85, 85, 85);
  // 0.18 * 265 is 47.7, the height of the header and of each button in the one-picture card. The
  // buttons start at 121.9, 169.6 and 217.3, so they stack without gaps and end at 265, the card's
  // bottom edge.
  const double unit = 0.18 * 265;
  // Each case holds a factory instead of a panel, so a panel is built only when its turn in the
  // loop comes.
  const std::vector<Case> cases = {
      {"choice",
       [] { return std::make_shared<ShareMainView>(); },
       {37.5, 133.4, 270, 360},
       54,
       {{0, "取消", {0, 306, 270, 54}, secondary}}},
      {"several pictures",
       [] { return std::make_shared<ShareMultiplyPicView>(2, 2); },
       {37.5, 0.26 * kHeight, 270, 330},
       50,
       {{1, "启动微信，去朋友圈发布", {0, 180, 270, 50}, primary},
        {2, "选择其他方式", {0, 230, 270, 50}, secondary},
        {0, "取消", {0, 280, 270, 50}, secondary}}},
      {"one picture",
       [] { return std::make_shared<ShareOnePicView>(); },
       {37.5, 0.26 * kHeight, 270, 265},
       unit,
       {{1, "启动微信，去朋友圈发布", {0, 0.46 * 265, 270, unit}, primary},
        {2, "选择其他方式", {0, 0.64 * 265, 270, unit}, secondary},
        {0, "取消", {0, 265 - unit, 270, unit}, secondary}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = c.make();
    panel->show();
    EXPECT_EQ(panel->frame(), Rect(0, 0, kWidth, kHeight));
    EXPECT_EQ(panel->backgroundColor(), Color::black().withAlpha(0.4));
    // The clock has not been advanced since show(), so the card must report its full-size frame at
    // once, not a frame from the middle of the animation.
    expectNear(panel->backGroundView->frame(), c.card);
    EXPECT_EQ(panel->backGroundView->layer().cornerRadius(), 4);

    auto heading = labelWithText(panel->backGroundView, panel->title());
    // A failed ASSERT returns from the whole test, so the remaining cases are then not run.
    ASSERT_TRUE(heading);
    // The heading sits between a 50-point margin and the 50-point help button: 50 + 170 + 50 makes
    // up the card's width of 270.
    expectNear(heading->frame(), {50, 0, 170, c.header});
    EXPECT_EQ(heading->font(), Font::boldSystem(16));
    EXPECT_EQ(heading->textAlignment(), platform::TextAlignment::Center);
    auto help = panel->buttonWithTag(SharePanelView::kHelpTag);
    expectNear(help->frame(), {220, 0, 50, c.header});
    EXPECT_EQ(help->currentTitleColor(), Color::rgb255(0, 119, 221));
    EXPECT_EQ(help->titleLabel()->font(), Font::system(14));
    EXPECT_EQ(help->contentHorizontalAlignment(), platform::HorizontalAlignment::Right);

    for (const auto& a : c.actions) {
      SCOPED_TRACE(a.title);
      // Tag 0 is only this table's marker for the cancel button, which is fetched through its own
      // accessor instead of by tag.
      auto button = a.tag ? panel->buttonWithTag(a.tag) : panel->cancelButton();
      ASSERT_TRUE(button);
      EXPECT_EQ(button->currentTitle(), a.title);
      expectNear(button->frame(), a.frame);
      EXPECT_EQ(button->currentTitleColor(), a.colour);
      EXPECT_EQ(button->titleLabel()->font(), Font::system(16));
    }
    // All cases share the fixture's window, so the panel is removed before the next one is shown.
    panel->removeFromSuperview();
  }
}

TEST_F(SharePanels, ChoiceRowsShowPictureTitleBadgeAndHint) {
  struct Case {
    long tag;
    const char* title;
    const char* hint;
    bool badge;
  };
  // A row is 0.7 * 360 / 3 = 84 points high and 0.8 * 375 = 300 points wide.
  const double row = 0.7 * 360 / 3, width = 0.8 * kWidth;
  // This panel is never shown, so its rows must be laid out by construction alone.
  auto panel = std::make_shared<ShareMainView>();
  for (const auto& c : {Case{1, "多图分享", "保存商品图，手动发送朋友圈", true},
                        Case{2, "单图分享", "复制商品链接，跳转微信转发", false},
                        Case{3, "卡片链接分享", "一键转发，方便但不够吸引人", false}}) {
    SCOPED_TRACE(c.title);
    auto button = panel->buttonWithTag(c.tag);
    ASSERT_TRUE(button);
    // Tags start at 1, hence the minus one: the rows begin at 54, 138 and 222, and the third ends
    // at 306, where the cancel button of this card begins.
    expectNear(button->frame(), {0, 54 + row * static_cast<double>(c.tag - 1), width, row});

    auto picture = ui::findFirst<platform::ImageView>(button);
    ASSERT_TRUE(picture);
    expectNear(picture->frame(), {15, 0.15 * row, 60, 60});
    EXPECT_EQ(picture->backgroundColor(), Color::whiteColor());
    EXPECT_EQ(picture->layer().cornerRadius(), 2);
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->scale(), 3);  // a @3x picture of the share view's bundle
    // 180 pixels at scale 3 are 60 points, which fills the picture's 60-point frame exactly.
    EXPECT_EQ(picture->image()->pixelWidth(), 180);

    auto title = labelWithText(button, c.title);
    ASSERT_TRUE(title);
    expectNear(title->frame(), {90, 0.22 * row, 0.7 * width, 0.3 * row});
    EXPECT_EQ(title->font(), Font::system(16));
    auto hint = labelWithText(button, c.hint);
    ASSERT_TRUE(hint);
    expectNear(hint->frame(), {90, 0.5 * row, 0.7 * width, 0.3 * row});
    EXPECT_EQ(hint->font(), Font::system(12));
    EXPECT_EQ(hint->textColor(), Color::rgb255(170, 170, 170));

    const auto texts = ui::visibleTexts(button);
    // Counting covers the rows without a badge too, where labelWithText would report a failure for
    // the missing text.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "推荐"), c.badge ? 1 : 0);
    if (c.badge) {
      auto badge = labelWithText(button, "推荐");
      ASSERT_TRUE(badge);
      // 10 points after the four characters of the title at 16 points.
      expectNear(badge->frame(), {90 + 64 + 10, 0.22 * row, 22, 0.3 * row});
      EXPECT_EQ(badge->font(), Font::system(11));
      EXPECT_EQ(badge->textColor(), Color::rgb255(209, 54, 0));
    }
  }
}

TEST_F(SharePanels, TheBoxHoldsTickedLinesAndTheHint) {
  auto several = std::make_shared<ShareMultiplyPicView>(3, 3);
  auto lines = platform::findViews<platform::Button>(several->backGroundView);
  auto box = several->backGroundView->subviews();
  // The grey box is recognised by its background colour among the card's direct subviews, so a
  // change of that colour breaks the search as well as the look.
  auto grey = std::find_if(box.begin(), box.end(), [](const auto& v) {
    return v->backgroundColor() == Color::rgb255(242, 242, 242);
  });
  ASSERT_NE(grey, box.end());
  // The box is three lines of 35 points high, 105 in all, and 15 + 240 leaves 15 points free on
  // the right of the 270-point card.
  EXPECT_EQ((*grey)->frame(), Rect(15, 63, 240, 105));
  EXPECT_EQ((*grey)->layer().cornerRadius(), 2);
  EXPECT_EQ(several->lines(), (std::vector<std::string>{"3张商品图片已保存到手机相册", "商品名字和链接已复制成功",
                                                        "打开朋友圈，从手机相册选图发布"}));
  const auto ticked = platform::findViews<platform::Button>(*grey);
  // lines() returns three texts but only two are buttons: the ticked lines are buttons, and the
  // last line is a plain label at 2 * 35 = 70.
  ASSERT_EQ(ticked.size(), 2u);
  for (std::size_t i = 0; i < ticked.size(); ++i) {
    expectNear(ticked[i]->frame(), {0, 35.0 * static_cast<double>(i), 240, 35});
    ASSERT_TRUE(ticked[i]->currentImage());
    EXPECT_EQ(ticked[i]->imageEdgeInsets(), (platform::EdgeInsets{0, 0, 0, 10}));
    EXPECT_EQ(ticked[i]->titleLabel()->font(), Font::system(14));
    // These buttons serve to show a tick beside a text, so they must not take touches.
    EXPECT_FALSE(ticked[i]->isUserInteractionEnabled());
  }
  auto hint = labelWithText(*grey, "打开朋友圈，从手机相册选图发布");
  ASSERT_TRUE(hint);
  expectNear(hint->frame(), {0, 70, 240, 35});
  EXPECT_EQ(hint->textColor(), Color::rgb255(53, 196, 43));
  EXPECT_EQ(hint->font(), Font::system(13));

  // Nothing saved: the line carries no tick.
  auto none = std::make_shared<ShareMultiplyPicView>(0, 2);
  // With 0 as the first argument one button is left in the box instead of two, because a line
  // without a tick is not built as a button.
  EXPECT_EQ(platform::findViews<platform::Button>(*std::find_if(
                none->backGroundView->subviews().begin(), none->backGroundView->subviews().end(),
                [](const auto& v) { return v->backgroundColor() == Color::rgb255(242, 242, 242); }))
                .size(),
            1u);

  auto one = std::make_shared<ShareOnePicView>();
  ASSERT_EQ(one->lines(), std::vector<std::string>{"商品名字和链接已复制"});
  auto line = platform::findViews<platform::Button>(one->backGroundView);
  // The search covers the whole card, including its action buttons, so the line is picked out by
  // its title.
  const auto found = std::find_if(line.begin(), line.end(), [](const auto& b) { return b->currentTitle() == "商品名字和链接已复制"; });
  ASSERT_NE(found, line.end());
  ASSERT_TRUE((*found)->currentImage());  // the application's tick
  const double unit = 0.18 * 265;
  // The button's superview is the box, which starts 13 points below the header, at 47.7 + 13 =
  // 60.7, and is one line high.
  expectNear((*found)->superview()->frame(), {15, unit + 13, 240, unit});
}

// The card grows from a tenth of its size about the screen's centre and shrinks back before the
// panel leaves; a panel on its way out takes no second choice.
TEST_F(SharePanels, TheCardGrowsInAndShrinksOutOnTheClock) {
  auto panel = std::make_shared<ShareOnePicView>();
  int runs = 0;
  // Counts the choices that get through, so that a second one during closing would show up as 2.
  panel->block = [&](platform::Button&) { ++runs; };
  panel->show();
  ASSERT_TRUE(onScreen(panel));
  EXPECT_EQ(panel->backGroundView->frame(), panel->cardFrame());

  ASSERT_TRUE(ui::tap(*panel->buttonWithTag(2)));
  // A tenth of the 270 by 265 card is 27 by 26.5. Subtracting half of that from the centre (187.5,
  // 333.5) puts the origin at (174, 320.25).
  const Rect small(kWidth / 2 - 13.5, kHeight / 2 - 13.25, 27, 26.5);
  expectNear(panel->backGroundView->frame(), small);
  // The shrinking card has drawn its buttons in: no finger meets another.
  EXPECT_NONFATAL_FAILURE(ui::tap(*panel->buttonWithTag(1)), "lies outside the ShareOnePicView that holds it");
  // The two steps bracket the end of the animation: 0.01 seconds before it the panel is still in
  // the window, and at the full duration it is gone.
  ui::advance(SharePanelView::kAnimationSeconds - 0.01);
  EXPECT_TRUE(onScreen(panel));
  ui::advance(0.01);
  EXPECT_FALSE(onScreen(panel));
  EXPECT_EQ(runs, 1);
}

TEST_F(SharePanels, ATapOutsideTheButtonsClosesAndHelpClosesFirst) {
  struct Case {
    const char* name;
    std::function<void(SharePanelView&)> act;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"the dimmed screen", [](SharePanelView& p) { ASSERT_TRUE(ui::tapView(p)); }, {}},
      {"the card", [](SharePanelView& p) { ASSERT_TRUE(ui::tapView(*p.backGroundView)); }, {}},
      {"help", [](SharePanelView& p) { ASSERT_TRUE(ui::tap(*p.buttonWithTag(SharePanelView::kHelpTag))); },
       {"closing", "help"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = std::make_shared<ShareMainView>();
    std::vector<std::string> events;
    // The handler notes the panel's state before its own name, so the expected pair "closing",
    // "help" proves that closing had begun when help was called. The panel is captured by
    // reference, so the stored callback does not keep its own panel alive.
    panel->onHelp = [&] { events.push_back(panel->isClosing() ? "closing" : "open"); events.push_back("help"); };
    // An entry here would mean that a tap had been taken as a choice, and none of the three cases
    // expects one.
    panel->block = [&](platform::Button&) { events.push_back("block"); };
    panel->show();
    c.act(*panel);
    EXPECT_TRUE(panel->isClosing());
    ui::advance(SharePanelView::kAnimationSeconds);
    EXPECT_FALSE(onScreen(panel));
    EXPECT_EQ(events, c.events);
  }
}

TEST(ShareViewBundle, PicturesAreReadAtTheScaleTheirNameGives) {
  struct Case {
    const char* name;
    const char* type;
    double scale;  // 0: none
  };
  // The "@3x" suffix gives scale 3 and a name without a suffix gives 1. A wrong type, or a path to
  // a picture that does not exist, must give null.
  for (const auto& c : {Case{"sharecard@3x", "png", 3}, Case{"chat_choose_on", "png", 1},
                        Case{"sharecard@3x", "jpg", 0}, Case{"../ShareView.bundle/none", "png", 0}}) {
    SCOPED_TRACE(std::string(c.name) + "." + c.type);
    const auto image = ShareMainButton::getImageFromBundleByImageName(c.name, c.type);
    ASSERT_EQ(image != nullptr, c.scale != 0);
    if (image) {
      EXPECT_EQ(image->scale(), c.scale);
    }
  }
}

}  // namespace
