/*
 * These tests exercise the pop-up menu of the goods lists at two levels. The placement tests call
 * the pure geometry function with plain rectangles, while the fixture tests show a real menu in a
 * window and inspect its overlay, buttons, pixels and closing. The menu is reached through one
 * shared object, so the fixture tests go through static calls and then look up the current menu
 * view. Animation time moves on only through explicit advance calls, so each test decides whether
 * it looks at a menu that is growing, open or fading.
 */
#include <gtest/gtest.h>

#include "goods/lists/screens/OmbrMenuAddition.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::Rect;
namespace ui = mztest::ui;
using Menu = OmbrMenuViewAddition;

// Each action copies its title but holds a reference to the vector passed in, so that vector must
// outlive the menu; the fixture's own member does. Titles repeat from the fifth item on, since the
// index is taken modulo 4.
std::vector<OmbrMenuItem> items(std::vector<std::string>& ran, int count = 4) {
  std::vector<OmbrMenuItem> out;
  const char* titles[] = {"编辑", "下架", "删除", "推广"};
  for (int i = 0; i < count; ++i) {
    std::string title = titles[i % 4];
    out.push_back({nullptr, title, [&ran, title] { ran.push_back(title); }});
  }
  return out;
}

class GoodsMenu : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    screen = std::make_shared<platform::ViewController>();
    window = ui::showInWindow(screen);
    host = screen->view();
  }
  // Searches the view tree under the host afresh on every call, so an overlay that has been
  // removed from it no longer counts.
  std::vector<std::shared_ptr<OmbrMenuOverlayAddition>> overlays() const {
    return platform::findViews<OmbrMenuOverlayAddition>(host);
  }

  std::shared_ptr<platform::ViewController> screen;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::View> host;
  std::vector<std::string> ran;
};

// The menu is centred on the anchor and then held 5 points inside the host. For y 200 the centre
// is 222, so the top is 222 - 27.5 = 194.5. For y 470 that sum gives 464.5, beyond the limit of
// 500 - 55 - 5 = 440.
TEST(OmbrMenuPlacement, ClampsToTheHostAndPointsAtTheAnchor) {
  // Four items: 4 x 55 + 6 wide, 55 high, in a 500-point host, the anchor 44 x 44 at x 276.
  struct Case {
    double anchorY;
    double top;
  };
  for (const auto& c : std::vector<Case>{{200, 194.5}, {0, 5}, {-30, 5}, {470, 440}, {456, 440}}) {
    SCOPED_TRACE(c.anchorY);
    const Rect anchor(276, c.anchorY, 44, 44);
    const auto placed = Menu::placement({220, 55}, anchor, 500);
    EXPECT_EQ(placed.frame, Rect(50, c.top, 226, 55));
    // The arrow position is measured from the menu's top, so it has to take up whatever the
    // clamping shifted. For y -30 the centre is -8 and the top 5, which makes the position -13,
    // outside the menu's own height.
    EXPECT_DOUBLE_EQ(placed.frame.origin.y + placed.arrowPosition, anchor.midY());
  }
}

// Unclamped, the top is 72 - 27.5 = 44.5. A shown bottom of 91 allows at most 91 - 55 - 5 = 31,
// and a shown top of 40 demands at least 45. A strip of 50 cannot hold a menu 55 high, so the
// limits fall back to the whole row, where 44.5 fits.
TEST(OmbrMenuPlacement, StaysInThePartOfItsRowTheListShows) {
  // A row 110 high, the anchor's centre at 72: the menu's top goes 5 points inside what shows.
  struct Case {
    const char* name;
    double shownTop, shownBottom;
    double top;
  };
  for (const auto& c : std::vector<Case>{{"whole row", 0, 110, 44.5},
                                         {"bottom under a bar", 0, 91, 31},
                                         {"top scrolled away", 40, 110, 45},
                                         {"too little shows: the whole row", 0, 50, 44.5}}) {
    SCOPED_TRACE(c.name);
    const Rect anchor(276, 50, 44, 44);
    const auto placed = Menu::placement({220, 55}, anchor, 110, c.shownTop, c.shownBottom);
    EXPECT_EQ(placed.frame, Rect(50, c.top, 226, 55));
    EXPECT_DOUBLE_EQ(placed.frame.origin.y + placed.arrowPosition, anchor.midY());
  }
}

