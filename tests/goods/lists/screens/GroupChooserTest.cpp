/*
 * Drives the screen where goods are ticked in or out of a group, from its first page to the
 * requests sent on finishing. Server replies are queued first and answered in order, the screen is
 * opened, and rows are tapped. The tests then look at the title count, the pending additions and
 * removals, and the requests that went out. The whole list and the search share one table, one
 * request path and one set of ticks, but each keeps its own pages. Finishing sends additions
 * before removals and closes the screen only when nothing is left to send.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "goods/lists/screens/MZChooseGoodInTheGroupViewController.h"
#include "goods/lists/screens/MZGroupGoodsScreens.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenText.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using nlohmann::json;
using platform::IndexPath;
namespace ui = mztest::ui;

constexpr std::int64_t kGroup = 100;

// Parsed anew on each call, so a test page can change its copy without touching the next one.
json goodsItem() {
  std::ifstream in(std::filesystem::path(MZ_TEST_DATA_DIR) / ".." / "fixtures" / "goods-page.json");
  return json::parse(in)["response"]["items"][0];
}

// Goods firstId.. ; those with an id below `members` belong to the group.
json goodsPage(int firstId, int count, int total, int members = 0) {
  auto items = json::array();
  for (int i = 0; i < count; ++i) {
    auto item = goodsItem();
    item["num_iid"] = firstId + i;
    // The bound is exclusive: goodsPage(1, 8, 8, 6) puts goods 1 to 5 in the group and leaves 6 to
    // 8 outside.
    if (firstId + i < members) item["item_tags"].push_back(platform::toJson(goodstest::group(kGroup, "A")));
    items.push_back(item);
  }
  // The total is given apart from the number of items, so that a page can be one part of a longer
  // list.
  return {{"response", {{"total_results", total}, {"items", items}}}};
}

// With false this is a readable reply in which the server refuses, unlike fail, where the request
// itself goes wrong. The chooser has to keep its lists in both cases.
json ok(bool flag = true) { return {{"response", {{"is_success", flag}}}}; }

class GroupChooser : public goodstest::GoodsScreenTest {
 protected:
  // Replies must be queued before this call, because settling here already loads the first page.
  // The count is handed in by the caller and need not agree with the members in the reply.
  void open(std::int64_t countInGroup) {
    host = std::make_shared<platform::ViewController>();
    window = ui::showInWindow(host);
    MZGroupTotalModel existing;
    existing.total_results = countInGroup;
    chooser = MZChooseGoodInTheGroupViewController::make(kGroup, existing, [this] { ++changes; });
    host->presentViewController(platform::NavigationController::make(chooser), false);
    mztest::settle();
  }
  bool tapRow(long row) { return ui::selectRow(*chooser->normalTableView(), IndexPath::forRow(row, 0)); }
  std::string doneTitle() const { return chooser->rightBarButtonItem()->title(); }
  // Returns only whether the tap landed. What came of it shows in isOpen, the change count and the
  // toasts.
  bool finish() {
    const bool tapped = ui::tap(*chooser->rightBarButtonItem());
    mztest::settle();
    return tapped;
  }
  bool isOpen() const { return host->presentedViewController() != nullptr; }
  std::vector<std::string> sentPaths() const {
    std::vector<std::string> out;
    for (const auto& r : http->requests()) out.push_back(r.path);
    return out;
  }
  bool canLoadMore() const { return goodstest::footerOpen(*chooser->normalTableView()); }
  void loadMore() {
    triggerInfiniteScrollingForPosition(*chooser->normalTableView(), TrelInfiniteScrollingPositionBottom);
    mztest::settle();
  }
  // The whole list and the search ask at this same path; only the q parameter tells them apart.
  std::string items() const { return path("mzv.items/1.0.0/get"); }

  std::shared_ptr<platform::ViewController> host;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<MZChooseGoodInTheGroupViewController> chooser;
  int changes = 0;
};

// The title starts at the 5 handed in. Ticking goods 7 and 8 gives 7, and unticking goods 1, a
// member, gives 6. Additions and removals are kept in two lists, so the net change of one hides
// neither.
TEST_F(GroupChooser, CountFollowsTicksOfMembersAndOthers) {
  http->on("POST", items()).json(goodsPage(1, 8, 8, 6));  // goods 1..5 are in the group
  open(5);
  EXPECT_EQ(chooser->title(), "选择商品");
  EXPECT_EQ(doneTitle(), "完成(5)");
  // Goods 1 is ticked without a tap because the reply lists the group among its tags.
  EXPECT_TRUE(chooser->isTicked(chooser->shownList().items()[0]));
  EXPECT_FALSE(chooser->isTicked(chooser->shownList().items()[6]));
  ASSERT_TRUE(tapRow(6));
  ASSERT_TRUE(tapRow(7));
  EXPECT_EQ(doneTitle(), "完成(7)");
  ASSERT_TRUE(tapRow(0));
  EXPECT_EQ(doneTitle(), "完成(6)");
  EXPECT_EQ(chooser->addGoods().joined(), "7,8");
  EXPECT_EQ(chooser->removeGoods().joined(), "1");
}

// The chooser lies below the navigation bar with the search field heading its list: scrolled up
// with the rows, the field goes out of sight, neither drawn under the bar nor read nor under a
// finger; scrolled back, it is there again.
TEST_F(GroupChooser, TheSearchFieldScrollsAwayWithTheRows) {
  http->on("POST", items()).json(goodsPage(1, 20, 20));
  open(0);
  auto table = chooser->normalTableView();
  auto bar = chooser->navigationController()->navigationBar();
  EXPECT_GE(ui::windowTop(*chooser->searchBar()), ui::windowBottom(*bar));
  // Scrolling goes relative to the offset at rest, which need not be 0, and returns to exactly
  // that value later.
  const auto start = table->contentOffset();
  // Without at least 300 points to scroll, the field could stay in sight and the check below would
  // say nothing about the screen.
  ASSERT_GT(table->contentSize().height, table->bounds().height() + 300);
  table->setContentOffset({0, start.y + 300});
  mztest::settle();
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  for (const auto& warning : shown.warnings) ADD_FAILURE() << warning << "\n" << shown.text();
  EXPECT_EQ(shown.text().find("搜索商品名称"), std::string::npos) << shown.text();
  table->setContentOffset(start);
  mztest::settle();
  const auto back = platform::screen::ScreenText::capture().text();
  EXPECT_NE(back.find("搜索商品名称"), std::string::npos) << back;
}

// The second tap takes goods 2 out of the additions again instead of recording a removal. With
// both lists empty, finishing closes the screen without a request and without calling the change
// block.
TEST_F(GroupChooser, TickAndUntickSendsNothing) {
  http->on("POST", items()).json(goodsPage(1, 3, 3));
  open(0);
  ASSERT_TRUE(tapRow(1));
  ASSERT_TRUE(tapRow(1));
  EXPECT_EQ(doneTitle(), "完成(0)");
  EXPECT_EQ(chooser->addGoods().size() + chooser->removeGoods().size(), 0u);
  const auto sent = http->requests().size();
  ASSERT_TRUE(finish());
  EXPECT_EQ(http->requests().size(), sent);
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(changes, 0);
}

// Unticking a member would take the count from 0 to -1; the title stops at 0.
TEST_F(GroupChooser, CountNeverGoesBelowZero) {
  http->on("POST", items()).json(goodsPage(1, 2, 2, 3));  // both in the group, yet the count handed in is 0
  open(0);
  ASSERT_TRUE(tapRow(0));
  EXPECT_EQ(doneTitle(), "完成(0)");
}

// Adds first, then removes; each failure keeps the chooser open with what is still to send.
TEST_F(GroupChooser, FailedAddOrRemovalKeepsTheChooserWithItsLists) {
  http->on("POST", items()).json(goodsPage(1, 4, 4, 3));  // goods 1 and 2 are in the group
  // Replies marked once are used up first and the lasting one answers from then on. So the first
  // add fails and the second works, and the first removal is refused and the second works.
  http->on("POST", path("mzv.items.update/1.0.0/tag")).once().fail(7);
  http->on("POST", path("mzv.items.update/1.0.0/tag")).json(ok());
  http->on("POST", path("mzv.items.tag/1.0.0/delete")).once().json(ok(false));
  http->on("POST", path("mzv.items.tag/1.0.0/delete")).json(ok());
  open(2);
  // Goods 4 is ticked before goods 3, which lets the test tell ticking order from id order in the
  // text that is sent.
  ASSERT_TRUE(tapRow(3));
  ASSERT_TRUE(tapRow(2));
  ASSERT_TRUE(tapRow(0));
  const auto before = http->requests().size();

  ASSERT_TRUE(finish());
  EXPECT_EQ(toasts, std::vector<std::string>{"编辑商品失败"});
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(http->requests().size(), before + 1);  // no removal after a failed add
  EXPECT_EQ(chooser->addGoods().joined(), "4,3");
  EXPECT_EQ(chooser->removeGoods().joined(), "1");

  ASSERT_TRUE(finish());
  // The second try sends two requests, the addition and then the removal, so they are the last two
  // in the record.
  const auto sent = http->requests();
  EXPECT_EQ(sent[sent.size() - 2].parameters().at("tag_ids"), "100");
  EXPECT_EQ(sent[sent.size() - 2].parameters().at("num_iids"), "4,3");
  EXPECT_EQ(sent.back().parameters().at("num_iids"), "1");
  EXPECT_EQ(sent.back().parameters().at("tag_id"), "100");
  EXPECT_EQ(toasts.back(), "编辑商品失败");
  EXPECT_EQ(changes, 1);  // the add went through
  EXPECT_TRUE(isOpen());  // the refused removal keeps the unticks
  // Sent additions leave the list at once, even though the removal after them was refused.
  // Otherwise the third try would add goods 4 and 3 again.
  EXPECT_EQ(chooser->addGoods().size(), 0u);
  EXPECT_EQ(chooser->removeGoods().joined(), "1");

  ASSERT_TRUE(finish());
  EXPECT_EQ(http->requests().size(), sent.size() + 1);  // only the removal again
  EXPECT_EQ(http->requests().back().path, path("mzv.items.tag/1.0.0/delete"));
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(isOpen());
}

// The same reply serves the list and the search, but as new items. A tick set on one has to show
// on the other, so it must hang on the goods and not on the row or the item object.
TEST_F(GroupChooser, TicksAreSharedWithTheSearch) {
  http->on("POST", items()).json(goodsPage(1, 5, 5));
  open(0);
  ASSERT_TRUE(tapRow(1));  // goods 2
  chooser->searchBar()->setText("鞋");
  chooser->searchBarSearchButtonClicked(*chooser->searchBar());
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("q"), "鞋");
  ASSERT_TRUE(chooser->searchMode());
  EXPECT_TRUE(chooser->isTicked(chooser->shownList().items()[1]));
  ASSERT_TRUE(tapRow(3));  // goods 4, in the result
  // In search mode a pull repeats the search with its text instead of going back to the whole
  // list.
  chooser->normalTableView()->refreshControl()->sendActions(platform::kValueChanged);  // pulls the search again
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("q"), "鞋");
  EXPECT_FALSE(chooser->normalTableView()->refreshControl()->isRefreshing());
  chooser->searchBarCancelButtonClicked(*chooser->searchBar());
  EXPECT_FALSE(chooser->searchMode());
  EXPECT_EQ(chooser->searchBar()->text(), "");
  // Goods 4 was ticked in the search result and shows its tick in the whole list after cancelling.
  EXPECT_TRUE(chooser->isTicked(chooser->shownList().items()[3]));
  EXPECT_EQ(chooser->addGoods().joined(), "2,4");
  EXPECT_EQ(doneTitle(), "完成(2)");
}

// The whole list has 45 goods in pages of 20, 20 and 5, the search 25 in pages of 20 and 5. The
// footer stays open as long as fewer goods are loaded than the total says.
TEST_F(GroupChooser, PagesFollowTheTotalOfEachList) {
  http->on("POST", items()).once().json(goodsPage(1, 20, 45));
  http->on("POST", items()).once().json(goodsPage(21, 20, 45));
  http->on("POST", items()).once().json(goodsPage(41, 5, 45));
  http->on("POST", items()).once().json(goodsPage(1, 20, 25));
  http->on("POST", items()).once().fail(7);
  http->on("POST", items()).once().json(goodsPage(21, 5, 25));
  open(0);
  for (int page = 2; page <= 3; ++page) {
    ASSERT_TRUE(canLoadMore());
    loadMore();
    EXPECT_EQ(http->requests().back().parameters().at("page_no"), std::to_string(page));
  }
  EXPECT_EQ(chooser->shownList().items().size(), 45u);
  EXPECT_FALSE(canLoadMore());

  chooser->search("x");
  mztest::settle();
  ASSERT_TRUE(canLoadMore());
  loadMore();  // fails: the toast, and scrolling down tries again
  EXPECT_EQ(toasts, std::vector<std::string>{"服务器请求错误"});
  ASSERT_TRUE(canLoadMore());
  loadMore();
  // The failed page was not counted, so the next pull asks for page 2 again and not for page 3.
  EXPECT_EQ(http->requests().back().parameters().at("page_no"), "2");
  EXPECT_EQ(chooser->shownList().items().size(), 25u);
  EXPECT_FALSE(canLoadMore());
}

// The search shows in the same table: a pull asks the search's next page, and cancelling it shows
// the pages of the whole list again without asking for them.
TEST_F(GroupChooser, CancellingTheSearchShowsTheKeptPagesWithoutARequest) {
  // The order of these replies is the order of the steps below: two pages of the whole list, two
  // of the first search, an empty second search, then the third page of the whole list.
  http->on("POST", items()).once().json(goodsPage(1, 20, 45));
  http->on("POST", items()).once().json(goodsPage(21, 20, 45));
  http->on("POST", items()).once().json(goodsPage(101, 20, 25));
  http->on("POST", items()).once().json(goodsPage(121, 5, 25));
  http->on("POST", items()).once().json(goodsPage(1, 0, 0));
  http->on("POST", items()).once().json(goodsPage(41, 5, 45));
  open(0);
  loadMore();
  auto& table = *chooser->normalTableView();
  auto searchFor = [&](const char* text) {
    chooser->searchBar()->setText(text);
    chooser->searchBarSearchButtonClicked(*chooser->searchBar());
    mztest::settle();
  };
  auto cancel = [&] {
    const auto asked = http->requests().size();
    chooser->searchBarCancelButtonClicked(*chooser->searchBar());
    mztest::settle();
    EXPECT_EQ(http->requests().size(), asked) << "the kept pages ask nothing";
    // Two pages of 20 were loaded before the search. The open footer shows that the list's own
    // total of 45 is back too, since the search had closed it.
    EXPECT_EQ(table.numberOfRows(0), 40);
    EXPECT_TRUE(canLoadMore());
  };

  searchFor("x");
  ASSERT_TRUE(canLoadMore());
  loadMore();
  const auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent.at("q"), "x");
  EXPECT_EQ(sent.at("page_no"), "2");
  EXPECT_EQ(table.numberOfRows(0), 25);
  EXPECT_FALSE(canLoadMore());
  cancel();

  searchFor("none");
  EXPECT_EQ(table.numberOfRows(0), 0);
  // The empty indicator is one shared view, so it must be taken off the table when the search
  // ends, or it would lie over the kept rows.
  EXPECT_EQ(MZViewControllerLoader::sharedInstance().emptyIndicator()->superview(), chooser->normalTableView());
  cancel();
  EXPECT_EQ(MZViewControllerLoader::sharedInstance().emptyIndicator()->superview(), nullptr);

  // Two searches have come between, yet the whole list goes on at page 3 with no search text: 40
  // rows and 5 more make 45.
  loadMore();
  EXPECT_EQ(http->requests().back().parameters().count("q"), 0u);
  EXPECT_EQ(http->requests().back().parameters().at("page_no"), "3");
  EXPECT_EQ(table.numberOfRows(0), 45);
}

// The group's goods screen opens the chooser from its bottom bar and reloads after each change.
TEST_F(GroupChooser, OpensFromTheGroupGoodsAndReloadsThem) {
  // One lasting reply answers both the group's screen and the chooser, since they ask at the same
  // path. Goods 1 and 2 count as members in it and goods 3 does not.
  http->on("POST", items()).json(goodsPage(1, 3, 3, 3));
  http->on("POST", path("mzv.items.tag/1.0.0/delete")).json(ok());
  auto navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  window = ui::showInWindow(navigation);
  auto goods = MZEditGoodsInTheGroupViewController::make(kGroup, "A", true);
  navigation->pushViewController(goods, false);
  mztest::settle();
  ASSERT_TRUE(ui::tap(*goods->chooseButtonToolBar()->chooseBtn));
  mztest::settle();
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(goods->presentedViewController());
  ASSERT_TRUE(presented);
  chooser = std::dynamic_pointer_cast<MZChooseGoodInTheGroupViewController>(presented->topViewController());
  ASSERT_TRUE(chooser);
  // The 3 is the total that the group's screen had read and passed on, not the number of ticked
  // rows, which is 2.
  EXPECT_EQ(doneTitle(), "完成(3)");
  ASSERT_TRUE(tapRow(0));
  const auto before = http->requests().size();
  ASSERT_TRUE(ui::tap(*chooser->rightBarButtonItem()));
  mztest::settle();
  EXPECT_EQ(http->requests().size(), before + 2);  // the removal, then the group's first page again
  EXPECT_EQ(http->requests().back().parameters().at("page_no"), "1");
  EXPECT_EQ(goods->presentedViewController(), nullptr);
}

}  // namespace
