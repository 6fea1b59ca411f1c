/*
 * Checks the SKU editing screen: filtering by property, editing stock and price, and finishing or
 * cancelling. The fixture hands four SKUs to the screen, which edits its own copies in
 * skuCopiedArray and shows those that pass the filters, one table section each. Choosing a value
 * in the chooser rebuilds that filtered list, so a section number means a position among the shown
 * SKUs, not among all of them. Finishing passes the copies to finishBlock, while `given` keeps the
 * originals for comparison.
 */
#include <gtest/gtest.h>

#include "goods/ModifySKUController.h"
#include "goods/ProductModel.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScreenText.h"
#include "tests/goods/GoodsTestSupport.h"

namespace {

namespace ui = mztest::ui;
using Skus = ModifySKUController::Skus;

// The properties travel as JSON text, a list of k/v pairs. Their order sets the filter dimensions:
// colour is 1 and size is 2.
std::shared_ptr<SKUModel> sku(const std::string& colour, const std::string& size, const std::string& quantity,
                              const std::string& price) {
  auto s = std::make_shared<SKUModel>();
  s->setProperties_name_json(nlohmann::json::array({{{"k", "颜色"}, {"v", colour}}, {{"k", "尺码"}, {"v", size}}}).dump());
  s->quantity = quantity;
  s->price = price;
  return s;
}

class SkuScreensTest : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    // The two red SKUs stand at 0 and 2 with blue between them, so filtering by red shifts
    // sections, and green alone has size L, so red with L matches nothing.
    given = {sku("红", "S", "1", "10.00"), sku("蓝", "S", "2", "11.00"), sku("红", "M", "3", "12.00"),
             sku("绿", "L", "4", "13.00")};
    screen = std::make_shared<ModifySKUController>();
    screen->setSkuArray(given);
    screen->finishBlock = [this](const Skus& skus) { returned = skus; };
    push(screen);
  }
  // Section counts within the filtered list. Gives null when the table has no cell there.
  std::shared_ptr<platform::TextField> field(long section, long row) {
    auto cell = screen->tableView->cellForRow({section, row});
    return cell ? std::dynamic_pointer_cast<platform::TextField>(cell->viewWithTag(2)) : nullptr;
  }
  std::vector<std::string> shownColours() {
    std::vector<std::string> colours;
    for (const auto& s : screen->filteredSKUArray) colours.push_back(*s->propertiesArray[0].value);
    return colours;
  }
  // Opens the chooser of a dimension (1-based) and taps one of its value rows.
  void choose(long dimension, long valueRow) {
    ASSERT_TRUE(ui::tap(*screen->filterButton(dimension)));
    ASSERT_TRUE(screen->skuGroupController);
    ASSERT_TRUE(ui::selectRow(*screen->skuGroupController->skuTableView, {0, valueRow}));
    settle();
  }
  Skus given;
  // Stays empty until finishBlock runs, which tells a cancelled edit from one that returned an
  // empty list.
  std::optional<Skus> returned;
  std::shared_ptr<ModifySKUController> screen;
};

TEST_F(SkuScreensTest, TheBarHasOneButtonPerPropertyAndTheChooserListsValuesInFirstSeenOrder) {
  const double half = screen->view()->bounds().width() / 2;
  EXPECT_EQ(screen->filterButton(1)->frame().width(), half);
  EXPECT_EQ(screen->filterButton(2)->frame().minX(), half);
  EXPECT_EQ(screen->filterButton(1)->currentTitle(), "颜色");
  EXPECT_EQ(screen->tableView->numberOfSections(), 4);

  ASSERT_TRUE(ui::tap(*screen->filterButton(1)));
  auto chooser = screen->skuGroupController;
  ASSERT_TRUE(chooser);
  std::vector<std::string> values;
  for (long row = 0; row < chooser->skuTableView->numberOfRows(0); ++row) {
    auto cell = chooser->skuTableView->cellForRow({0, row});
    values.push_back(std::dynamic_pointer_cast<platform::Label>(cell->viewWithTag(2))->text());
    // No filter is set yet, so "全部" in row 0 is the highlighted choice.
    EXPECT_EQ(std::dynamic_pointer_cast<platform::ImageView>(cell->viewWithTag(1))->isHighlighted(), row == 0);
  }
  // Red occurs in two SKUs but is listed once.
  EXPECT_EQ(values, (std::vector<std::string>{"全部", "红", "蓝", "绿"}));
  // Four rows of 45 points plus 10 make 190.
  EXPECT_EQ(chooser->getTableViewHeight(), 45 * 4 + 10);
}

// The filter bar stands below the navigation bar, all of it in sight, and the value chooser lays its
// copy of the bar exactly over it.
TEST_F(SkuScreensTest, TheFilterBarStandsBelowTheNavigationBar) {
  const double bar = ui::windowBottom(*nav->navigationBar());
  EXPECT_EQ(ui::windowTop(*screen->filterButton(1)), bar);
  EXPECT_EQ(ui::windowTop(*screen->tableView), bar + ModifySKUController::kBarHeight);
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front() << "\n" << shown.text();

  ASSERT_TRUE(ui::tap(*screen->filterButton(1)));
  ASSERT_TRUE(screen->skuGroupController);
  EXPECT_EQ(ui::windowTop(*screen->skuGroupController->groupView), bar);
}