TEST_F(GoodsMenu, ShowsGrowsFromTheArrowAndRunsItems) {
  const Rect anchor(266, 100, 44, 44);
  OmbrMenuAddition::showMenuInView(host, anchor, items(ran));
  auto menu = OmbrMenuAddition::sharedMenu().menuView();
  // The fatal checks come first because the lines below dereference the menu and index the first
  // overlay.
  ASSERT_TRUE(menu);
  ASSERT_EQ(overlays().size(), 1u);
  EXPECT_EQ(overlays()[0]->frame(), host->bounds());
  EXPECT_EQ(menu->arrowDirection(), Menu::kArrowRight);
  // The right edge touches the anchor: 266 - 226 = 40. The anchor's centre is 100 + 22 = 122, so
  // the top is 122 - 27.5 = 94.5 and the arrow point lies at (266, 122).
  EXPECT_EQ(menu->frame(), Rect(40, 94.5, 226, 55));
  EXPECT_EQ(menu->arrowPoint(), (platform::Point{266, 122}));
  EXPECT_TRUE(menu->contentView()->isHidden());  // until the growth ends
  ui::advance(Menu::kAnimation);
  EXPECT_FALSE(menu->contentView()->isHidden());

  auto buttons = platform::findViews<platform::Button>(menu->contentView());
  ASSERT_EQ(buttons.size(), 4u);
  // Buttons stand side by side, 55 wide each, so the third begins at 2 x 55 = 110 in the content
  // view.
  EXPECT_EQ(buttons[2]->frame(), Rect(110, 0, 55, 55));
  EXPECT_TRUE(ui::tap(*buttons[2]));
  EXPECT_EQ(ran, std::vector<std::string>{"删除"});
  EXPECT_EQ(overlays().size(), 1u);  // an item's action closes the menu itself

  OmbrMenuAddition::dismissMenu();
  EXPECT_TRUE(overlays().empty());
  // The menu observes notifications only while it is up; the test below sees the same flag true
  // for an open menu.
  EXPECT_FALSE(OmbrMenuAddition::sharedMenu().observing());
}

TEST_F(GoodsMenu, OneMenuAtATime) {
  OmbrMenuAddition::showMenuInView(host, Rect(266, 100, 44, 44), items(ran));
  // Keeping this pointer lets the test look at the first menu after it has left the view tree.
  auto first = OmbrMenuAddition::sharedMenu().menuView();
  OmbrMenuAddition::showMenuInView(host, Rect(266, 300, 44, 44), items(ran, 2));
  EXPECT_EQ(first->superview(), nullptr);  // replaced at once, no animation
  ASSERT_EQ(overlays().size(), 1u);
  // Two items give 2 x 55 + 6 = 116, which proves that the shared object now holds the second
  // menu.
  EXPECT_EQ(OmbrMenuAddition::sharedMenu().menuView()->frame().width(), 116);
}

