#include <gtest/gtest.h>

#include "goods/lists/screens/MZProductTabbar.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Screen.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::Rect;
namespace ui = mztest::ui;
using BatchBar = goodstest::GoodsScreenTest;

struct Taps : MZProductTabbarDelegate {
  std::vector<std::string> calls;
  void selectAll(platform::Button& b) override { calls.push_back(b.isSelected() ? "all:on" : "all:off"); }
  void changeGroup(platform::Button&) override { calls.push_back("group"); }
  void addToShelves(platform::Button& b) override { calls.push_back("shelves:" + b.currentTitle()); }
  void removeProduct(platform::Button&) override { calls.push_back("delete"); }
};

std::string picture(const platform::Button& b) { return b.currentImage() ? b.currentImage()->name() : ""; }

// Where a button's icon and title lie as the bar is drawn: read from its subviews, as asking the
// button for its parts would lay them out again first.
std::pair<Rect, Rect> drawnParts(const platform::Button& b) {
  Rect icon, words;
  for (const auto& v : b.subviews()) {
    if (std::dynamic_pointer_cast<platform::ImageView>(v)) icon = v->frame();
    if (std::dynamic_pointer_cast<platform::Label>(v)) words = v->frame();
  }
  return {icon, words};
}

TEST_F(BatchBar, LaysOutFromTheApplicationFrame) {
  auto taps = std::make_shared<Taps>();
  auto bar = MZProductTabbar::make(true, taps);
  // 320 x 548 below the status bar: u = 64.
  EXPECT_EQ(bar->frame(), Rect(0, 548 - 49 - 44, 320, 49));
  EXPECT_EQ(bar->button(MZProductTabbar::kSelectAll)->frame(), Rect(0, 0, 74, 49));
  for (auto [tag, x] : std::vector<std::pair<MZProductTabbar::Tag, double>>{
           {MZProductTabbar::kChangeGroup, 128}, {MZProductTabbar::kShelves, 192}, {MZProductTabbar::kDelete, 256}}) {
    SCOPED_TRACE(tag);
    auto b = bar->button(tag);
    // As drawn: the icon centred on the unit with the title under it, in the bar.
    const auto [icon, words] = drawnParts(*b);
    EXPECT_DOUBLE_EQ(icon.midX(), 32);
    EXPECT_DOUBLE_EQ(words.midX(), 32);
    EXPECT_DOUBLE_EQ(words.y(), icon.maxY());
    EXPECT_LE(words.maxY(), 49);
    EXPECT_EQ(b->frame(), Rect(x, 0, 64, 49));
    // Icon over title, both centred on the unit.
    const auto image = b->currentImage()->size();
    const auto title = platform::FontMetrics::size(b->currentTitle(), b->titleLabel()->font());
    EXPECT_EQ(b->imageEdgeInsets().top, (49 - image.height - 10) / 2);
    EXPECT_EQ(b->imageEdgeInsets().left, (64 - image.width) / 2);
    EXPECT_EQ(b->titleEdgeInsets().top, (image.height + 39) / 2);
    EXPECT_EQ(b->titleEdgeInsets().left, (64 - title.width) / 2 - image.width);
  }
  auto all = bar->button(MZProductTabbar::kSelectAll);
  // The tick and its title side by side across the bar's middle.
  const auto [tick, words] = drawnParts(*all);
  EXPECT_DOUBLE_EQ(tick.midY(), 24.5);
  EXPECT_DOUBLE_EQ(words.midY(), 24.5);
  EXPECT_DOUBLE_EQ(tick.x(), 11);
  EXPECT_DOUBLE_EQ(words.x(), tick.width() + 16.5);
  EXPECT_EQ(all->imageEdgeInsets().left, 11);
  EXPECT_EQ(all->titleEdgeInsets().left, 16.5);

  platform::Screen::main().setSize({375, 667});
  EXPECT_EQ(MZProductTabbar::make(true, taps)->button(MZProductTabbar::kDelete)->frame(), Rect(300, 0, 75, 49));
}

TEST_F(BatchBar, ForwardsTapsAndFlipsSelectAll) {
  auto taps = std::make_shared<Taps>();
  auto bar = MZProductTabbar::make(false, taps);
  auto shelves = bar->button(MZProductTabbar::kShelves);
  EXPECT_EQ(shelves->currentTitle(), "上架");
  EXPECT_EQ(picture(*shelves), "toolbar_upshelf");

  for (auto title : {"全选", "全选", "改分组", "上架", "删除"}) EXPECT_TRUE(ui::tapButton(title, bar));
  bar->updateOnsaleButton(true);
  EXPECT_EQ(picture(*shelves), "toolbar_downshelf");
  EXPECT_TRUE(ui::tapButton("下架", bar));
  EXPECT_EQ(taps->calls,
            (std::vector<std::string>{"all:on", "all:off", "group", "shelves:上架", "delete", "shelves:下架"}));

  bar->updateFirstButtonSelected(true);
  EXPECT_EQ(picture(*bar->button(MZProductTabbar::kSelectAll)), "list_edit_selected");
  taps.reset();  // the delegate went away: taps do nothing
  EXPECT_TRUE(ui::tapButton("删除", bar));
}

}  // namespace