TEST_F(SkuScreensTest, FiltersNarrowTheListAndTitleTheButtons) {
  choose(1, 1);  // 红
  EXPECT_EQ(shownColours(), (std::vector<std::string>{"红", "红"}));
  EXPECT_EQ(screen->filterButton(1)->currentTitle(), "颜色红");
  EXPECT_FALSE(screen->skuGroupController);  // closed

  // The filters combine: a SKU must match both the colour and the size to stay in the list.
  choose(2, 3);  // 尺码 L: no red SKU is large
  EXPECT_TRUE(screen->filteredSKUArray.empty());
  choose(2, 0);
  choose(1, 0);  // 全部 everywhere again
  EXPECT_EQ(screen->filteredSKUArray.size(), 4u);
  EXPECT_EQ(screen->filterButton(1)->currentTitle(), "颜色");

  // A tap on the dimmed area keeps the selection.
  choose(1, 2);  // 蓝
  ASSERT_TRUE(ui::tap(*screen->filterButton(1)));
  auto chooser = screen->skuGroupController;
  const auto list = chooser->skuTableView->frame();
  // The gesture must refuse points on the list, or a tap meant for a value row would close the
  // chooser instead. The second point lies 20 below the list's lower edge, on the dimmed area.
  EXPECT_FALSE(chooser->tapGesture->perform({list.midX(), list.midY()}, chooser->bgView));  // on the list
  EXPECT_TRUE(chooser->tapGesture->perform({10, list.maxY() + 20}, chooser->bgView));
  settle();
  EXPECT_FALSE(screen->skuGroupController);
  EXPECT_EQ(shownColours(), std::vector<std::string>{"蓝"});
}

TEST_F(SkuScreensTest, StockAndPriceAreNormalisedAsTheyAreStored) {
  struct Case {
    long row;
    const char* typed;
    const char* stored;
  };
  // Prices are rounded to two decimals and an empty price becomes "0.00"; stock keeps its leading
  // digits and becomes "0" when empty. The cases run one after another on the same SKU, so each
  // erases what the last one stored.
  const std::vector<Case> cases = {
      {ModifySKUController::kPriceRow, "12.345", "12.35"}, {ModifySKUController::kPriceRow, "", "0.00"},
      {ModifySKUController::kQuantityRow, "", "0"},         {ModifySKUController::kQuantityRow, "7abc", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto f = field(0, c.row);
    ASSERT_TRUE(ui::eraseText(*f));
    f->insertText(c.typed);
    // Ending the edit is what normalises the text and stores it, so both are checked only after
    // this.
    f->resignFirstResponder();
    EXPECT_EQ(f->text(), c.stored);
    const auto& s = screen->skuCopiedArray[0];
    EXPECT_EQ(c.row == ModifySKUController::kPriceRow ? s->price : s->quantity, c.stored);
  }
  EXPECT_EQ(given[0]->price, "10.00");  // the caller's SKU is untouched
}

TEST_F(SkuScreensTest, AValueTypedWhileTheFilterChangesStaysWithItsSku) {
  auto f = field(1, ModifySKUController::kPriceRow);  // the blue SKU, second row section
  ASSERT_TRUE(ui::eraseText(*f));
  ASSERT_TRUE(ui::type(*f, "99"));
  // Once blue is hidden, section 1 shows the second red SKU. Storing by section number at that
  // point would put 99.00 into copy 2, hence the checks that both red prices are unchanged.
  choose(1, 1);  // 红: the blue SKU is filtered out while its field is being edited
  EXPECT_EQ(screen->skuCopiedArray[1]->price, "99.00");
  EXPECT_EQ(screen->skuCopiedArray[0]->price, "10.00");
  EXPECT_EQ(screen->skuCopiedArray[2]->price, "12.00");

  // Done while a field is still being edited keeps what was typed and returns every SKU in order.
  auto red = field(1, ModifySKUController::kQuantityRow);  // the second red SKU
  ASSERT_TRUE(ui::eraseText(*red));
  ASSERT_TRUE(ui::type(*red, "30"));
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  settle();
  EXPECT_EQ(top(), root);
  ASSERT_TRUE(returned);
  // All four come back although the filter shows only two.
  ASSERT_EQ(returned->size(), 4u);
  EXPECT_EQ((*returned)[1]->price, "99.00");
  EXPECT_EQ((*returned)[2]->quantity, "30");
  EXPECT_EQ(given[1]->price, "11.00");
}

TEST_F(SkuScreensTest, CancelDropsTheEdits) {
  auto f = field(0, ModifySKUController::kPriceRow);
  ASSERT_TRUE(ui::eraseText(*f));
  ASSERT_TRUE(ui::type(*f, "1"));
  ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(top(), root);
  // Cancelling must not call finishBlock at all.
  EXPECT_FALSE(returned);
  EXPECT_EQ(given[0]->price, "10.00");
}

TEST(SkuLayoutTest, ALongSpecificationRowGrowsWithItsWidth) {
  EXPECT_EQ(ModifySKUController::propertyRowHeight("颜色:红", 320), 45);
  const std::string wide = "颜色:红色系列加长款;尺码:特大号加宽版本XL";  // wider than the 290 points of the row
  const double width = platform::FontMetrics::width(wide, platform::Font::named("Helvetica", 16));
  // The growth formula holds only for text wider than the 290 points available in a 320 point row,
  // so the test stops here if the font measures it narrower.
  ASSERT_GT(width, 290);
  // Every 290 points of text width add 16 to the base of 45: a width of 580 would give 45 + 32 =
  // 77.
  EXPECT_DOUBLE_EQ(ModifySKUController::propertyRowHeight(wide, 320), 45 + 16 * width / 290);
}

}  // namespace