TEST_F(GoodsMenu, TapOutsideOrTurningTheScreenCloses) {
  OmbrMenuAddition::showMenuInView(host, Rect(266, 100, 44, 44), items(ran));
  ui::advance(Menu::kAnimation);
  // The tap lands on the overlay itself, outside the buttons, so it closes the menu without
  // running an item. The overlay leaves the tree only after a further full animation.
  ASSERT_TRUE(ui::tapView(*overlays()[0]));
  EXPECT_EQ(overlays().size(), 1u);  // fading
  ui::advance(Menu::kAnimation);
  EXPECT_TRUE(overlays().empty());
  EXPECT_TRUE(ran.empty());

  auto outlet = std::make_shared<platform::ImageView>();
  OmbrMenuAddition::showMenuInView(host, Rect(266, 100, 44, 44), items(ran), outlet);
  EXPECT_TRUE(OmbrMenuAddition::sharedMenu().observing());
  // No time is advanced after the post: turning the screen has to remove the overlay at once,
  // unlike a tap, which fades it.
  platform::NotificationCenter::defaultCenter().post(OmbrMenuAddition::kOrientationWillChange);
  EXPECT_TRUE(overlays().empty());
  ASSERT_TRUE(outlet->image());
  EXPECT_EQ(outlet->image()->name(), Menu::kOutletPicture);
}

// With one item the menu is 55 + 6 = 61 wide, exactly the size of the image. Columns 0 to 54 hold
// the body and the last 6 the arrow, so column 56 samples the arrow alone.
TEST_F(GoodsMenu, DrawsAGradientBodyAndAnArrow) {
  OmbrMenuAddition::setTintColor(platform::Color::rgb(1, 0, 0));
  OmbrMenuAddition::showMenuInView(host, Rect(266, 100, 44, 44), items(ran, 1));
  auto menu = OmbrMenuAddition::sharedMenu().menuView();
  ui::advance(Menu::kAnimation);
  platform::Image image(61, 55);
  platform::Canvas canvas(image);
  menu->renderInto(canvas);  // the body is a panel of its own under the buttons
  // Both samples lie in the middle row, near opposite ends of the body. The right one must be
  // opaque as well as low in red, otherwise an unpainted pixel would pass for the dark end of the
  // gradient.
  const auto left = image.pixel(2, 27), right = image.pixel(52, 27);
  EXPECT_GT(left.red, 0.6);
  EXPECT_LT(right.red, 0.1);
  EXPECT_GT(right.alpha, 0.6);
  // The arrow: its tip row 9 below the anchor centre, beside the body.
  const int tipRow = static_cast<int>(menu->arrowPosition() + Menu::kArrowTipDrop);
  EXPECT_GT(image.pixel(56, tipRow).alpha, 0.6);
  // Eight rows higher the same column must be empty, which shows that the arrow is a narrow shape
  // and not a strip along the whole side.
  EXPECT_EQ(image.pixel(56, tipRow - 8).alpha, 0);
  EXPECT_EQ(image.pixel(0, 0).alpha, 0);  // rounded corner
}

// A row the list shows only in part (its bottom under a bar below the list) keeps its menu in the
// part that shows, so the titles are not under the bar; scrolled into view, the row places it as usual.
TEST_F(GoodsMenu, ARowPartlyOutOfItsListKeepsTheMenuInSight) {
  struct Case {
    double offset;
    double top;
  };
  // The row spans 120 to 230 in a list 200 high. At offset 0 only its first 80 points show, so the
  // top is limited to 80 - 55 - 5 = 20. At offset 30 it spans 90 to 200 and shows whole, so the
  // centred 44.5 stands.
  for (const auto& c : std::vector<Case>{{0, 20}, {30, 44.5}}) {
    SCOPED_TRACE(c.offset);
    auto list = std::make_shared<platform::ScrollView>(Rect(0, 0, 320, 200));
    list->setContentSize({320, 400});
    host->addSubview(list);
    auto row = std::make_shared<platform::View>(Rect(0, 120, 320, 110));
    list->addSubview(row);
    list->setContentOffset({0, c.offset});
    OmbrMenuAddition::showMenuInView(row, Rect(266, 50, 44, 44), items(ran));
    ui::advance(Menu::kAnimation);
    EXPECT_EQ(OmbrMenuAddition::sharedMenu().menuView()->frame(), Rect(40, c.top, 226, 55));
    // The menu is dismissed and the list taken out of the host before the next case, which builds
    // its own list and row there.
    OmbrMenuAddition::dismissMenu();
    list->removeFromSuperview();
  }
}

}  // namespace
