/*
 * Checks the screen listing the goods of one group: paging, refreshing, ticking goods for removal
 * and opening a preview. Replies are queued before the screen is pushed, as the push already loads
 * the first page. Ticks live only as long as the rows they were set on: a reload or an accepted
 * removal clears them, while a refused removal keeps them for another try. The address given to
 * the preview is built by a free function, which is tested by itself first.
 */
#include <gtest/gtest.h>

#include "goods/lists/screens/MZGroupGoodsScreens.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;
using platform::IndexPath;
namespace ui = mztest::ui;

// The goods lists' own page fixture, one folder up.
json goodsItem() {
  std::ifstream in(std::filesystem::path(MZ_TEST_DATA_DIR) / ".." / "fixtures" / "goods-page.json");
  return json::parse(in)["response"]["items"][0];
}

json goodsPage(int firstId, int count, int total) {
  auto items = json::array();
  for (int i = 0; i < count; ++i) {
    auto item = goodsItem();
    item["num_iid"] = firstId + i;
    // The address carries the id, so a preview can be traced to the row it was opened from.
    item["detail_url"] = "https://shop.example/g/" + std::to_string(firstId + i);
    items.push_back(item);
  }
  return {{"response", {{"total_results", total}, {"items", items}}}};
}

// An address without a query gets a question mark before the new item, one with a query gets an
// ampersand, and a bare question mark at the end gets neither. The item goes in front of a
// fragment, because what follows the hash is not part of the query.
TEST(GoodsPreviewAddress, HideBuyButtonIsAQueryItem) {
  struct Case {
    const char* given;
    const char* expected;
  };
  // The last case has a question mark inside the fragment. It must not be taken for the start of a
  // query: a=1 is the real one, so the item joins it before the hash.
  for (const auto& c : std::vector<Case>{
           {"https://s.example/g/1", "https://s.example/g/1?hide_buy_btn=true"},
           {"https://s.example/g/1?a=1", "https://s.example/g/1?a=1&hide_buy_btn=true"},
           {"https://s.example/g/1?", "https://s.example/g/1?hide_buy_btn=true"},
           {"https://s.example/g/1#top", "https://s.example/g/1?hide_buy_btn=true#top"},
           {"https://s.example/g/1?a=1#x?y", "https://s.example/g/1?a=1&hide_buy_btn=true#x?y"},
       }) {
    EXPECT_EQ(MZGoodsPreviewAddress(c.given), c.expected) << c.given;
  }
}

class GroupGoods : public goodstest::GoodsScreenTest {
 protected:
  // May be called twice in one test. Each call builds a new screen, stack and window, which
  // replace those held before.
  void open(bool canRemove = true) {
    screen = MZEditGoodsInTheGroupViewController::make(100, "A", canRemove);
    navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = ui::showInWindow(navigation);
    navigation->pushViewController(screen, false);
    mztest::settle();
  }
  bool tapRow(long row) { return ui::selectRow(*screen->tableView(), IndexPath::forRow(row, 0)); }
  std::string items() const { return path("mzv.items/1.0.0/get"); }

  std::shared_ptr<MZEditGoodsInTheGroupViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
};

// Pages of 20, 20 and 5 reach the total of 45. The footer takes a pull after the first and second
// page and closes after the third.
TEST_F(GroupGoods, PagesUntilTheTotalIsLoaded) {
  http->on("POST", items()).once().json(goodsPage(1, 20, 45));
  http->on("POST", items()).once().json(goodsPage(21, 20, 45));
  http->on("POST", items()).once().json(goodsPage(41, 5, 45));
  open();
  for (int page = 2; page <= 3; ++page) {
    ASSERT_TRUE(goodstest::footerOpen(*screen->tableView()));
    triggerInfiniteScrollingForPosition(*screen->tableView(), TrelInfiniteScrollingPositionBottom);
    mztest::settle();
    EXPECT_EQ(http->requests().back().parameters().at("page_no"), std::to_string(page));
  }
  EXPECT_EQ(screen->items().size(), 45u);
  EXPECT_FALSE(goodstest::footerOpen(*screen->tableView()));
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem() != nullptr, true);
}

TEST_F(GroupGoods, PullingDownReadsTheFirstPageAgain) {
  http->on("POST", items()).once().json(goodsPage(1, 20, 25));
  http->on("POST", items()).once().json(goodsPage(21, 5, 25));
  // Held back so that the refresh can be seen while it is running; without the hold, settling
  // would finish it before the check.
  http->on("POST", items()).once().hold().json(goodsPage(7, 3, 3));
  open();
  triggerInfiniteScrollingForPosition(*screen->tableView(), TrelInfiniteScrollingPositionBottom);
  mztest::settle();
  ASSERT_EQ(screen->items().size(), 25u);
  auto pull = screen->tableView()->refreshControl();
  ASSERT_TRUE(pull);
  pull->userTriggered();
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("page_no"), "1");
  EXPECT_TRUE(pull->isRefreshing());
  http->releaseHeld();
  mztest::settle();
  EXPECT_FALSE(pull->isRefreshing());
  // The first page replaces the 25 goods loaded before instead of being added to them.
  EXPECT_EQ(screen->items().size(), 3u);
  EXPECT_EQ(screen->items().front().num_iid, 7);
}

// With no goods there is nothing to edit, but the bar for choosing goods stays, as that is how an
// empty group is filled.
TEST_F(GroupGoods, EmptyGroupHasNoEditItemAndReadOnlyHasNoBars) {
  http->on("POST", items()).json(goodsPage(1, 0, 0));
  open();
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
  EXPECT_TRUE(screen->chooseButtonToolBar());
  open(false);
  EXPECT_FALSE(screen->chooseButtonToolBar());
  // Without bottom bars the list takes all that the top 64 points leave of the 568, which is 504.
  EXPECT_EQ(screen->tableView()->frame().height(), 568 - 64);
}

