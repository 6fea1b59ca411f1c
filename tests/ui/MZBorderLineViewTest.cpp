/*
 * Checks the hairlines added as sublayers along a view's edges, picked by a bit mask: 1 top, 2
 * left, 4 right, 8 bottom. Every call adds new layers sized for the view as it is then.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "ui/MZBorderLineView.h"

using namespace platform;

TEST(MZBorderLineViewTest, EachSetBitAddsItsHairlineInEdgeOrder) {
  struct Case {
    std::uint64_t mask;
    std::vector<Rect> lines;
  };
  const std::vector<Case> cases{
      {0, {}},
      {1, {Rect(0, 0, 100, 0.5)}},
      {9, {Rect(0, 0, 100, 0.5), Rect(0, 39.5, 100, 0.5)}},
      {15, {Rect(0, 0, 100, 0.5), Rect(0, 0, 0.5, 40), Rect(99.5, 0, 0.5, 40), Rect(0, 39.5, 100, 0.5)}},
      {4 | 16 | 32, {Rect(99.5, 0, 0.5, 40)}},  // unknown bits draw nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    View view(Rect(10, 20, 100, 40));
    MZBorderLineView::addBorderLineWithOption(c.mask, Color::rgb255(232, 233, 235), view);
    ASSERT_EQ(view.layer().sublayers().size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(view.layer().sublayers()[i]->frame(), c.lines[i]);
      EXPECT_EQ(view.layer().sublayers()[i]->backgroundColor(), Color::rgb255(232, 233, 235));
    }
  }
}

TEST(MZBorderLineViewTest, LinesKeepTheirPlaceAndRepeatWhenCalledTwice) {
  View view(Rect(0, 0, 100, 40));
  MZBorderLineView::addBorderLineWithOption(MZBorderLineView::kBottom, Color::black(), view);
  view.setFrame(Rect(0, 0, 200, 80));
  MZBorderLineView::addBorderLineWithOption(MZBorderLineView::kBottom, Color::black(), view);
  ASSERT_EQ(view.layer().sublayers().size(), 2u);
  // The first line keeps its old place after the view has grown.
  EXPECT_EQ(view.layer().sublayers()[0]->frame(), Rect(0, 39.5, 100, 0.5));
  EXPECT_EQ(view.layer().sublayers()[1]->frame(), Rect(0, 79.5, 200, 0.5));

  // Drawn: the bottom hairline shows in the rendered picture at scale 2.
  const auto image = view.renderImage(2);
  // At scale 2 the line at 79.5 is pixel row 159.
  EXPECT_EQ(image->pixel(10, 159), Color::black());
  EXPECT_EQ(image->pixel(10, 150).alpha8(), 0);
}
