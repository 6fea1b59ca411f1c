#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

// Records the moments a view is moved in and out of trees.
class Probe : public View {
 public:
  using View::View;
  std::vector<std::string> log;

 protected:
  void willMoveToSuperview(View* s) override { log.push_back(s ? "willMoveTo" : "willMoveToNothing"); }
  void didMoveToSuperview() override { log.push_back("didMove"); }
  void willMoveToWindow(Window* w) override { log.push_back(w ? "willEnterWindow" : "willLeaveWindow"); }
};

std::vector<long> tags(const View& v) {
  std::vector<long> out;
  for (const auto& s : v.subviews()) out.push_back(s->tag());
  return out;
}

std::shared_ptr<View> tagged(long tag, Rect frame = Rect(0, 0, 10, 10)) {
  auto v = std::make_shared<View>(frame);
  v->setTag(tag);
  return v;
}

}  // namespace

TEST(ViewTest, SubviewOrderFollowsAddInsertFrontAndBack) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto a = tagged(1), b = tagged(2), c = tagged(3);
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 0);
  EXPECT_EQ(tags(*root), (std::vector<long>{3, 1, 2}));
  root->bringSubviewToFront(*c);
  EXPECT_EQ(tags(*root), (std::vector<long>{1, 2, 3}));
  root->sendSubviewToBack(*b);
  EXPECT_EQ(tags(*root), (std::vector<long>{2, 1, 3}));
  root->insertSubviewAbove(b, *c);
  EXPECT_EQ(tags(*root), (std::vector<long>{1, 3, 2}));
  root->insertSubviewBelow(b, *a);
  EXPECT_EQ(tags(*root), (std::vector<long>{2, 1, 3}));
  a->removeFromSuperview();
  EXPECT_EQ(tags(*root), (std::vector<long>{2, 3}));
  EXPECT_EQ(a->superview(), nullptr);

  // Moving a view to another parent takes it out of the first; a view never holds an ancestor.
  auto other = tagged(9);
  other->addSubview(b);
  EXPECT_EQ(tags(*root), (std::vector<long>{3}));
  other->addSubview(root);
  b->addSubview(other);
  EXPECT_TRUE(b->subviews().empty());
}

TEST(ViewTest, TagLookupSearchesDepthFirstAndIncludesTheView) {
  auto root = tagged(1);
  auto child = tagged(2);
  auto grandchild = tagged(3);
  auto sibling = tagged(3);
  root->addSubview(child);
  child->addSubview(grandchild);
  root->addSubview(sibling);
  EXPECT_EQ(root->viewWithTag(1), root);
  EXPECT_EQ(root->viewWithTag(3), grandchild);
  EXPECT_EQ(root->viewWithTag(4), nullptr);
  EXPECT_TRUE(grandchild->isDescendantOf(*root));
  EXPECT_FALSE(root->isDescendantOf(*grandchild));
}

TEST(ViewTest, WindowMovesAreReportedToTheWholeSubtree) {
  auto window = std::make_shared<Window>();
  auto holder = std::make_shared<View>();
  auto probe = std::make_shared<Probe>();
  holder->addSubview(probe);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"willMoveTo", "didMove"}));
  probe->log.clear();
  window->addSubview(holder);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"willEnterWindow"}));
  EXPECT_EQ(probe->window(), window);
  probe->log.clear();
  // Moved within its window it stays there, unreported; into another window, it is reported.
  auto inWindow = std::make_shared<View>();
  window->addSubview(inWindow);
  inWindow->addSubview(probe);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"willMoveTo", "didMove"}));
  probe->log.clear();
  auto other = std::make_shared<Window>();
  other->addSubview(probe);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"willMoveTo", "willEnterWindow", "didMove"}));
  EXPECT_EQ(probe->window(), other);
  holder->addSubview(probe);
  probe->log.clear();
  holder->removeFromSuperview();
  EXPECT_EQ(probe->log, (std::vector<std::string>{"willLeaveWindow"}));
  EXPECT_EQ(probe->window(), nullptr);
}

namespace {

// A view that builds its parts in its constructor, before a shared pointer owns it; one part has
// a part of its own made the same way.
class Built : public View {
 public:
  Built() : View(Rect(0, 0, 100, 40)), inner(std::make_shared<Inner>()) { addSubview(inner); }
  class Inner : public View {
   public:
    Inner() : View(Rect(10, 5, 80, 30)), button(std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 80, 30))) {
      addSubview(button);
    }
    std::shared_ptr<Button> button;
  };
  std::shared_ptr<Inner> inner;
};

}  // namespace