// The list starts below the navigation bar and the bottom bars lie at the screen's foot, no blank
// band under them; a read-only list reaches the foot itself.
TEST_F(GroupGoods, TheListLiesBelowTheBarAndTheBottomBarsAtTheFoot) {
  http->on("POST", items()).json(goodsPage(1, 20, 20));
  for (bool canRemove : {true, false}) {
    SCOPED_TRACE(canRemove);
    open(canRemove);
    const double foot = window->bounds().height();
    EXPECT_GE(ui::windowTop(*screen->tableView()), ui::windowBottom(*navigation->navigationBar()));
    if (!canRemove) {
      EXPECT_EQ(ui::windowBottom(*screen->tableView()), foot);
      continue;
    }
    // Both bars are measured, whichever of them is in use: they share one place, so switching to
    // editing leaves the list's height alone.
    for (const platform::View* bar : {static_cast<const platform::View*>(screen->chooseButtonToolBar().get()),
                                      static_cast<const platform::View*>(screen->removeButtonToolBar().get())}) {
      EXPECT_EQ(ui::windowBottom(*bar), foot);
      EXPECT_EQ(ui::windowTop(*bar), ui::windowBottom(*screen->tableView()));
    }
  }
}

TEST_F(GroupGoods, TicksSelectAllAndRemovalInTickingOrder) {
  // The first reply is for opening, and the second, with 19 goods, for the reload after the
  // removal. The first removal is refused and the next accepted.
  http->on("POST", items()).once().json(goodsPage(1, 20, 20));
  http->on("POST", items()).json(goodsPage(2, 19, 19));
  http->on("POST", path("mzv.items.tag/1.0.0/delete")).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", path("mzv.items.tag/1.0.0/delete")).json({{"response", {{"is_success", true}}}});
  open();
  ASSERT_TRUE(ui::tap(*screen->editButton()));
  EXPECT_EQ(screen->editButton()->currentTitle(), "取消");
  auto bar = screen->removeButtonToolBar();
  ASSERT_TRUE(ui::tap(*bar->chooseAllBtn));
  EXPECT_EQ(bar->removeBtn->currentTitle(), "移除商品(20)");
  ASSERT_TRUE(tapRow(0));
  // Unticking one row ends the state in which all are chosen, so the next tap on that button ticks
  // all 20 again rather than clearing the other 19.
  EXPECT_FALSE(bar->chooseAllBtn->isSelected());
  EXPECT_EQ(bar->removeBtn->currentTitle(), "移除商品(19)");
  ASSERT_TRUE(ui::tap(*bar->chooseAllBtn));  // on again
  ASSERT_TRUE(ui::tap(*bar->chooseAllBtn));  // and off: nothing ticked
  EXPECT_EQ(bar->selectnumber(), 0u);

  // Row 2 is goods 3 and row 0 is goods 1. Ticked in that order they are sent as 3,1, not sorted
  // by id.
  ASSERT_TRUE(tapRow(2));
  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(ui::tap(*bar->removeBtn));
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("num_iids"), "3,1");
  EXPECT_EQ(toasts, std::vector<std::string>{"商品删除失败"});
  EXPECT_TRUE(screen->isEditingGoods());  // refused: all stays
  EXPECT_EQ(screen->selection().joined(), "3,1");

  ASSERT_TRUE(ui::tap(*bar->removeBtn));
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("tag_id"), "100");
  EXPECT_FALSE(screen->isEditingGoods());
  EXPECT_EQ(screen->editButton()->currentTitle(), "编辑");
  EXPECT_EQ(screen->selection().size(), 0u);
  // The 19 come from the fresh page: taking the two removed goods out of the old list would have
  // left 18.
  EXPECT_EQ(screen->items().size(), 19u);
}

TEST_F(GroupGoods, AReloadDropsTicksOfRowsThatMoved) {
  // Goods 1 and 2 are ticked; a reload shows 5, 6, 7: nothing of the old ticks may be sent.
  http->on("POST", items()).once().json(goodsPage(1, 3, 3));
  http->on("POST", items()).json(goodsPage(5, 3, 3));
  open();
  ASSERT_TRUE(ui::tap(*screen->editButton()));
  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(tapRow(1));
  screen->loadFirstPage();
  mztest::settle();
  EXPECT_EQ(screen->selection().size(), 0u);
  EXPECT_EQ(screen->removeButtonToolBar()->selectnumber(), 0u);
  ASSERT_TRUE(ui::tap(*screen->removeButtonToolBar()->removeBtn));  // nothing selected: nothing sent
  mztest::settle();
  // The two requests are the opening and the reload. The tap on the remove button adds none, since
  // its selection is empty.
  EXPECT_EQ(http->requests().size(), 2u);
}

// The address of goods 1 has no query, so the item that hides the buy button follows a question
// mark.
TEST_F(GroupGoods, RowOpensThePreviewWithoutBuyButton) {
  http->on("POST", items()).json(goodsPage(1, 1, 1));
  http->on("GET", "/g/1").reply(200, "text/html", "<html><body>mug</body></html>");
  MZWebViewController::registerScreens();
  open();
  ASSERT_TRUE(tapRow(0));
  auto web = std::dynamic_pointer_cast<MZWebViewController>(navigation->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), "https://shop.example/g/1?hide_buy_btn=true");
}

}  // namespace
