/*
 * These tests drive the goods list screen end to end: they script the gateway's replies, act on
 * the screen as a user would, and compare rows, cached pages, sent requests, alerts and toasts. A
 * test scripts its replies, calls open(), acts, lets pending work finish with settle(), and then
 * checks. A reply may be held back to stage a race, such as ticks changed or a new search begun
 * while a request runs. The data manager, the share sheet and the row menu are shared instances,
 * so tests count against a starting number or subscribe for their own length. The two
 * parameterized suites near the end run one goods action from several places and expect the same
 * event and the same lists after it.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/ScreenText.h"

#include "tests/support/SessionSupport.h"

#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZProductCell.h"
#include "goods/lists/screens/MZProductListViewController.h"
#include "goods/lists/screens/MZProductWebController.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "goods/lists/screens/MZTagSettingController.h"
#include "goods/lists/screens/OmbrMenuAddition.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZProgressHUD.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "ui/UITableView+Background.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"

namespace {

using nlohmann::json;
using platform::IndexPath;
namespace ui = mztest::ui;

// Parses the fixture file anew on each call, so a caller can edit its item without touching
// another's. The tests rely on what this item holds: id 301, on sale with stock, and in group 4. A
// change to the fixture file therefore shifts their expected values.
json goodsItem() {
  std::ifstream in(std::filesystem::path(MZ_TEST_DATA_DIR) / ".." / "fixtures" / "goods-page.json");
  return json::parse(in)["response"]["items"][0];
}

// `count` goods from `firstId` on; `change` edits each one.
json goodsPage(int firstId, int count, const std::function<void(json&)>& change = {}) {
  // Each good is a full copy of the fixture item with its own id and address, so the pictures,
  // price and groups are the same on every row. With firstId 20 and count 3 the ids are 20, 21 and
  // 22.
  auto items = json::array();
  for (int i = 0; i < count; ++i) {
    auto item = goodsItem();
    item["num_iid"] = firstId + i;
    // The address has both a query and a fragment, so the preview test can check that its extra
    // query item lands between the two.
    item["detail_url"] = "https://shop.example/d/" + std::to_string(firstId + i) + "?from=list#top";
    // The change runs after the id and the address are set, so it can read the id to pick out one
    // good, as the supplier test does, or overwrite either value.
    if (change) change(item);
    items.push_back(item);
  }
  // The total is this page's own count, not that of a longer list. A page of 19 thus reports 19 in
  // total and the list still offers more, so paging here does not rest on the total.
  return {{"response", {{"total_results", count}, {"items", items}}}};
}

// The visible alert's message, or a marker when none shows.
std::string alertMessage() {
  // The marker makes a comparison fail with readable text when no alert shows, instead of reading
  // through a null alert. It also never equals a real message the tests expect.
  auto alert = ui::visibleAlert();
  return alert ? alert->message : "(no alert)";
}
std::string alertTitle() {
  auto alert = ui::visibleAlert();
  return alert ? alert->title : "(no alert)";
}

// The reply scripted for a delete, a delisting, a listing or a regroup that the gateway accepts.
// Lists must take the new state from the action itself, as this body holds no goods.
json success() { return {{"response", {{"is_success", true}}}}; }

// Keeps the order of the rows, so a comparison with an expected vector checks the positions as
// well as the members.
std::vector<std::int32_t> ids(const std::vector<MZProductModel>& items) {
  std::vector<std::int32_t> out;
  for (const auto& item : items) out.push_back(item.num_iid);
  return out;
}

// Choosing kLatest counts as showing the whole list, so its first page is cached, while a page of
// kShoes is not. kLatest is also the group the button falls back to when the chosen one is
// deleted.
const MZTagModel kLatest = goodstest::group(1, "最新", 1);
const MZTagModel kHidden = goodstest::group(2, "列表中隐藏", 2);
const MZTagModel kShoes = goodstest::group(10, "鞋");

// Needs no screen or gateway: the fixture item is turned into a model and handed to the static
// helpers directly.
TEST(GoodsShareHandBack, TheCustomerMessageAndTheSharedAddress) {
  auto product = platform::fromJson<MZProductModel>(goodsItem()).value();
  product.title = "杯";
  product.price = "9.90";
  const auto withLink = MZGoodsShareHandBack::sendContent(product, "https://s.example/x");
  EXPECT_EQ(withLink.content, "301");
  EXPECT_EQ(withLink.customerContent, "【杯】https://s.example/x");
  // The card travels as a string of JSON inside the content, so it is parsed before its fields are
  // compared. Its link is the item's own share address, not the address passed to sendContent,
  // which appears in the customer message.
  const auto card = json::parse(withLink.contentForPeloraUser);
  EXPECT_EQ(card.at("link"), "https://shop.example/s/301");
  EXPECT_EQ(card.at("desc"), "9.90");
  EXPECT_EQ(card.at("cover"), "https://img.example/301_t.jpg");
  // With an empty address the message is just the bracketed title, with nothing after it.
  EXPECT_EQ(MZGoodsShareHandBack::sendContent(product, "").customerContent, "【杯】");

  EXPECT_EQ(MZGoodsShareHandBack::shareUrl(product), "https://shop.example/s/301");
  // An absent and an empty share address are two different states of the optional field, and both
  // must fall back to the item's detail address. A test for presence alone would return the empty
  // string in the second case.
  product.share_url.reset();
  EXPECT_EQ(MZGoodsShareHandBack::shareUrl(product), "https://shop.example/d/301");
  product.share_url = "";
  EXPECT_EQ(MZGoodsShareHandBack::shareUrl(product), "https://shop.example/d/301");
}

// Fixture for the goods list screen. The scripted gateway `http`, the recorded `toasts` and path()
// come from the base fixture. A test scripts its replies before open(), because opening already
// sends the on-sale request and waits for the outcome.
class GoodsManagement : public goodstest::GoodsScreenTest {
 protected:
  // The base set-up runs first, as the steps after it build on its environment. Screens are
  // registered before a test opens or navigates to one.
  void SetUp() override {
    GoodsScreenTest::SetUp();
    MZProductListViewController::registerScreens();
    MZWebViewController::registerScreens();
    // The groups are cached: opening the screen asks nothing but the on-sale page.
    CoreDataManagerTag::updateTagsArray({kLatest, kHidden, kShoes});
    // Lets the group write finish before a test opens the screen, so the group button can show the
    // cached latest group.
    mztest::settle();
  }

  // Turn a gateway method name into the request path the scripted server matches on. The sold-out
  // list and the warehouse list both ask inventory(), so one scripted reply there can serve either
  // of them.
  std::string onSale() const { return path("mzv.items.onsale/1.0.0/get"); }
  std::string inventory() const { return path("mzv.items.inventory/1.0.0/get"); }
  std::string search() const { return path("mzv.items/1.0.0/get"); }

  // Puts the screen above a plain root controller, so that it has a navigation bar and a stack on
  // which previews can be pushed and popped. On return, whatever has an answer ready is done,
  // while a held reply is still pending. Calling it again builds a new screen and replaces all
  // three members, as the batch shelf test does once per case.
  void open() {
    screen = MZProductListViewController::make();
    navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = ui::showInWindow(navigation);
    navigation->pushViewController(screen, false);
    mztest::settle();
  }
  // Index 0 is the on-sale list, 1 the sold-out list and 2 the warehouse. The index is not
  // checked, so it must lie within the screen's lists.
  std::shared_ptr<MZProductTableController> list(std::size_t index = 0) const { return screen->productTableArray()[index]; }
  // What a tap does depends on the screen's mode: in batch mode it ticks or unticks the row,
  // otherwise it opens the goods preview.
  bool tapRow(long row, std::size_t listIndex = 0) {
    return ui::selectRow(*list(listIndex)->tableView(), IndexPath::forRow(row, 0));
  }

  // Reads the cached on-sale page back through the data manager, not from the screen. The ids come
  // back highest first in these tests, unlike the rows: a page of 1, 2, 3 reads as 3, 2, 1. A read
  // that fails gives an empty vector, the same as an empty cache.
  std::vector<std::int32_t> cachedOnSale() {
    std::vector<std::int32_t> out;
    MZProductDataManager::sharedInstance().loadOnSaleFromCacheWithBlock(
        {[&](platform::Result<std::vector<MZProductModel>> got) {
           if (got) out = ids(got.value());
         },
         "read on-sale cache"});
    // The callback writes to the local vector by reference, so it must have run before this
    // function returns. Without the wait the result could also be copied out before it is filled.
    mztest::settle();
    return out;
  }

  // The fixture holds the screen, its navigation and the window itself, so a test can still look
  // at them after a page is pushed or popped.
  std::shared_ptr<MZProductListViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
};

TEST_F(GoodsManagement, OpensWithTheCachedPageThenTheServersAndPagesWhileAPageHeldMoreThan18) {
  // Replies marked once() are used up in the order they are scripted: 19 goods for the opening, 18
  // for page 2 and 18 for the refresh.
  http->on("POST", onSale()).once().json(goodsPage(1, 19));
  http->on("POST", onSale()).once().json(goodsPage(20, 18));
  http->on("POST", onSale()).once().json(goodsPage(1, 18));
  open();
  EXPECT_EQ(screen->title(), "商品管理");
  EXPECT_EQ(screen->toolView()->speicialButton()->currentTitle(), "最新");  // the cached latest group
  ASSERT_EQ(list()->items().size(), 19u);
  EXPECT_EQ(http->requests().back().parameters().count("tag_id"), 0u);  // asked before the groups were read
  EXPECT_EQ(http->requests().back().parameters().at("page_size"), "20");
  EXPECT_EQ(cachedOnSale().size(), 19u);
  // 19 goods are one fewer than the page size of 20 and still leave the footer open. The end is
  // reached at 18 or fewer, so the list does not stop at the first page that is merely short.
  EXPECT_TRUE(goodstest::footerOpen(*list()->tableView()));

  triggerInfiniteScrollingForPosition(*list()->tableView(), TrelInfiniteScrollingPositionBottom);
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("page_no"), "2");
  // Page 2 is appended to what is there: 19 and 18 make 37.
  EXPECT_EQ(list()->items().size(), 37u);
  EXPECT_FALSE(goodstest::footerOpen(*list()->tableView()));  // 18 ends the list
  EXPECT_EQ(cachedOnSale().size(), 19u);  // only the first page is kept

  // A refresh asks for the first page again and replaces the rows: the 37 become 18, they do not
  // grow to 55. As 18 goods end a list, the footer stays closed.
  list()->refresh();
  mztest::settle();
  EXPECT_EQ(list()->items().size(), 18u);
  EXPECT_FALSE(goodstest::footerOpen(*list()->tableView()));
  EXPECT_EQ(http->requests().size(), 3u);  // the other lists wait until they are shown
}

// Drawn as printed: the search field and the state tabs lie below the navigation bar on the first
// opening, and the screen reaches the window's bottom (no blank band under the add button).
TEST_F(GoodsManagement, TheFieldAndTabsLieBelowTheBarAndTheScreenReachesTheBottom) {
  // Without once() the reply stands for each request to that path, so the test does not depend on
  // how often the list asks.
  http->on("POST", onSale()).json(goodsPage(1, 2));
  open();
  const double bar = ui::windowBottom(*navigation->navigationBar());
  EXPECT_GE(ui::windowTop(*screen->searchBar()), bar);
  EXPECT_GE(ui::windowTop(*list()->tableView()), bar);
  // The screen and the add bar must both end exactly at the window's height. Comparing with the
  // window, not with each other, catches a gap they would share.
  EXPECT_EQ(ui::windowBottom(*screen->view()), window->bounds().height());
  EXPECT_EQ(ui::windowBottom(*screen->addProductView()), window->bounds().height());
}

// Scrolled down, the list takes the search field's place: the field goes up out of the screen,
// not under the navigation bar, where it would be read and could not be touched.
TEST_F(GoodsManagement, TheSearchFieldScrolledAwayIsNotLeftUnderTheBar) {
  http->on("POST", onSale()).json(goodsPage(1, 18));
  open();
  auto table = list()->tableView();
  // The rows must be more than 200 points taller than the table, or an offset of 200 would lie
  // past the end of the content and the scroll below would prove nothing.
  ASSERT_GT(table->contentSize().height, table->bounds().height() + 200);
  table->setContentOffset({0, 200});
  mztest::settle();
  // Makes sure the field really moved up past the bar's lower edge. If it had stayed in place, the
  // absence checked next would have another cause.
  ASSERT_LT(ui::windowTop(*screen->searchBar()), ui::windowBottom(*navigation->navigationBar()));
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  // The placeholder text must be missing from the warnings as well as from the text. Text that is
  // drawn but covered could show up in the first without being part of the second.
  for (const auto& warning : shown.warnings) EXPECT_EQ(warning.find("搜索商品"), std::string::npos) << warning;
  EXPECT_EQ(shown.text().find("搜索商品"), std::string::npos) << shown.text();
  table->setContentOffset({0, 0});
  mztest::settle();
  EXPECT_GE(ui::windowTop(*screen->searchBar()), ui::windowBottom(*navigation->navigationBar()));
}

// A search hides the navigation bar: the field moves down out of the status bar's strip, the lists
// still reach the add bar, and the results scrolled pass under the field and its 取消, never over
// them.
TEST_F(GoodsManagement, TheSearchLiesBelowTheStatusBarAndItsResultsPassUnderTheField) {
  http->on("POST", onSale()).json(goodsPage(1, 2));
  http->on("POST", search()).json(goodsPage(100, 20));
  open();
  // The top of the navigation bar marks the lower edge of the status bar's strip. It is measured
  // now because the search hides the bar. The strip must have some height, or the comparisons with
  // it below would hold for a field at the very top.
  const double statusBar = ui::windowTop(*navigation->navigationBar());
  ASSERT_GT(statusBar, 0);
  auto field = screen->searchBar()->textField();
  ASSERT_TRUE(ui::type(*field, "tea"));
  mztest::settle();
  // While the words are typed the lists fill the screen down to the add bar, no blank band above it.
  EXPECT_GE(ui::windowTop(*screen->searchBar()), statusBar);
  EXPECT_EQ(ui::windowBottom(*list()->tableView()), ui::windowTop(*screen->addProductView()));
  // Typing alone does not search; the return key sends the words. Only after the reply are there
  // 20 results, enough rows to scroll by 300 below.
  ASSERT_TRUE(ui::pressReturn(*field));
  mztest::settle();
  ASSERT_TRUE(navigation->isNavigationBarHidden());
  ASSERT_EQ(screen->searchController()->items().size(), 20u);
  EXPECT_GE(ui::windowTop(*screen->searchBar()), statusBar);
  auto table = screen->searchController()->tableView();
  EXPECT_GE(ui::windowTop(*table), ui::windowBottom(*screen->searchBar()));
  table->setContentOffset({0, 300});
  mztest::settle();
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  // Any warning about the drawn text fails the test here, and the whole screen text is printed
  // with it, since a warning alone does not show what overlapped.
  for (const auto& warning : shown.warnings) ADD_FAILURE() << warning << "\n" << shown.text();
  EXPECT_NE(shown.text().find("取消"), std::string::npos) << shown.text();

  ASSERT_TRUE(ui::tapButton("取消"));
  mztest::settle();
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  EXPECT_GE(ui::windowTop(*screen->searchBar()), ui::windowBottom(*navigation->navigationBar()));
}

TEST_F(GoodsManagement, AnEmptyOrFailedPageShowsItsTextAndKeepsWhatItHad) {
  // Four replies for four requests, in order: two goods, a lost connection, a body whose id is the
  // text "x" and so does not read as goods, and a valid page with none.
  http->on("POST", onSale()).once().json(goodsPage(1, 2));
  http->on("POST", onSale()).once().fail(-1001, "timed out");
  http->on("POST", onSale()).once().json({{"response", {{"items", json::array({{{"num_iid", "x"}}})}}}});
  http->on("POST", onSale()).once().json(goodsPage(1, 0));
  open();
  for (int i = 0; i < 2; ++i) {  // a lost connection, then a reply that does not read
    // Clearing the toasts each round lets the comparison with a one-element vector prove that each
    // failure shows exactly one message.
    toasts.clear();
    list()->refresh();
    mztest::settle();
    EXPECT_EQ(list()->items().size(), 2u);  // the rows stay
    EXPECT_EQ(toasts, std::vector<std::string>{"服务器请求错误"});
  }
  // A valid page with no goods differs from a failure: it empties the rows and the cached page and
  // shows the empty text, where the two failures before it kept the rows.
  list()->refresh();
  mztest::settle();
  EXPECT_TRUE(list()->items().empty());
  EXPECT_TRUE(list()->showsEmptyText());
  EXPECT_EQ(list()->emptyText().second, "点击下方“添加商品”哦~");
  EXPECT_TRUE(cachedOnSale().empty());
}

// The other lists read their cached pages at load. Those reads answer no request: the on-sale
// list's HUD stays until its own page comes, or until the screen goes.
TEST_F(GoodsManagement, OnlyAListsOwnAnswerOrLeavingTakesItsHUDDown) {
  // The sold-out goods are put into the cache before the screen exists, so its second list has
  // something to read at load while the on-sale request is still unanswered.
  auto soldOut = platform::fromJson<MZProductResponse>(goodsPage(500, 2)["response"]);
  ASSERT_TRUE(soldOut);
  MZProductDataManager::sharedInstance().setSoldoutProducts(soldOut->items);
  mztest::settle();
  // A held reply waits until releaseHeld(), which keeps the on-sale list loading through the
  // checks below.
  http->on("POST", onSale()).hold().json(goodsPage(1, 3));
  auto& app = platform::Application::shared();
  auto hud = MZProgressHUD::shared();
  open();
  // The sold-out list already has its two cached goods, yet the HUD and the network indicator
  // stay. If any finished read took them down, they would be gone by now.
  EXPECT_EQ(list(1)->items().size(), 2u);  // the sold-out list shows its cached page
  EXPECT_TRUE(hud->isVisible());
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());

  // Pushing another page makes the goods screen disappear. The request is still held, so only
  // leaving can have removed the HUD.
  navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
  mztest::settle();
  EXPECT_FALSE(hud->isVisible());
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());

  navigation->popViewController(false);
  mztest::settle();
  // After the return no list has its top view, not even the sold-out list with its two cached
  // rows: rows from the cache do not bring it.
  for (const auto& l : screen->productTableArray()) EXPECT_FALSE(l->tableView()->viewWithTag(kTableTopViewTag));
  // The request outlived leaving and returning: its late answer still fills the on-sale list with
  // three goods.
  http->releaseHeld();
  mztest::settle();
  EXPECT_EQ(list()->items().size(), 3u);
  EXPECT_TRUE(list()->tableView()->viewWithTag(kTableTopViewTag));  // once a first page brought goods
  EXPECT_FALSE(list(1)->tableView()->viewWithTag(kTableTopViewTag));
}

// A group's first page must not become the cached whole list: the next opening would show one
// group's goods as all goods.
TEST_F(GoodsManagement, OnlyThePageOfTheWholeListIsCached) {
  http->on("POST", onSale()).once().json(goodsPage(1, 3));
  http->on("POST", onSale()).once().json(goodsPage(50, 2));
  http->on("POST", onSale()).once().json(goodsPage(1, 4));
  open();
  // The page is cached as soon as it arrives. The same three ids must still be there after the
  // group's page below.
  EXPECT_EQ(cachedOnSale(), (std::vector<std::int32_t>{3, 2, 1}));

  // Calls the handler the group choice would call, which filters the lists and asks for the first
  // page with that group's id.
  screen->didChooseTag(kShoes);
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("tag_id"), "10");
  // The rows now show goods 50 and 51 while the cache keeps 1, 2 and 3: what is shown and what is
  // cached may differ while a group filters the list.
  EXPECT_EQ(ids(list()->items()), (std::vector<std::int32_t>{50, 51}));
  EXPECT_EQ(screen->toolView()->speicialButton()->currentTitle(), "鞋");
  EXPECT_EQ(cachedOnSale(), (std::vector<std::int32_t>{3, 2, 1}));

  // Back on the latest group the page counts as the whole list again, so its four goods replace
  // the cached three.
  screen->didChooseTag(kLatest);
  mztest::settle();
  EXPECT_EQ(cachedOnSale(), (std::vector<std::int32_t>{4, 3, 2, 1}));
}

// The group button falls back to the default group; every list must follow it, not only the shown one.
TEST_F(GoodsManagement, DeletingTheFilteringGroupGivesEveryListTheDefaultGroup) {
  http->on("POST", onSale()).json(goodsPage(1, 3));
  open();
  screen->didChooseTag(kShoes);
  mztest::settle();
  // The choice must have reached every list, including those not yet shown. Otherwise the check
  // after the deletion could pass on lists that never had the group.
  for (const auto& l : screen->productTableArray()) ASSERT_EQ(l->selectedTag()->id, 10);

  // Deleting the group in use does three things: the button shows the default group, every list
  // takes it as its filter, and the shown list asks again, now with id 1.
  screen->didDeleteTag(kShoes);
  mztest::settle();
  EXPECT_EQ(screen->toolView()->speicialButton()->currentTitle(), "最新");
  for (const auto& l : screen->productTableArray()) {
    ASSERT_TRUE(l->selectedTag());
    EXPECT_EQ(l->selectedTag()->id, kLatest.id);
  }
  EXPECT_EQ(http->requests().back().parameters().at("tag_id"), "1");

  // Another group's deletion changes no filter.
  const auto before = http->requests().size();
  // Group 11 filters nothing here, so its deletion must not cost a request.
  screen->didDeleteTag(goodstest::group(11, "帽"));
  mztest::settle();
  EXPECT_EQ(http->requests().size(), before);
}

// What the edit form tells once it saved an item: each list keeps, takes in or drops the item as its
// listing, stock and the group shown say, and the cached page follows; nothing is asked again.
TEST_F(GoodsManagement, ASavedItemGoesToTheListItBelongsInAndLeavesTheOthers) {
  using Kind = MZProductDataManager::ItemChange::Kind;
  const auto inShoes = [](json& item) { item["item_tags"] = json::array({platform::toJson(kShoes)}); };
  // The second on-sale reply is kept for the group chosen near the end. Until then the events
  // alone must change the lists.
  http->on("POST", onSale()).once().json(goodsPage(1, 3));
  http->on("POST", inventory()).once().json(goodsPage(20, 1, [](json& item) { item["is_listing"] = false; }));
  http->on("POST", onSale()).once().json(goodsPage(50, 2, inShoes));
  open();
  // Showing the warehouse once loads its single good, 20. A list takes part in the checks below
  // with real rows only after it has been loaded.
  screen->changeList(2);
  mztest::settle();
  screen->changeList(0);
  const auto asked = http->requests().size();
  // Builds a fresh fixture item for each event, so nothing carries over from an earlier one. An
  // item meant to be in the warehouse must be marked as not listed each time, even if it was told
  // so before.
  const auto tell = [&](Kind kind, int id, const std::function<void(json&)>& change) {
    auto item = goodsItem();
    item["num_iid"] = id;
    if (change) change(item);
    MZProductDataManager::sharedInstance().notifyItemChanged({kind, platform::fromJson<MZProductModel>(item).value()});
    mztest::settle();
  };
  using Ids = std::vector<std::int32_t>;

  tell(Kind::Created, 9, {});  // listed with stock: on sale, first
  EXPECT_EQ(ids(list()->items()), (Ids{9, 1, 2, 3}));
  EXPECT_EQ(cachedOnSale(), (Ids{9, 3, 2, 1}));
  // Not listed, so the on-sale list ignores it and the warehouse puts it before good 20.
  tell(Kind::Created, 10, [](json& item) { item["is_listing"] = false; });
  EXPECT_EQ(ids(list()->items()), (Ids{9, 1, 2, 3}));
  EXPECT_EQ(ids(list(2)->items()), (Ids{10, 20}));
  tell(Kind::Edited, 2, [](json& item) { item["num"] = 0; });  // sold out
  EXPECT_EQ(ids(list()->items()), (Ids{9, 1, 3}));
  EXPECT_EQ(cachedOnSale(), (Ids{9, 3, 1}));
  // An edited item that still belongs to its list keeps its position and takes the new values: 20
  // stays second with the new title. Were is_listing left out, the fixture's listed state would
  // move it out of the warehouse.
  tell(Kind::Edited, 20, [](json& item) { item["title"] = "改了"; item["is_listing"] = false; });
  ASSERT_EQ(ids(list(2)->items()), (Ids{10, 20}));
  EXPECT_EQ(list(2)->items()[1].title, "改了");
  tell(Kind::Edited, 77, {});  // an edited item no list shows comes with its list's page
  EXPECT_EQ(ids(list()->items()), (Ids{9, 1, 3}));
  EXPECT_EQ(http->requests().size(), asked);

  // A list filtered by a group keeps only what is in it.
  screen->didChooseTag(kShoes);
  mztest::settle();
  ASSERT_EQ(ids(list()->items()), (Ids{50, 51}));
  // Good 50 loses its groups and drops out, 60 carries only the fixture's groups and is not taken
  // in, and 61 is in the group and goes first. From 50, 51 this leaves 61, 51.
  tell(Kind::Edited, 50, [](json& item) { item["item_tags"] = json::array(); });
  tell(Kind::Created, 60, {});
  tell(Kind::Created, 61, inShoes);
  EXPECT_EQ(ids(list()->items()), (Ids{61, 51}));
}

TEST_F(GoodsManagement, SwipingToAListLoadsItOnceAndShowsItsEmptyText) {
  http->on("POST", onSale()).json(goodsPage(1, 3));
  http->on("POST", inventory()).json(goodsPage(1, 0));
  open();
  screen->changeList(2);
  mztest::settle();
  EXPECT_EQ(http->requests().back().parameters().at("banner"), "for_shelved");
  EXPECT_TRUE(list(2)->showsEmptyText());
  EXPECT_EQ(list(2)->emptyText(), (std::pair<std::string, std::string>{"没有任何", "商品哦～"}));
  screen->changeList(0);
  screen->changeList(2);
  mztest::settle();
  // One request for the on-sale list and one for the warehouse. Coming back to the warehouse asks
  // nothing, although its page was empty: an empty answer counts as loaded.
  EXPECT_EQ(http->requests().size(), 2u);
}

// The ticks may change while a batch request runs; the goods it was sent for are the ones removed.
TEST_F(GoodsManagement, ABatchActionRemovesTheGoodsItWasSentFor) {
  http->on("POST", onSale()).json(goodsPage(1, 4));
  // Holding the delete leaves a moment in which the ticks can change between the request and its
  // answer.
  http->on("POST", path("mzv.items/1.0.0/delete")).once().hold().json(success());
  open();
  screen->batchManagement();
  ASSERT_TRUE(screen->isEditing());
  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(tapRow(1));
  ASSERT_TRUE(ui::tap(*screen->customTabbar()->button(MZProductTabbar::kDelete)));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "确定要删除这2个商品吗?");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  ASSERT_EQ(http->heldCount(), 1u);
  // The ids are joined with commas and fixed at this moment, as rows 0 and 1 hold goods 1 and 2.
  EXPECT_EQ(http->requests().back().parameters().at("num_iids"), "1,2");

  // Meanwhile: row 0 unticked, row 2 ticked.
  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(tapRow(2));
  http->releaseHeld();
  mztest::settle();
  EXPECT_EQ(toasts.back(), "商品已删除");
  // At the answer rows 1 and 2 are ticked, which are goods 2 and 3. Removing by the present ticks
  // would leave 1 and 4; removing what was sent leaves 3 and 4.
  EXPECT_EQ(ids(list()->items()), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(cachedOnSale(), (std::vector<std::int32_t>{4, 3}));
  EXPECT_FALSE(screen->isEditing());
  // Swiping between the lists must work again once batch mode has ended.
  EXPECT_TRUE(screen->productScrollView()->isScrollEnabled());
}

TEST_F(GoodsManagement, BatchShelfAsksByListAndAFailureKeepsTheTicks) {
  http->on("POST", onSale()).json(goodsPage(1, 2));
  // This one reply serves both cases, as the sold-out list and the warehouse ask the same path.
  // That is why good 7 is the first row in each.
  http->on("POST", inventory()).json(goodsPage(7, 2));
  // The list decides what the shelf button does: from the sold-out list it delists, from the
  // warehouse it lists. Each case names the title, the question and the gateway method that go
  // together.
  struct Case {
    long list;
    const char* button;
    const char* question;
    const char* method;
  };
  for (const auto& c : {Case{1, "下架", "确定要下架这1个商品吗?", "mzv.items.update/1.0.0/delisting"},
                        Case{2, "上架", "确定要上架这1个商品吗?", "mzv.items.update/1.0.0/listing"}}) {
    // An error reply from the gateway still arrives as an ordinary answer. Its message, "busy",
    // must reach the user as the toast.
    http->on("POST", path(c.method)).once().json({{"error_response", {{"code", 50}, {"msg", "busy"}}}});
    open();
    screen->changeList(c.list);
    mztest::settle();
    screen->batchManagement();
    auto shelf = screen->customTabbar()->button(MZProductTabbar::kShelves);
    EXPECT_EQ(shelf->currentTitle(), c.button);
    ASSERT_TRUE(ui::tap(*shelf));
    // With no row ticked the button asks for a choice and sends nothing. The same button is tapped
    // again below with one row ticked and then asks for confirmation.
    EXPECT_EQ(alertTitle(), "请选择商品");  // nothing ticked yet
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    ASSERT_TRUE(tapRow(0, static_cast<std::size_t>(c.list)));
    ASSERT_TRUE(ui::tap(*shelf));
    EXPECT_EQ(alertMessage(), c.question);
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    mztest::settle();
    EXPECT_EQ(http->requests().back().parameters().at("num_iids"), "7");
    EXPECT_EQ(toasts.back(), "busy");
    EXPECT_TRUE(screen->isEditing());
    // After a failure the screen stays in batch mode with good 7 ticked, so the action can be
    // tried again without ticking anew.
    EXPECT_EQ(list(static_cast<std::size_t>(c.list))->getSelectedNumIIds().num_iids, "7");
    screen->cancelAction();
  }
}

TEST_F(GoodsManagement, RegroupingOpensTheGroupChoiceAndItsSaveEndsBatchEditing) {
  http->on("POST", onSale()).json(goodsPage(1, 3));
  http->on("GET", path("mzv.itemcategories.tags/1.0.0/get"))
      .json({{"response", {{"tags", json::array({platform::toJson(kShoes), platform::toJson(goodstest::group(12, "帽"))})}}}});
  http->on("POST", path("mzv.items.update/1.0.0/tag")).json(success());
  open();
  screen->batchManagement();
  // Row 2 is ticked before row 0, yet the goods are handed on as 1, 3: they follow the order of
  // the list, not of the ticks. The groups below do the opposite and keep the order in which they
  // were ticked.
  ASSERT_TRUE(tapRow(2));
  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(ui::tap(*screen->customTabbar()->button(MZProductTabbar::kChangeGroup)));
  mztest::settle();
  auto settings = std::dynamic_pointer_cast<MZTagSettingController>(navigation->topViewController());
  ASSERT_TRUE(settings);
  EXPECT_EQ(ids(settings->theProducts), (std::vector<std::int32_t>{1, 3}));
  ASSERT_EQ(settings->groupList().size(), 2u);
  // Row 1 is group 12 and row 0 is group 10, so ticking them in this order must send "12,10".
  ASSERT_TRUE(ui::selectRow(*settings->groupsTableView(), IndexPath::forRow(1, 0)));
  ASSERT_TRUE(ui::selectRow(*settings->groupsTableView(), IndexPath::forRow(0, 0)));
  ASSERT_TRUE(ui::tap(*settings->confirmBtn()));
  mztest::settle();
  // Checks that something was sent before taking the last request, because back() on an empty
  // vector is undefined.
  const auto sent = http->requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().parameters().at("tag_ids"), "12,10");  // in the order ticked
  EXPECT_EQ(sent.back().parameters().at("num_iids"), "1,3");
  EXPECT_EQ(toasts.back(), "修改成功");
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_FALSE(screen->isEditing());
}

TEST_F(GoodsManagement, TheGroupMenuEntryOpensTheGroupList) {
  http->on("POST", onSale()).json(goodsPage(1, 1));
  http->on("GET", path("mzv.itemcategories.tags/1.0.0/get"))
      .json({{"response", {{"tags", json::array({platform::toJson(kShoes)})}}}});
  open();
  // Entry 0 of the menu is the group list and entry 1 is batch mode, the order the next test
  // checks by title.
  screen->moreMenuChoose(0);
  mztest::settle();
  auto groups = std::dynamic_pointer_cast<MZGroupManagementViewController>(navigation->topViewController());
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->groupList().size(), 1u);
}

// The bar's 更多 opens the menu with each entry's title drawn inside its own row, clear of the
// menu's left edge, as the screen shows it without any further layout.
TEST_F(GoodsManagement, TheMoreMenuDrawsEachEntryWithinItsRow) {
  http->on("POST", onSale()).json(goodsPage(1, 1));
  open();
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  auto menu = std::dynamic_pointer_cast<platform::PopoverMenu>(screen->moreMenu());
  ASSERT_TRUE(menu && menu->superview());
  // The menu holds two entries of equal height, so half its height is one row: entry 0 must lie
  // between 0 and `row`, entry 1 between `row` and twice that.
  const double row = menu->bounds().height() / 2;
  const std::vector<std::string> entries = {"分组管理", "批量管理"};
  ASSERT_EQ(menu->itemButtons().size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i]);
    // The entry's words as drawn: the label inside the entry's button, read without laying it out.
    const auto& entry = menu->itemButtons()[i];
    std::shared_ptr<platform::Label> title;
    for (const auto& part : entry->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(part)) title = label;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), entries[i]);
    // The label's frame is relative to its button. Adding the button's origin gives its place in
    // the menu, where the row limits are measured.
    const auto at = title->frame().offsetBy(entry->frame().x(), entry->frame().y());
    EXPECT_GE(at.y(), row * static_cast<double>(i));
    EXPECT_LE(at.maxY(), row * static_cast<double>(i + 1));
    EXPECT_GT(at.height(), 0);
    EXPECT_GE(at.x(), 8);
  }
}

// Replies of an earlier search come late; the list shows only the current search.
TEST_F(GoodsManagement, ALateReplyOfAnEarlierSearchIsDropped) {
  http->on("POST", onSale()).json(goodsPage(1, 3));
  // The four search replies in the order they are asked for: "tea" (held), "cup", page 2 of "cup"
  // (held) and "pot". Each begins at its own hundred, so a first id tells which search a row came
  // from.
  http->on("POST", search()).once().hold().json(goodsPage(100, 20));
  http->on("POST", search()).once().json(goodsPage(200, 20));
  http->on("POST", search()).once().hold().json(goodsPage(300, 20));
  http->on("POST", search()).once().json(goodsPage(400, 2));
  open();
  auto results = screen->searchController();
  ASSERT_TRUE(screen->searchBarShouldBeginEditing(*screen->searchBar()));
  screen->searchBar()->setText("  tea\t");
  screen->searchBarSearchButtonClicked(*screen->searchBar());
  // Spaces and tabs around the words are cut off before the search is sent.
  EXPECT_EQ(http->requests().back().parameters().at("q"), "tea");
  screen->searchBar()->setText("cup");
  screen->searchBarSearchButtonClicked(*screen->searchBar());
  mztest::settle();
  // The rows must still begin at 200 and count 20: the late page neither replaces the current
  // results nor is added to them.
  http->releaseHeld();  // the "tea" page arrives after the "cup" page
  mztest::settle();
  EXPECT_EQ(results->items().front().num_iid, 200);
  EXPECT_EQ(results->items().size(), 20u);

  ASSERT_TRUE(goodstest::footerOpen(*results->tableView()));
  // This time the late reply is a further page, not a first one. It must be dropped as well, or
  // goods 300 to 319 would be appended under "pot".
  results->tryLoadMoreData();  // page 2 of "cup", held
  screen->searchBar()->setText("pot");
  screen->searchBarSearchButtonClicked(*screen->searchBar());
  mztest::settle();
  http->releaseHeld();
  mztest::settle();
  EXPECT_EQ(ids(results->items()), (std::vector<std::int32_t>{400, 401}));
  // Two goods end the list. A footer left open would mean that the dropped page of 20 still
  // counted.
  EXPECT_FALSE(goodstest::footerOpen(*results->tableView()));

  // Words made only of spaces are no search, so no request goes out.
  screen->searchBar()->setText("   ");
  const auto sent = http->requests().size();
  screen->searchBarSearchButtonClicked(*screen->searchBar());
  EXPECT_EQ(http->requests().size(), sent);
}

// A search is left by the 取消 its bar shows while it is on, whether it found goods or none: the
// results go, the bar comes back and the lists show again.
TEST_F(GoodsManagement, ASearchIsLeftByItsCancelButton) {
  http->on("POST", onSale()).json(goodsPage(1, 3));
  // An empty result is the harder case for leaving, as there are no rows that show a search is on.
  // The cancel button must not depend on them.
  http->on("POST", search()).json(goodsPage(2, 0));
  open();
  auto bar = screen->searchBar();
  EXPECT_FALSE(bar->cancelButton()) << "no search, no 取消";
  ASSERT_TRUE(screen->searchBarShouldBeginEditing(*bar));
  bar->setText("cup");
  screen->searchBarSearchButtonClicked(*bar);
  mztest::settle();
  auto cancel = bar->cancelButton();
  ASSERT_TRUE(cancel) << "a search on shows its 取消";
  EXPECT_TRUE(cancel->isVisibleInTree());
  EXPECT_EQ(cancel->currentTitle(), "取消");
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  ASSERT_TRUE(ui::tap(*cancel));
  mztest::settle();
  EXPECT_FALSE(bar->cancelButton());
  EXPECT_EQ(bar->text(), "");
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  // The results view is taken out of the view tree, not just hidden, so it cannot cover the lists
  // or catch their touches.
  EXPECT_EQ(screen->searchController()->view()->superview(), nullptr);
}

// Emptying the field takes the results away: the lists under them show again, and the next search
// brings its own results.
TEST_F(GoodsManagement, EmptyingTheSearchFieldShowsTheListsAgain) {
  // The goods on sale and the goods found have different titles, so the captured screen text tells
  // which of the two lists is drawn.
  http->on("POST", onSale()).json(goodsPage(1, 2, [](json& item) { item["title"] = "明前龙井"; }));
  http->on("POST", search()).json(goodsPage(100, 2, [](json& item) { item["title"] = "青瓷茶杯"; }));
  open();
  auto field = screen->searchBar()->textField();
  ASSERT_TRUE(ui::type(*field, "杯"));
  ASSERT_TRUE(ui::pressReturn(*field));
  mztest::settle();
  auto shown = platform::screen::ScreenText::capture().text();
  ASSERT_NE(shown.find("青瓷茶杯"), std::string::npos) << shown;
  ASSERT_EQ(shown.find("明前龙井"), std::string::npos) << shown;

  // Erasing the text, without touching the cancel button, must be enough to bring the lists back.
  ASSERT_TRUE(ui::eraseText(*field));
  mztest::settle();
  shown = platform::screen::ScreenText::capture().text();
  EXPECT_EQ(shown.find("青瓷茶杯"), std::string::npos) << shown;
  EXPECT_NE(shown.find("明前龙井"), std::string::npos) << shown;

  // The same words again must show the results again. This fails if the first search left the
  // results view detached or took the repeated words for no change.
  ASSERT_TRUE(ui::type(*field, "杯"));
  ASSERT_TRUE(ui::pressReturn(*field));
  mztest::settle();
  shown = platform::screen::ScreenText::capture().text();
  EXPECT_NE(shown.find("青瓷茶杯"), std::string::npos) << shown;
}

TEST_F(GoodsManagement, DeletingASearchResultTakesItOutOfTheOnSaleCacheToo) {
  http->on("POST", onSale()).json(goodsPage(1, 3));
  // The search finds goods 2 and 3, which are on sale too. Deleting the first result must leave 3
  // in the results and 3, 1 in the cached page, though the on-sale list was not the one acted on.
  http->on("POST", search()).json(goodsPage(2, 2));
  http->on("POST", path("mzv.item/1.0.0/delete")).json(success());
  open();
  ASSERT_EQ(cachedOnSale(), (std::vector<std::int32_t>{3, 2, 1}));
  auto results = screen->searchController();
  ASSERT_TRUE(screen->searchBarShouldBeginEditing(*screen->searchBar()));
  screen->searchBar()->setText("cup");
  screen->searchBarSearchButtonClicked(*screen->searchBar());
  mztest::settle();
  auto cell = std::dynamic_pointer_cast<MZProductCell>(results->tableView()->cellForRow(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(ui::tap(*cell->actionBT()));
  // The action is copied out and run after the loop, because running it closes the menu whose
  // entries the loop walks through.
  std::function<void()> remove;
  for (const auto& entry : OmbrMenuAddition::sharedMenu().menuView()->menuItems())
    if (entry.title == "删除") remove = entry.action;
  ASSERT_TRUE(remove);
  remove();  // closes the menu
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  EXPECT_EQ(toasts.back(), "删除成功");
  EXPECT_EQ(ids(results->items()), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(cachedOnSale(), (std::vector<std::int32_t>{3, 1}));
}

TEST_F(GoodsManagement, RowMenuRefusesSupplierGoodsAndDelistingTakesTheRowOut) {
  // Only good 1 is marked as a supplier item; the comparison itself gives the true or false that
  // is stored.
  http->on("POST", onSale()).once().json(goodsPage(1, 2, [](json& item) {
    item["is_supplier_item"] = item["num_iid"] == 1;
  }));
  http->on("POST", path("mzv.item.update/1.0.0/delisting")).json(success());
  http->on("POST", path("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "https://t.example/1"}}}});
  // Both picture downloads fail on purpose. The share request must still name the item's pictures,
  // as their addresses come from the item and not from the downloads.
  http->on("GET", "/301.jpg").fail(-1004);
  http->on("GET", "/301_t.jpg").fail(-1004);
  open();
  // Asks the table for the cell each time instead of keeping one, since rows can move or be reused
  // between the steps.
  auto cellOf = [&](long row) {
    return std::dynamic_pointer_cast<MZProductCell>(list()->tableView()->cellForRow(IndexPath::forRow(row, 0)));
  };
  // Runs the entry with this title in the open row menu and tells whether it was there. It returns
  // right after the action, so the loop does not go on over a menu the action has closed.
  auto choose = [](const std::string& title) {
    for (const auto& entry : OmbrMenuAddition::sharedMenu().menuView()->menuItems())
      if (entry.title == title) return entry.action(), true;
    return false;
  };
  ASSERT_TRUE(ui::tap(*cellOf(0)->actionBT()));  // the supplier item
  ASSERT_TRUE(choose("下架"));
  EXPECT_NE(alertMessage().find("供货商商品请登录"), std::string::npos);
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  // Promoting is not refused: the sheet gets the item's address and its pictures in order.
  const auto shares = MZShareController::shareInstance().requests().size();
  ASSERT_TRUE(ui::tap(*cellOf(0)->actionBT()));
  ASSERT_TRUE(choose("推广"));
  ASSERT_EQ(MZShareController::shareInstance().requests().size(), shares + 1);
  const auto& sheet = MZShareController::shareInstance().requests().back();
  EXPECT_EQ(sheet.url, "https://shop.example/s/301");
  EXPECT_EQ(sheet.productImageUrls,
            (std::vector<std::string>{"https://img.example/301.jpg", "https://img.example/301b.jpg"}));
  EXPECT_EQ(sheet.sort.front(), "发送给客户");
  // Takes the sheet away so that the next taps reach the list below it.
  MZShareController::shareInstance().dismissWithAnimation(false);

  ASSERT_TRUE(ui::tap(*cellOf(1)->actionBT()));
  ASSERT_TRUE(choose("下架"));
  EXPECT_EQ(alertMessage(), "确定要下架这个商品吗?");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  // Gathers the id of each delisting request. One entry, "2", proves both that the ordinary good
  // was sent once and that the refused supplier item was not sent at all.
  std::vector<std::string> delisted;
  for (const auto& r : http->requests())
    if (r.path == path("mzv.item.update/1.0.0/delisting")) delisted.push_back(r.parameters().at("num_iid"));
  EXPECT_EQ(delisted, std::vector<std::string>{"2"});  // the supplier item was never sent
  EXPECT_EQ(toasts.back(), "商品已下架");
  EXPECT_EQ(ids(list()->items()), (std::vector<std::int32_t>{1}));
}

TEST_F(GoodsManagement, ACustomerServiceAdminGetsNoCreateBarNoRowButtonsAndNoBatchMode) {
  // The level is stored before the screen opens, because the bar and the row buttons are set up
  // from it.
  mztest::storeLevel(2);  // the gateway's code of customer service
  http->on("POST", onSale()).json(goodsPage(1, 1));
  open();
  EXPECT_TRUE(screen->addProductView()->isHidden());
  // With the add bar hidden, the space kept for it at the bottom goes to zero, so the lists reach
  // down to the edge.
  EXPECT_EQ(screen->bottomSpaceConstraint(), 0);
  auto cell = std::dynamic_pointer_cast<MZProductCell>(list()->tableView()->cellForRow(IndexPath::forRow(0, 0)));
  EXPECT_TRUE(cell->actionBT()->isHidden());
  screen->moreAction();
  ASSERT_TRUE(screen->moreMenu());
  // The menu still offers batch mode to this admin. The refusal comes on choosing it, as an alert,
  // and the screen does not enter batch mode.
  ASSERT_TRUE(ui::tapButton("批量管理", screen->moreMenu()));
  EXPECT_EQ(alertMessage(), "请联系高级管理员进行操作");
  EXPECT_FALSE(screen->isEditing());
}

// Batch mode moves each goods row's content right for its tick: the tick is drawn beside the
// picture, not over it, and the texts and the row's button stay inside the row; leaving batch mode
// brings the picture back to the row's edge.
TEST_F(GoodsManagement, BatchModeMovesTheRowsAsideForTheirTicks) {
  http->on("POST", onSale()).json(goodsPage(1, 2));
  open();
  auto cell = std::dynamic_pointer_cast<MZProductCell>(list()->tableView()->cellForRow(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  // The parts may sit in different parent views, so each one's bounds are converted to the row's
  // coordinates before they are compared.
  const auto inRow = [&](const std::shared_ptr<platform::View>& part) { return part->convertRect(part->bounds(), cell.get()); };
  screen->batchManagement();
  mztest::settle();
  ASSERT_TRUE(screen->isEditing());
  ASSERT_TRUE(cell->checkImageView());
  const auto tick = cell->checkImageView()->frame();
  EXPECT_LE(tick.maxX(), inRow(cell->iconIV()).minX()) << "the tick lies beside the picture";
  // The parts have different view types, so the list names the common base type to let one loop
  // check them all.
  for (const std::shared_ptr<platform::View>& part : std::initializer_list<std::shared_ptr<platform::View>>{
           cell->titleLB(), cell->priceLB(), cell->soldQuantityLabel(), cell->actionBT()}) {
    EXPECT_LE(inRow(part).maxX(), cell->bounds().width());
  }
  auto cancel = screen->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(cancel);
  ASSERT_TRUE(ui::tap(*cancel));
  mztest::settle();
  EXPECT_FALSE(screen->isEditing());
  // Out of batch mode the picture sits 15 points from the row's left edge.
  EXPECT_EQ(inRow(cell->iconIV()).minX(), 15);
}

// Each of the preview's four buttons shows a picture above its title, and the title fits the bar.
TEST_F(GoodsManagement, ThePreviewToolbarDrawsAPictureAboveEachTitle) {
  // The goods are marked as listed because the second button's title depends on it: a listed good
  // offers delisting, an unlisted one listing.
  http->on("POST", onSale()).json(goodsPage(1, 2, [](json& item) { item["is_listing"] = true; }));
  http->on("GET", "/d/1").reply(200, "text/html", "<html><head><title>mug</title></head></html>");
  open();
  ASSERT_TRUE(tapRow(0));
  mztest::settle();
  auto page = std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->toolBarShown());
  const auto& bar = page->toolBarV();
  // Drawn at two pixels to the point, so positions in points are doubled before pixels are read.
  // Pixel rows 12 to 47 below are points 6 to 24 of the bar.
  const auto shot = bar->renderImage(2);
  for (const char* title : {"编辑", "下架", "分组", "删除"}) {
    const auto button = page->toolButton(title);
    ASSERT_TRUE(button) << title;
    const auto frame = button->frame();
    // The picture's band, above the title's.
    int inked = 0;
    for (int y = 12; y < 48; ++y) {
      for (int x = static_cast<int>(frame.minX() * 2); x < static_cast<int>(frame.maxX() * 2); ++x) {
        const auto p = shot->pixel(x, y);
        // Adds one for each pixel whose three channels sum to less than 2.4, that is, clearly
        // darker than white. More than 40 of them in the band count as a picture, which leaves
        // room for stray marks.
        inked += p.red + p.green + p.blue < 2.4;
      }
    }
    EXPECT_GT(inked, 40) << title << " shows no picture above its title";
    const auto words = button->titleLabel()->convertRect(button->titleLabel()->bounds(), bar.get());
    // The title must start at 27 points or lower, beneath the picture's band that ends at 24. Its
    // words therefore cannot be what was counted as ink.
    EXPECT_GE(words.minY(), 27) << title;
    EXPECT_LE(words.maxY(), bar->bounds().height()) << title;
  }
}

// The preview's address carries the buy-button flag as a query item, before the fragment.
TEST_F(GoodsManagement, PreviewDelistedOnItsPageLeavesTheListOnReturnWithoutARequest) {
  http->on("POST", onSale()).json(goodsPage(1, 2, [](json& item) { item["is_listing"] = true; }));
  http->on("GET", "/d/1").reply(200, "text/html", "<html><head><title>mug</title></head></html>");
  http->on("POST", path("mzv.item.update/1.0.0/delisting")).json(success());
  open();
  ASSERT_TRUE(tapRow(0));
  mztest::settle();
  auto page = std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
  ASSERT_TRUE(page);
  // The address already has a query, so the flag is joined to it with "&". Put after "#top" it
  // would belong to the fragment and would not be sent to the server.
  EXPECT_EQ(page->url(), "https://shop.example/d/1?from=list&hide_buy_btn=true#top");
  EXPECT_TRUE(page->toolBarShown());
  ASSERT_TRUE(ui::tap(*page->toolButton("下架")));
  mztest::settle();
  EXPECT_EQ(toasts.back(), "商品已下架");
  // The delisted good can now be listed, so the same button is found under the opposite title
  // without a reload of the page.
  EXPECT_EQ(page->toolButton("上架")->currentTitle(), "上架");
  const auto sent = http->requests().size();
  ASSERT_TRUE(ui::tapBack(*navigation));
  mztest::settle();
  // Good 1 is gone from the rows although nothing was asked on the way back, so the list must have
  // learned it from the action.
  EXPECT_EQ(ids(list()->items()), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(http->requests().size(), sent);
}

TEST_F(GoodsManagement, ItemsDeletedOnThePreviewMakeTheShownListReload) {
  // The standing reply still contains good 1 after the deletion. The test therefore counts how
  // often the list asked and does not look at its rows.
  http->on("POST", onSale()).json(goodsPage(1, 2));
  http->on("GET", "/d/1").reply(200, "text/html", "<html></html>");
  http->on("POST", path("mzv.item/1.0.0/delete")).json(success());
  open();
  ASSERT_TRUE(tapRow(0));
  mztest::settle();
  auto page = std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(ui::tap(*page->toolButton("删除")));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  mztest::settle();
  EXPECT_EQ(toasts.back(), "删除成功");
  EXPECT_EQ(navigation->topViewController(), screen);
  const auto onSaleAsked = [&] {
    long n = 0;
    for (const auto& r : http->requests()) n += r.path == onSale();
    return n;
  };
  // One request from the opening and one from the reload after the page closed itself.
  EXPECT_EQ(onSaleAsked(), 2);  // the shown list asked its first page again
}

// The preview's list, delist and delete reach the lists and their cached pages as the one goods
// item changed event, at once: the list shown under the page follows before the page is left.
struct PreviewAction {
  const char* name;
  const char* button;
  const char* confirm;  // the alert button that confirms, if the action asks
  const char* method;
  MZProductDataManager::ItemChange::Kind kind;
  std::vector<std::int32_t> onSale;  // the on-sale rows and cache right after the action
  bool pageStays;  // a deletion leaves the page; the shown list reads its first page again
};
// GoogleTest finds this by argument lookup and prints the case by its name when a test fails,
// instead of dumping its bytes.
void PrintTo(const PreviewAction& action, std::ostream* out) { *out << action.name; }

// Adds the case parameter to the same fixture, so set-up, open() and the helpers work as in the
// plain tests.
class GoodsManagementPreviewAction : public GoodsManagement, public ::testing::WithParamInterface<PreviewAction> {};

TEST_P(GoodsManagementPreviewAction, ReachesTheListsAsTheGoodsItemChangedEvent) {
  const auto& c = GetParam();
  const auto listed = [](json& item) { item["is_listing"] = true; };
  http->on("POST", onSale()).once().json(goodsPage(1, 2, listed));
  // A deletion closes the page and the list reads its first page again, so a second reply without
  // good 1 is needed. A delisting gets no second reply, as it must not ask.
  if (!c.pageStays) http->on("POST", onSale()).once().json(goodsPage(2, 1, listed));
  http->on("GET", "/d/1").reply(200, "text/html", "<html></html>");
  http->on("POST", path(c.method)).json(success());
  // Declared before the subscription, so it is destroyed after it: the callback holds a reference
  // to this vector and must not outlive it.
  std::vector<MZProductDataManager::ItemChange> told;
  platform::Subscriptions listening;
  listening.add(MZProductDataManager::sharedInstance().observeItemChanged(
      [&](const MZProductDataManager::ItemChange& change) { told.push_back(change); }));
  open();
  ASSERT_TRUE(tapRow(0));
  mztest::settle();
  auto page = std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(ui::tap(*page->toolButton(c.button)));
  if (c.confirm) {
    ASSERT_TRUE(ui::pressAlertButton(c.confirm));
  }
  mztest::settle();

  // Exactly one event per action. A second one would make the lists apply the same change twice.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, c.kind);
  ASSERT_TRUE(told[0].item);
  EXPECT_EQ(told[0].item->num_iid, 1);
  EXPECT_EQ(ids(list()->items()), c.onSale);
  EXPECT_EQ(cachedOnSale(), c.onSale);
  // Compares two truths: the page is on top just when the case says that it stays. This covers the
  // delisting and the deletion with one line.
  EXPECT_EQ(navigation->topViewController() == page, c.pageStays);
  if (c.pageStays) {
    EXPECT_FALSE(page->needRefresh()) << "its own change: the page does not follow it";
  }
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Actions, GoodsManagementPreviewAction,
    ::testing::Values(PreviewAction{"delist", "下架", nullptr, "mzv.item.update/1.0.0/delisting", MZProductDataManager::ItemChange::Kind::Edited, {2}, true},
                      PreviewAction{"delete", "删除", "确定", "mzv.item/1.0.0/delete", MZProductDataManager::ItemChange::Kind::Removed, {2}, false}),
    [](const ::testing::TestParamInfo<PreviewAction>& info) { return std::string(info.param.name); });

TEST_F(GoodsManagement, GroupsSetOnThePreviewReachTheListRowWithoutAskingAgain) {
  http->on("POST", onSale()).json(goodsPage(1, 2));
  http->on("GET", "/d/1").reply(200, "text/html", "<html></html>");
  // The groups reply holds the shoes group alone, so row 0 of the choice is group 10.
  http->on("GET", path("mzv.itemcategories.tags/1.0.0/get")).json(goodstest::tagsReply({kShoes}));
  http->on("POST", path("mzv.item/1.0.0/update")).json(success());
  open();
  ASSERT_TRUE(tapRow(0));
  mztest::settle();
  auto page = std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(ui::tap(*page->toolButton("分组")));
  mztest::settle();
  // From the preview the group choice is presented in a navigation of its own, not pushed on the
  // list's stack as in batch mode. It must be gone again after the save.
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(page->presentedViewController());
  ASSERT_TRUE(presented);
  auto settings = std::dynamic_pointer_cast<MZTagSettingController>(presented->topViewController());
  ASSERT_TRUE(settings);
  ASSERT_TRUE(ui::selectRow(*settings->groupsTableView(), IndexPath::forRow(0, 0)));
  ASSERT_TRUE(ui::tap(*settings->confirmBtn()));
  mztest::settle();
  ASSERT_FALSE(page->presentedViewController());
  EXPECT_FALSE(page->needRefresh()) << "its own change: the page does not load itself again";
  ASSERT_TRUE(ui::tapBack(*navigation));
  mztest::settle();

  ASSERT_TRUE(list()->items().front().item_tags);
  // Group 4 comes from the fixture item and 10 from the tick: the choice for one good starts from
  // the groups it has and adds to them.
  EXPECT_EQ(goodstest::tagIds(*list()->items().front().item_tags), (std::vector<std::int64_t>{4, 10}));
  long onSaleAsked = 0;
  for (const auto& r : http->requests()) onSaleAsked += r.path == onSale();
  EXPECT_EQ(onSaleAsked, 1) << "the list asks nothing again";
}

TEST_F(GoodsManagement, ThePreviewRefusesSupplierGoodsButSetsTheirGroups) {
  http->on("POST", onSale()).json(goodsPage(1, 1, [](json& item) {
    item["is_supplier_item"] = true;
    item["item_type"] = 0;
  }));
  http->on("GET", "/d/1").reply(200, "text/html", "<html></html>");
  http->on("GET", path("mzv.itemcategories.tags/1.0.0/get")).json({{"response", {{"tags", json::array()}}}});
  open();
  ASSERT_TRUE(tapRow(0));
  mztest::settle();
  auto page = std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
  ASSERT_TRUE(page);
  // Each of the three must be refused by the same alert, which is closed before the next tap so
  // that it cannot answer for the following action.
  for (const char* action : {"编辑", "下架", "删除"}) {
    ASSERT_TRUE(ui::tap(*page->toolButton(action))) << action;
    EXPECT_NE(alertMessage().find("供货商商品请登录"), std::string::npos) << action;
    ASSERT_TRUE(ui::pressAlertButton("好的"));
  }
  // Setting groups is allowed for a supplier good, so the choice opens with this good in it
  // instead of an alert.
  ASSERT_TRUE(ui::tap(*page->toolButton("分组")));
  mztest::settle();
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(page->presentedViewController());
  ASSERT_TRUE(presented);
  auto settings = std::dynamic_pointer_cast<MZTagSettingController>(presented->topViewController());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->productTagType, 1);
  ASSERT_TRUE(settings->theProduct);
  EXPECT_EQ(settings->theProduct->num_iid, 1);
  EXPECT_EQ(http->requests().size(), 3u);  // the page, its document and the groups: nothing was changed
}

// One goods action from each place it is taken: the row menu of a list or of the search results,
// the batch bar (its regroup too) and the preview page. Each tells the goods item changed event once per item, and
// every open list agrees after it: the list the item left drops it, the list it now belongs in
// shows it first, the search results show its new state. On sale: 1, 2; in the warehouse: 20, 21.
enum class Place { Row, SearchRow, Batch, BatchRegroup, Preview };
// One action and the rows both lists must show after it. For a search row, `list` is merely the
// list shown under the search; the action itself is taken on the results.
struct GoodsActionCase {
  const char* name;
  Place place;
  std::size_t list;    // the list acted on (0 on sale, 2 warehouse)
  std::int32_t item;   // the item acted on
  const char* action;  // the menu entry, tool button or batch title
  const char* method;  // the request that succeeds
  MZProductDataManager::ItemChange::Kind kind;
  std::vector<std::int32_t> onSale, warehouse;
};
void PrintTo(const GoodsActionCase& c, std::ostream* out) { *out << c.name; }

class GoodsActionEverywhere : public GoodsManagement, public ::testing::WithParamInterface<GoodsActionCase> {};

TEST_P(GoodsActionEverywhere, TellsTheEventAndEveryOpenListAgrees) {
  using Kind = MZProductDataManager::ItemChange::Kind;
  const auto& c = GetParam();
  // This reply stands and still has goods 1 and 2 after the action. A list that asked again would
  // bring a removed good back, so the expected rows can only come from the event.
  http->on("POST", onSale()).json(goodsPage(1, 2));
  http->on("POST", inventory()).json(goodsPage(20, 2, [](json& item) { item["is_listing"] = false; }));
  // Search, preview and regroup each need one more reply. They are scripted just for the case that
  // uses them, before open(), like the others.
  if (c.place == Place::SearchRow) http->on("POST", search()).json(goodsPage(1, 1));
  if (c.place == Place::Preview) http->on("GET", "/d/" + std::to_string(c.item)).reply(200, "text/html", "<html></html>");
  if (c.place == Place::BatchRegroup) http->on("GET", path("mzv.itemcategories.tags/1.0.0/get")).json(goodstest::tagsReply({kShoes}));
  http->on("POST", path(c.method)).json(success());
  // Must outlive the subscription that writes to it, hence the order of these two. An event
  // without an item is recorded as -1, so it shows up as a mismatch instead of a crash.
  std::vector<std::pair<Kind, std::int32_t>> told;
  platform::Subscriptions listening;
  listening.add(MZProductDataManager::sharedInstance().observeItemChanged([&](const MZProductDataManager::ItemChange& change) {
    told.emplace_back(change.kind, change.item ? change.item->num_iid : -1);
  }));
  open();
  // The warehouse is shown once to load its goods 20 and 21, then the case's own list is shown
  // again, since taps and batch actions work on the list in view.
  screen->changeList(2);
  mztest::settle();
  screen->changeList(static_cast<long>(c.list));
  mztest::settle();
  ASSERT_EQ(ids(list(0)->items()), (std::vector<std::int32_t>{1, 2}));
  ASSERT_EQ(ids(list(2)->items()), (std::vector<std::int32_t>{20, 21}));

  // Held by the base type, so the same steps below can act on one of the lists or on the search
  // results.
  std::shared_ptr<MZProductBaseController> actedOn = list(c.list);
  if (c.place == Place::SearchRow) {
    ASSERT_TRUE(screen->searchBarShouldBeginEditing(*screen->searchBar()));
    screen->searchBar()->setText("cup");
    screen->searchBarSearchButtonClicked(*screen->searchBar());
    mztest::settle();
    actedOn = screen->searchController();
  }
  // A model with nothing but an id is enough to find the row, as the lookup goes by id: 21 in the
  // warehouse gives row 1.
  MZProductModel acted;
  acted.num_iid = c.item;
  const auto row = actedOn->getIndexPathForProduct(acted);
  ASSERT_TRUE(row);
  // Each branch carries out the action as a user would from that place. The request may still be
  // running at the end of a branch; the settle() after the switch finishes it.
  switch (c.place) {
    case Place::Row:
    case Place::SearchRow: {
      auto cell = std::dynamic_pointer_cast<MZProductCell>(actedOn->tableView()->cellForRow(*row));
      ASSERT_TRUE(cell);
      ASSERT_TRUE(ui::tap(*cell->actionBT()));
      std::function<void()> entry;
      for (const auto& item : OmbrMenuAddition::sharedMenu().menuView()->menuItems())
        if (item.title == c.action) entry = item.action;
      ASSERT_TRUE(entry);
      entry();
      ASSERT_TRUE(ui::pressAlertButton("确定"));
      break;
    }
    case Place::Batch:
      screen->batchManagement();
      ASSERT_TRUE(tapRow(row->row, c.list));
      // Delisting and listing share one button whose meaning follows the list, so the titles map
      // to two buttons. The title is made a std::string because comparing the raw pointers would
      // compare addresses.
      ASSERT_TRUE(ui::tap(*screen->customTabbar()->button(std::string(c.action) == "删除" ? MZProductTabbar::kDelete
                                                                                          : MZProductTabbar::kShelves)));
      ASSERT_TRUE(ui::pressAlertButton("确定"));
      break;
    case Place::BatchRegroup: {
      screen->batchManagement();
      ASSERT_TRUE(tapRow(row->row, c.list));
      ASSERT_TRUE(ui::tap(*screen->customTabbar()->button(MZProductTabbar::kChangeGroup)));
      mztest::settle();
      auto settings = std::dynamic_pointer_cast<MZTagSettingController>(navigation->topViewController());
      ASSERT_TRUE(settings);
      ASSERT_TRUE(ui::selectRow(*settings->groupsTableView(), IndexPath::forRow(0, 0)));
      ASSERT_TRUE(ui::tap(*settings->confirmBtn()));
      break;
    }
    // Listing and delisting act without a question here. The return to the list comes before the
    // comparison, so the rows are checked as the user finds them.
    case Place::Preview: {
      ASSERT_TRUE(tapRow(row->row, c.list));
      mztest::settle();
      auto page = std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
      ASSERT_TRUE(page);
      ASSERT_TRUE(ui::tap(*page->toolButton(c.action)));
      mztest::settle();
      ASSERT_TRUE(ui::tapBack(*navigation));
      break;
    }
  }
  mztest::settle();

  // One event with the right kind and id, whichever way the action was taken. Comparing the whole
  // vector also rejects a repeated event or one for another good.
  EXPECT_EQ(told, (std::vector<std::pair<Kind, std::int32_t>>{{c.kind, c.item}}));
  EXPECT_EQ(ids(list(0)->items()), c.onSale);
  EXPECT_EQ(ids(list(2)->items()), c.warehouse);
  if (c.place == Place::BatchRegroup) {
    // Good 2 is row 1 and must still be there, as a regroup does not move it. Its groups are now
    // just the chosen one: the batch regroup replaces the fixture's group 4, where the choice on
    // the preview kept it.
    const auto& regrouped = list(c.list)->items()[1];
    ASSERT_TRUE(regrouped.item_tags);
    EXPECT_EQ(goodstest::tagIds(*regrouped.item_tags), (std::vector<std::int64_t>{kShoes.id}));
    EXPECT_FALSE(screen->isEditing()) << "batch mode ends with the regroup";
    long onSaleAsked = 0;
    for (const auto& r : http->requests()) onSaleAsked += r.path == onSale();
    EXPECT_EQ(onSaleAsked, 1) << "the list follows the event and asks nothing again";
  }
  // A search shows goods in any state, so a delisted result stays and only its state changes,
  // while a deleted one leaves.
  if (c.place == Place::SearchRow) {
    const auto& results = screen->searchController()->items();
    if (c.kind == Kind::Removed) {
      EXPECT_TRUE(results.empty());
    } else {
      ASSERT_EQ(ids(results), (std::vector<std::int32_t>{c.item}));
      EXPECT_FALSE(results[0].is_listing) << "the result shows its new state";
    }
  }
}

// A good that changes lists goes to the front of the new one: delisting 1 gives 2 on sale and 1,
// 20, 21 in the warehouse, listing 21 gives 21, 1, 2 and 20. A deletion leaves the other list as
// it was. Row and preview actions use the single-item methods, batch actions those for several
// items.
INSTANTIATE_TEST_SUITE_P(
    Places, GoodsActionEverywhere,
    ::testing::Values(
        GoodsActionCase{"RowDelist", Place::Row, 0, 1, "下架", "mzv.item.update/1.0.0/delisting",
                        MZProductDataManager::ItemChange::Kind::Edited, {2}, {1, 20, 21}},
        GoodsActionCase{"RowList", Place::Row, 2, 21, "上架", "mzv.item.update/1.0.0/listing",
                        MZProductDataManager::ItemChange::Kind::Edited, {21, 1, 2}, {20}},
        GoodsActionCase{"RowDelete", Place::Row, 0, 2, "删除", "mzv.item/1.0.0/delete",
                        MZProductDataManager::ItemChange::Kind::Removed, {1}, {20, 21}},
        GoodsActionCase{"SearchRowDelist", Place::SearchRow, 0, 1, "下架", "mzv.item.update/1.0.0/delisting",
                        MZProductDataManager::ItemChange::Kind::Edited, {2}, {1, 20, 21}},
        GoodsActionCase{"SearchRowDelete", Place::SearchRow, 0, 1, "删除", "mzv.item/1.0.0/delete",
                        MZProductDataManager::ItemChange::Kind::Removed, {2}, {20, 21}},
        GoodsActionCase{"BatchDelist", Place::Batch, 0, 2, "下架", "mzv.items.update/1.0.0/delisting",
                        MZProductDataManager::ItemChange::Kind::Edited, {1}, {2, 20, 21}},
        GoodsActionCase{"BatchList", Place::Batch, 2, 20, "上架", "mzv.items.update/1.0.0/listing",
                        MZProductDataManager::ItemChange::Kind::Edited, {20, 1, 2}, {21}},
        GoodsActionCase{"BatchDelete", Place::Batch, 0, 1, "删除", "mzv.items/1.0.0/delete",
                        MZProductDataManager::ItemChange::Kind::Removed, {2}, {20, 21}},
        GoodsActionCase{"BatchRegroup", Place::BatchRegroup, 0, 2, "分组", "mzv.items.update/1.0.0/tag",
                        MZProductDataManager::ItemChange::Kind::Edited, {1, 2}, {20, 21}},
        GoodsActionCase{"PreviewDelist", Place::Preview, 0, 1, "下架", "mzv.item.update/1.0.0/delisting",
                        MZProductDataManager::ItemChange::Kind::Edited, {2}, {1, 20, 21}},
        GoodsActionCase{"PreviewList", Place::Preview, 2, 20, "上架", "mzv.item.update/1.0.0/listing",
                        MZProductDataManager::ItemChange::Kind::Edited, {20, 1, 2}, {21}}),
    [](const ::testing::TestParamInfo<GoodsActionCase>& info) { return std::string(info.param.name); });

}  // namespace