// Parts added while a view is being made lie in it once it is placed, and a finger meets them.
TEST(ViewTest, PartsAddedWhileAViewIsMadeJoinItOncePlaced) {
  auto screen = std::make_shared<ViewController>();
  mztest::ui::showInWindow(screen);
  auto built = std::make_shared<Built>();
  screen->view()->addSubview(built);
  EXPECT_EQ(built->inner->superview(), built);
  EXPECT_EQ(built->inner->button->superview(), built->inner);
  EXPECT_EQ(built->inner->button->window(), mztest::ui::keyWindow());
  int taps = 0;
  built->inner->button->addAction(kTouchUpInside, [&](Control&) { ++taps; });
  EXPECT_TRUE(mztest::ui::tap(*built->inner->button));
  EXPECT_EQ(taps, 1);
  // Taken out, a part leaves its view alone.
  built->inner->button->removeFromSuperview();
  EXPECT_TRUE(built->inner->subviews().empty());
}

TEST(ViewTest, RectsConvertThroughFramesAndScrollOffsets) {
  auto window = std::make_shared<Window>();
  auto scroll = std::make_shared<ScrollView>(Rect(0, 64, 320, 400));
  auto row = std::make_shared<View>(Rect(10, 300, 100, 44));
  window->addSubview(scroll);
  scroll->addSubview(row);
  scroll->setContentOffset({0, 100});
  EXPECT_EQ(row->convertRectToWindow(Rect(0, 0, 100, 44)), Rect(10, 264, 100, 44));
  EXPECT_EQ(row->convertRect(Rect(0, 0, 1, 1), scroll.get()), Rect(10, 300, 1, 1));
  EXPECT_EQ(scroll->convertPoint({0, 0}, nullptr), (Point{0, -36}));
  // Without a window the root's coordinates stand in.
  auto loose = std::make_shared<View>(Rect(5, 5, 50, 50));
  auto inner = std::make_shared<View>(Rect(7, 8, 10, 10));
  loose->addSubview(inner);
  EXPECT_EQ(inner->convertRectToWindow(Rect(0, 0, 1, 1)), Rect(7, 8, 1, 1));
}

namespace {

// A view that lets touches through where it shows nothing: its left half only is in it.
class LeftHalf : public View {
 public:
  using View::View;
  bool pointInside(Point p) const override { return View::pointInside(p) && p.x < bounds().midX(); }
};

}  // namespace

