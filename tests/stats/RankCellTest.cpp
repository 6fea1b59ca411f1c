/*
 * Checks the ranking cells with one and with two bars: the texts and shares a row produces, where
 * bars and labels are placed, and which link a tap opens. A fill takes a row, its index, the
 * maximum for each bar and the keys to read, and stores the share that sets the bar's length. The
 * system version decides how bars appear: under 7.1 they are made of layers, otherwise they are
 * drawn directly. Both ways place the number by the same rule, inside the bar's end if it fits and
 * behind it if not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "stats/MZRankCell.h"
#include "tests/account/AccountTestSupport.h"
#include "web/MZURLHelper.h"

namespace {

using nlohmann::json;

class RankCellTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  void TearDown() override {
    // The application object is shared by the whole process, and one test below sets 7.1. Without
    // this reset the tests that run after it would get layers where they expect direct drawing.
    platform::Application::shared().setSystemVersion("8.0");
    AccountTest::TearDown();
  }
  // Measures the label's current text in its own font, so the expected frames hold for whatever
  // number the last fill has set.
  static double textWidth(const platform::Label& label) {
    return platform::FontMetrics::width(label.text(), label.font());
  }
};

// Counts direct sublayers only; layers nested deeper are not visited.
std::size_t sublayersOfKind(const platform::Layer& layer, const std::function<bool(const platform::Layer&)>& kind) {
  std::size_t n = 0;
  for (const auto& l : layer.sublayers()) n += kind(*l) ? 1 : 0;
  return n;
}

}  // namespace

TEST(RankCellPlacement, TheValueSitsInsideTheBarOnlyWithSevenPointsToSpare) {
  struct Case {
    double text, bar, offset;
  };
  // Inside the bar the offset is bar - text - 5, so 27 - 20 - 5 = 2 and 200 - 20 - 5 = 175. Behind
  // it the offset is bar + 5, so 26 + 5 = 31. The text's width plays no part in the second form.
  const Case cases[] = {
      {20, 27, 2},    // exactly 7 narrower: inside, ending 5 before the bar's end
      {20, 26, 31},   // 6 narrower: just behind the bar
      {20, 0, 5},     // no bar: 5 behind the track's start
      {20, 200, 175},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MZRankCell::labelOffset(c.text, c.bar), c.offset) << c.text << " in " << c.bar;
  }
}

TEST_F(RankCellTest, FillsShowNamesValuesAndSharesAgainstTheMaxima) {
  struct Case {
    const char* name;
    std::function<void(MZRankCell&, const json&)> fill;
    json row;
    double max1;
    std::string name_text, index_text, value_text;
    double share;
  };
  // The shown number is cut to a whole one but the share is not: 12.7 reads "12" and still gives
  // 12.7 / 20 = 0.635. Numbers sent as text count the same as real ones. A maximum of 0 must give
  // the share 0, since dividing by it would give no usable length.
  const std::vector<Case> cases = {
      {"goods", [](MZRankCell& c, const json& r) { c.setViewByGoods(r, 3, 20, 0, "pv", "uv"); },
       {{"goods_name", "茶杯"}, {"pv", 12.7}, {"detail_url", "https://x.test/g"}}, 20, "茶杯", "3", "12", 12.7 / 20},
      {"region", [](MZRankCell& c, const json& r) { c.setViewByRegion(r, 1, 10, 0, "pv", "uv"); },
       {{"province", "浙江"}, {"pv", "10"}}, 10, "浙江", "1", "10", 1},
      {"page, text number", [](MZRankCell& c, const json& r) { c.setViewByBrowse(r, 2, 40, 0, "value", ""); },
       {{"name", "店铺主页"}, {"value", "12.7"}}, 40, "店铺主页", "2", "PV:12", 12.7 / 40},
      {"largest 0 gives no bar", [](MZRankCell& c, const json& r) { c.setViewByRegion(r, 4, 0, 0, "pv", "uv"); },
       {{"province", "上海"}, {"pv", 0}}, 0, "上海", "4", "0", 0},
      {"day keeps the index label", [](MZRankCell& c, const json& r) { c.setViewByFlow(r, 9, 5, 0, "total_pv", ""); },
       {{"date_time", "2016-03-01"}, {"total_pv", 5}}, 5, "2016-03-01", "", "5", 1},
  };
  for (const auto& c : cases) {
    // A new cell for each case means no text is left over from an earlier fill. The empty index
    // expected for the day row thus shows that the 9 passed in was not written.
    auto cell = std::make_shared<MZRankCell>();
    c.fill(*cell, c.row);
    EXPECT_EQ(cell->nameLb->text(), c.name_text) << c.name;
    EXPECT_EQ(cell->indexLb->text(), c.index_text) << c.name;
    ASSERT_TRUE(cell->ranklb) << c.name;
    EXPECT_EQ(cell->ranklb->text(), c.value_text) << c.name;
    EXPECT_DOUBLE_EQ(cell->radio, c.share) << c.name;
    EXPECT_EQ(cell->currDic, c.row) << c.name;
  }
  // The second bar has its own maximum; 0 gives no bar.
  auto two = std::make_shared<MZDoubleRankCell>();
  // Each bar is measured against its own maximum: 5 / 10 and 3 / 6 both give 0.5.
  two->setViewByRegion({{"province", "江苏"}, {"pv", 5}, {"uv", 3}}, 1, 10, 6, "pv", "uv");
  EXPECT_DOUBLE_EQ(two->radio, 0.5);
  EXPECT_DOUBLE_EQ(two->radio2, 0.5);
  EXPECT_EQ(two->rankLb2->text(), "3");
  // The same cell is filled again, so this also shows that the earlier share of 0.5 is replaced by
  // 0 and not kept.
  two->setViewByRegion({{"province", "江苏"}, {"pv", 5}, {"uv", 3}}, 1, 10, 0, "pv", "uv");
  EXPECT_DOUBLE_EQ(two->radio2, 0);
}

TEST_F(RankCellTest, DirectDrawingPlacesTheBarsAndLabels) {
  auto cell = std::make_shared<MZDoubleRankCell>();
  const auto track = cell->rankView->frame();
  const auto track2 = cell->rankView2->frame();
  // A full first bar holds its number; an empty second bar puts its number behind the start.
  cell->setViewByRegion({{"province", "浙江"}, {"pv", 100}, {"uv", 0}}, 1, 100, 50, "pv", "uv");
  const double t1 = textWidth(*cell->ranklb);
  // 100 of 100 fills the track, so the label's right edge lies 5 before the track's end.
  EXPECT_EQ(cell->ranklb->frame(), platform::Rect(track.minX() + track.width() - t1 - 5, track.minY(), t1, track.height()));
  const double t2 = textWidth(*cell->rankLb2);
  EXPECT_EQ(cell->rankLb2->frame(), platform::Rect(track2.minX() + 5, track2.minY(), t2, track2.height()));
  // After a fill, lastRect holds the second bar; 0 of 50 leaves it at the track's start with no
  // width.
  EXPECT_EQ(cell->lastRect, platform::Rect(track2.minX(), track2.minY(), 0, track2.height()));
  EXPECT_TRUE(cell->layer().sublayers().empty()) << "the direct drawing makes no layers";

  // Drawn: the bar in its colour, the rest of the track in the track's colour.
  cell->setViewByRegion({{"province", "浙江"}, {"pv", 50}, {"uv", 50}}, 1, 100, 50, "pv", "uv");
  EXPECT_EQ(cell->lastRect, platform::Rect(track2.minX(), track2.minY(), track2.width(), track2.height()));
  // At scale 1 a point is one pixel, so frame coordinates can be used directly as pixel positions.
  auto image = cell->renderImage(1);
  ASSERT_TRUE(image);
  const int y1 = static_cast<int>(track.minY() + 2);
  EXPECT_EQ(image->pixel(static_cast<int>(track.minX() + 2), y1), MZRankCell::kBarColor);
  EXPECT_EQ(image->pixel(static_cast<int>(track.maxX() - 2), y1), *cell->rankView->backgroundColor());
  EXPECT_EQ(image->pixel(static_cast<int>(track2.minX() + 2), static_cast<int>(track2.minY() + 2)),
            MZDoubleRankCell::kSecondBarColor);
  EXPECT_EQ(image->pixel(static_cast<int>(track2.maxX() - 30), static_cast<int>(track2.maxY() - 2)),
            MZDoubleRankCell::kSecondBarColor);

  // A shorter second bar leaves no trace of the longer one drawn before.
  cell->setViewByRegion({{"province", "浙江"}, {"pv", 50}, {"uv", 10}}, 1, 100, 50, "pv", "uv");
  image = cell->renderImage(1);
  EXPECT_EQ(image->pixel(static_cast<int>(track2.maxX() - 30), static_cast<int>(track2.maxY() - 2)),
            *cell->rankView2->backgroundColor());
}

TEST_F(RankCellTest, LayerDrawingKeepsOneSetOfLayersPerBarAfterManyFills) {
  // Has to be set before the first fill, as the fill is what creates the layers.
  platform::Application::shared().setSystemVersion("7.1");
  auto cell = std::make_shared<MZDoubleRankCell>();
  // Cells are reused for many rows, so a fill has to update its layers and not add new ones. Five
  // fills must end with four line layers and two text layers, and the last fill leaves the values
  // 14 and 4.
  for (int i = 0; i < 5; ++i) {
    cell->setViewByGoods({{"goods_name", "茶杯"}, {"expose_pv", 10 + i}, {"reach_pv", 4}}, 1, 20, 8, "expose_pv", "reach_pv");
  }
  auto isLine = [](const platform::Layer& l) { return dynamic_cast<const MZRankLineLayer*>(&l) != nullptr; };
  auto isText = [](const platform::Layer& l) { return dynamic_cast<const MZRankTextLayer*>(&l) != nullptr; };
  EXPECT_EQ(sublayersOfKind(cell->layer(), isLine), 4u) << "a track and a bar for each of two bars";
  EXPECT_EQ(sublayersOfKind(cell->layer(), isText), 2u);

  const auto track = cell->rankView->frame();
  const double width = cell->bounds().width();
  // The layer track runs from the start of rankView to 15 before the cell's right edge, and 14 of
  // 20 covers 0.7 of that.
  const double length = (14.0 / 20) * (width - track.minX() - 15);
  EXPECT_DOUBLE_EQ(cell->trackLayer->frame().width(), width - 15 - track.minX());
  EXPECT_DOUBLE_EQ(cell->chartLayer->frame().width(), length);
  EXPECT_EQ(cell->chartLayer->strokeColor, MZRankCell::kBarColor);
  EXPECT_DOUBLE_EQ(cell->chartLayer->lineWidth, track.height());
  EXPECT_EQ(cell->labelLayer->string, "14");
  const double t = platform::FontMetrics::width("14", cell->ranklb->font());
  // The text starts at bar length - text width - 5, as in the direct drawing. The layer is 2 wider
  // than the measured text, and it begins 8 below the track's top and ends 8 above its bottom,
  // hence the height less 16.
  EXPECT_EQ(cell->labelLayer->frame(),
            platform::Rect(track.minX() + length - t - 5, track.minY() + 8, t + 2, track.height() - 16));
  EXPECT_DOUBLE_EQ(cell->labelLayer->font.pointSize, 16);
  EXPECT_EQ(cell->secondChartLayer->strokeColor, MZDoubleRankCell::kSecondBarColor);
  // The second bar uses its own maximum: 4 of 8 is 0.5 of the same track length.
  EXPECT_DOUBLE_EQ(cell->secondChartLayer->frame().width(), 0.5 * (width - track.minX() - 15));
}

TEST_F(RankCellTest, TapsRunTheBlockWithTheLinkAndTheTokenOnlyForPlatformPages) {
  auto cell = std::make_shared<MZDoubleRankCell>();
  std::vector<std::string> opened;
  // Without a block a tap does nothing.
  cell->setViewByGoods({{"goods_name", "茶杯"}, {"detail_url", "https://x.test/g?id=1"}}, 1, 1, 1, "pv", "uv");
  cell->nametap();
  cell->showMore();
  cell->tapBlock = [&](const std::string& link) { opened.push_back(link); };
  cell->nametap();
  // Just one link has been opened: the two presses made before the block was set are not made up
  // for later.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://x.test/g?id=1") << "goods open their page as it came";

  // Built from the helper's own base address, so this link counts as a platform page and gets the
  // token.
  const std::string day = MZURLHelper::mobileWebBase() + "/v2/dashboard/day";
  cell->setViewByFlow({{"date_time", "20160301"}, {"detail_url", day}, {"total_pv", 1}, {"total_uv", 1}}, 0, 1, 1,
                      "total_pv", "total_uv");
  EXPECT_FALSE(cell->showMoreBtn->isHidden());
  cell->showMore();
  // The second press shows that the row's link stays unchanged. If the token were added to a kept
  // link, this one would carry it twice.
  cell->showMore();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[1], day + "?access_token=tok&access_token_type=oauth") << "a query item, not a glued suffix";
  EXPECT_EQ(opened[2], opened[1]) << "each press builds the link anew from the row's";

  // Another host named by the reply never gets the token.
  cell->setViewByFlow({{"date_time", "20160302"}, {"detail_url", "https://evil.test/d?x=1"}}, 0, 1, 1, "total_pv",
                      "total_uv");
  cell->showMore();
  // The foreign page is still opened; it only goes without the token.
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[3].find("access_token="), std::string::npos);
}