// The phone's rules: a finger meets the deepest view under it, later ones first; a view hidden,
// below 0.01 alpha or with touches off meets nothing, nor does anything inside it; a point outside
// a view meets nothing inside it, even a subview laid there; a view says by its own pointInside
// where it lets touches through.
TEST(ViewTest, HitTestFollowsThePhonesRules) {
  struct Case {
    const char* name;
    std::function<void(View& root, View& back, View& front)> change;
    Point at;
    long met;  // the tag met: 1 front, 2 back, 3 a child of the front view, 0 the root, -1 nothing
  };
  const std::vector<Case> cases = {
      {"the later of two", [](View&, View&, View&) {}, {10, 10}, 1},
      {"a clear view over another takes it", [](View&, View&, View& f) { f.setBackgroundColor(Color::clear()); }, {10, 10}, 1},
      {"hidden", [](View&, View&, View& f) { f.setHidden(true); }, {10, 10}, 2},
      {"alpha just below 0.01", [](View&, View&, View& f) { f.setAlpha(0.009); }, {10, 10}, 2},
      {"alpha of 0.01 still takes it", [](View&, View&, View& f) { f.setAlpha(0.01); }, {10, 10}, 1},
      {"touches off", [](View&, View&, View& f) { f.setUserInteractionEnabled(false); }, {10, 10}, 2},
      {"both gone, the root", [](View&, View& b, View& f) { f.setHidden(true); b.setUserInteractionEnabled(false); }, {10, 10}, 0},
      {"a label takes none", [](View&, View&, View& f) { f.addSubview(std::make_shared<Label>(Rect(0, 0, 50, 50))); }, {10, 10}, 1},
      {"a child laid outside its view's bounds",
       [](View&, View&, View& f) { f.addSubview(tagged(3, Rect(60, 0, 20, 20))); }, {70, 10}, 0},
      {"a child inside its view",
       [](View&, View&, View& f) { f.addSubview(tagged(3, Rect(20, 20, 20, 20))); }, {30, 30}, 3},
      {"outside the root", [](View&, View&, View&) {}, {200, 10}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto back = tagged(2, Rect(0, 0, 50, 50));
    auto front = tagged(1, Rect(0, 0, 50, 50));
    root->addSubview(back);
    root->addSubview(front);
    c.change(*root, *back, *front);
    const auto hit = root->hitTest(c.at);
    if (c.met < 0) {
      EXPECT_EQ(hit, nullptr);
      continue;
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit == root ? 0 : hit->tag(), c.met);
  }
  // A view that lets touches through by its own pointInside: where it says no, the one under it.
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto back = tagged(2, Rect(0, 0, 100, 100));
  auto half = std::make_shared<LeftHalf>(Rect(0, 0, 100, 100));
  root->addSubview(back);
  root->addSubview(half);
  EXPECT_EQ(root->hitTest({20, 50}), half);
  EXPECT_EQ(root->hitTest({80, 50}), back);
}

TEST(ViewTest, RenderingDrawsBackgroundCornersBorderClipAndSublayers) {
  auto box = std::make_shared<View>(Rect(0, 0, 20, 20));
  box->setBackgroundColor(Color::whiteColor());
  box->layer().setCornerRadius(10);
  box->layer().setBorderWidth(1);
  box->layer().setBorderColor(Color::redColor());
  box->setClipsToBounds(true);
  auto overflow = std::make_shared<View>(Rect(15, 15, 20, 20));
  overflow->setBackgroundColor(Color::black());
  box->addSubview(overflow);
  auto line = std::make_shared<Layer>(Rect(0, 10, 20, 1));
  line->setBackgroundColor(Color::rgb255(0, 0, 255));
  box->layer().addSublayer(line);

  auto img = box->renderImage(1);
  ASSERT_EQ(img->pixelWidth(), 20);
  EXPECT_EQ(img->pixel(0, 0).alpha8(), 0);             // rounded away
  EXPECT_EQ(img->pixel(10, 0), Color::redColor());     // border
  EXPECT_EQ(img->pixel(10, 5), Color::whiteColor());   // background
  EXPECT_EQ(img->pixel(5, 10), Color::rgb255(0, 0, 255));
  EXPECT_EQ(img->pixel(15, 15), Color::black());       // subview inside the circle
  EXPECT_EQ(img->pixel(19, 19).alpha8(), 0);            // clipped by the corner

  box->setHidden(true);
  EXPECT_TRUE(box->renderImage(1)->isFullyTransparent());
  // The screen's scale is the default.
  box->setHidden(false);
  EXPECT_EQ(box->renderImage()->pixelWidth(), 40);
}

// A half-transparent view is laid over what lies under it as one layer: where its children
// overlap, the one in front hides the one behind it, and the whole shows through at the view's
// alpha. A view without children draws at its alpha as before.
TEST(ViewTest, AHalfTransparentViewIsDrawnWholeThenLaidOverWhatLiesUnderIt) {
  auto screen = std::make_shared<View>(Rect(0, 0, 30, 10));
  screen->setBackgroundColor(Color::whiteColor());
  auto faded = std::make_shared<View>(Rect(0, 0, 30, 10));
  faded->setAlpha(0.5);
  auto red = std::make_shared<View>(Rect(0, 0, 20, 10));
  red->setBackgroundColor(Color::rgb255(255, 0, 0));
  auto blue = std::make_shared<View>(Rect(10, 0, 10, 10));
  blue->setBackgroundColor(Color::rgb255(0, 0, 255));
  faded->addSubview(red);
  faded->addSubview(blue);
  screen->addSubview(faded);
  auto plain = std::make_shared<View>(Rect(20, 0, 10, 10));
  plain->setBackgroundColor(Color::rgb255(0, 0, 255));
  plain->setAlpha(0.5);
  screen->addSubview(plain);

  const auto img = screen->renderImage(1);
  const auto near = [](Color a, Color b) {
    return std::abs(a.red8() - b.red8()) <= 1 && std::abs(a.green8() - b.green8()) <= 1 && std::abs(a.blue8() - b.blue8()) <= 1;
  };
  struct Case {
    const char* where;
    int x;
    Color drawn;
  };
  const std::vector<Case> cases = {
      {"red alone, half over white", 5, Color::rgb255(255, 128, 128)},
      {"blue over red: the red behind it does not show", 15, Color::rgb255(128, 128, 255)},
      {"a view without children, half over white", 25, Color::rgb255(128, 128, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const Color got = img->pixel(c.x, 5);
    EXPECT_TRUE(near(got, c.drawn)) << int(got.red8()) << "," << int(got.green8()) << "," << int(got.blue8());
    EXPECT_EQ(got.alpha8(), 255);
  }
}

TEST(ViewTest, AnimationsSetTheFinalStateAfterTheirDelayAndCompleteOnTheClock) {
  struct Case {
    double delay;
    double alphaAtOnce;
  };
  for (const auto& c : {Case{0, 0}, Case{0.2, 1}}) {
    SCOPED_TRACE(c.delay);
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    int completions = 0;
    View::animate(
        0.3, [&] { v->setAlpha(0); }, [&](bool finished) { completions += finished ? 1 : 100; }, c.delay);
    EXPECT_EQ(v->alpha(), c.alphaAtOnce) << "a delayed change waits for its delay";
    if (c.delay > 0) {
      mztest::ui::advance(c.delay - 0.01);
      EXPECT_EQ(v->alpha(), 1);
      mztest::ui::advance(0.01);
      EXPECT_EQ(v->alpha(), 0) << "the final state once the delay has passed";
    }
    mztest::ui::advance(0.29);
    EXPECT_EQ(completions, 0);
    mztest::ui::advance(0.01);
    EXPECT_EQ(completions, 1);
  }
}

// A 100 x 100 superview grows to 200 x 150 (or shrinks to 50 x 50); the subview starts at `from`.
TEST(ViewTest, SubviewsFollowTheirSuperviewsSizeByTheirMasks) {
  struct Case {
    const char* name;
    unsigned mask;
    Rect from;
    Size to;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {"fixed", 0, Rect(10, 10, 20, 20), {200, 150}, Rect(10, 10, 20, 20)},
      {"width", View::kFlexibleWidth, Rect(10, 10, 20, 20), {200, 150}, Rect(10, 10, 120, 20)},
      {"left margin", View::kFlexibleLeftMargin, Rect(10, 10, 20, 20), {200, 150}, Rect(110, 10, 20, 20)},
      {"right margin", View::kFlexibleRightMargin, Rect(10, 10, 20, 20), {200, 150}, Rect(10, 10, 20, 20)},
      // Margins of 10 and 70 share 100 points as 12.5 and 87.5.
      {"both margins", View::kFlexibleLeftMargin | View::kFlexibleRightMargin, Rect(10, 10, 20, 20), {200, 150},
       Rect(22.5, 10, 20, 20)},
      {"filling", View::kFlexibleWidth | View::kFlexibleHeight, Rect(0, 0, 100, 100), {200, 150}, Rect(0, 0, 200, 150)},
      {"bottom hairline", View::kFlexibleWidth | View::kFlexibleTopMargin, Rect(0, 99, 100, 1), {200, 150},
       Rect(0, 149, 200, 1)},
      {"empty width takes it all", View::kFlexibleWidth, Rect(0, 0, 0, 0.5), {200, 150}, Rect(0, 0, 100, 0.5)},
      {"shrinking", View::kFlexibleWidth | View::kFlexibleBottomMargin, Rect(10, 10, 80, 20), {50, 50},
       Rect(10, 10, 30, 20)},
      {"never below zero", View::kFlexibleWidth, Rect(10, 10, 5, 20), {50, 50}, Rect(10, 10, 0, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<View>(c.from);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect(5, 5, c.to.width, c.to.height));
    EXPECT_EQ(child->frame(), c.expected);
  }
}

TEST(ViewTest, ResizingReachesGrandchildrenAndFollowsBoundsChanges) {
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto child = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto grandchild = std::make_shared<View>(Rect(0, 90, 100, 10));
  child->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  grandchild->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleTopMargin);
  parent->addSubview(child);
  child->addSubview(grandchild);
  parent->setBounds(Rect(0, 0, 300, 200));
  EXPECT_EQ(child->frame(), Rect(0, 0, 300, 200));
  EXPECT_EQ(grandchild->frame(), Rect(0, 190, 300, 10));
  // Moving without a new size changes nothing inside.
  parent->setFrame(Rect(40, 40, 300, 200));
  EXPECT_EQ(grandchild->frame(), Rect(0, 190, 300, 10));
}

TEST(ViewTest, AMaskRoundsOnlyItsChosenCorners) {
  auto panel = std::make_shared<View>(Rect(0, 0, 40, 30));
  panel->setBackgroundColor(Color::whiteColor());
  auto mask = std::make_shared<Layer>(Rect(0, 0, 40, 30));
  mask->setCornerRadius(8);
  mask->setMaskedCorners(kCornerTopLeft | kCornerTopRight);
  panel->layer().setMask(mask);
  auto image = panel->renderImage(1);
  EXPECT_EQ(image->pixel(0, 0).alpha8(), 0);
  EXPECT_EQ(image->pixel(39, 0).alpha8(), 0);
  EXPECT_EQ(image->pixel(0, 29).alpha8(), 255);
  EXPECT_EQ(image->pixel(39, 29).alpha8(), 255);
}
