/*
 * Drives the goods chooser, its keyword search and the preview of the chosen goods from outside:
 * the tests queue fake server replies, open the screens, tap and type as a merchant would, then
 * check the lists, request parameters, toasts and alerts. The base fixture opens a chooser for one
 * use (voucher, full-cut activity or brochure) and collects what is saved; one derived fixture
 * starts with the search open, the other goes on to the preview. Replies and reads arrive
 * asynchronously, so a step that starts one is followed by settle() before its result is checked.
 * Replies have to be queued before the action that asks for them, and the group cache filled
 * before a chooser opens if no group request is wanted.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "account/MZPermissionList.h"
#include "goods/lists/CoreDataManagerTag.h"
#include "goods/lists/MZProductDataManager.h"
#include "marketing/screens/MZMarketProductController.h"
#include "marketing/screens/MZPreviewProductController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"
#include "ui/MZProgressHUD.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace markettest {
namespace {

using platform::IndexPath;
namespace ui = mztest::ui;

// Type 1 marks a system group and 0 one of the shop's own: in these tests 1 最新商品 and 2 列表中隐藏 are
// system groups, while 10 夏装 is an ordinary one.
MZTagModel group(std::int64_t id, const std::string& name, int type) {
  MZTagModel g;
  g.id = id;
  g.name = name;
  g.type = type;
  return g;
}

// Keeps the list's order, so a comparison with the result checks the order of the goods as well as
// which goods are there.
std::vector<std::int32_t> idsOf(const std::vector<MZProductModel>& list) {
  std::vector<std::int32_t> ids;
  for (const auto& p : list) ids.push_back(p.num_iid);
  return ids;
}

// The title is made from the id, so item(7) is called 商品7; the fields not set here keep the
// model's defaults.
MZProductModel item(std::int32_t id) {
  MZProductModel p;
  p.num_iid = id;
  p.title = "商品" + std::to_string(id);
  return p;
}

// Base of all the tests here. It keeps the chooser opened last and the id lists handed to its save
// block, and its helpers act on that chooser, so open() has to run before tapRow(), markOf(),
// chosen() or buttonTitle().
class GoodsChooser : public MarketingScreensTest {
 protected:
  // The shop's groups are cached, so appearing asks the server for none.
  void cacheGroups() {
    // Holds both system groups and one ordinary group. Group 11, which some tests choose, is not
    // among them: didChooseTag() is handed the group itself, so it need not be cached. The
    // settle() lets the write finish before a chooser reads the cache.
    CoreDataManagerTag::updateTagsArray({group(1, "最新商品", 1), group(2, "列表中隐藏", 1), group(10, "夏装", 0)});
    settle();
  }
  // Creates the chooser through the screen registry, configures it, pushes it and waits for its
  // first load. The first reply must be queued before this call, because the request goes out
  // before it returns, unless the reply is meant to be held.
  std::shared_ptr<MZMarketProductController> open(int use, std::function<void(MZMarketProductController&)> set = {}) {
    auto made = platform::ScreenRegistry::shared().instantiate("MarketProduct", "select_products");
    EXPECT_TRUE(made);
    chooser = std::dynamic_pointer_cast<MZMarketProductController>(*made);
    chooser->productUsedType = use;
    chooser->saveBlock = [this](const std::vector<MZProductModel>& chosen) { saved.push_back(idsOf(chosen)); };
    // Runs before the push, since the first load already uses these settings: with currentActivity
    // set to 88 the very first request carries current_activity_id 88. It also runs last, so it
    // can replace the use or the save block set above.
    if (set) set(*chooser);
    push(chooser);
    settle();  // the default group's look-up after the screen appeared
    return chooser;
  }
  // Reads the on-sale page back from the cache. The callback writes into a local, so settle() must
  // run before the return. A failed read leaves the list empty and so looks the same as an empty
  // cached page.
  std::vector<std::int32_t> cachedOnSale() {
    std::vector<std::int32_t> ids;
    MZProductDataManager::sharedInstance().loadOnSaleFromCacheWithBlock(
        {[&](platform::Result<std::vector<MZProductModel>> cached) {
           if (cached) ids = idsOf(cached.value());
         },
         "test read"});
    settle();
    return ids;
  }
  // Acts on the main list; the search has its own table, whose rows are tapped through
  // ui::selectRow. With a page that starts at goods 1, row r holds goods r + 1.
  bool tapRow(long row) { return ui::selectRow(*chooser->tableView, IndexPath::forRow(row, 0)); }
  // Returns the name of the row's check picture: list_edit_selected for a choice that can be
  // undone, list_edit_unselect for goods not chosen, list_edit_deselected for a row whose state is
  // fixed. A row without a chooser cell gives an empty string.
  std::string markOf(long row) {
    auto cell = std::dynamic_pointer_cast<MZMarketProductCell>(chooser->tableView->cellForRow(IndexPath::forRow(row, 0)));
    return cell ? cell->checkPicture() : "";
  }
  // An unset choice reads as an empty one here. Where the difference matters, as before a
  // brochure's stored goods are known, a test looks at selectedProducts itself.
  std::vector<std::int32_t> chosen() const { return chooser->selectedProducts ? idsOf(*chooser->selectedProducts) : std::vector<std::int32_t>{}; }
  std::string buttonTitle() const { return chooser->previewSelectedButton->currentTitle(); }

  std::shared_ptr<MZMarketProductController> chooser;
  // One entry for each call of the save block, so its size tells how often something was saved and
  // an empty entry means that an empty choice was saved.
  std::vector<std::vector<std::int32_t>> saved;
};

// The limit is tried on both sides: 18 goods offer no further page, while 19 and 20 do. The length
// of the page alone decides, as the replies are otherwise alike.
TEST_F(GoodsChooser, MorePagesAreOfferedAfterAPageOfMoreThanEighteen) {
  cacheGroups();
  for (int count : {18, 19, 20}) {
    SCOPED_TRACE(count);
    http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, count));
    open(kMarketProductVoucher);
    EXPECT_EQ(chooser->items.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(chooser->list()->offersMore(), count > 18);
    EXPECT_EQ(chooser->list()->loader()->page(), 1u);
    // Back to the root, so that the next round's chooser is opened on the same stack and makes its
    // own first load.
    nav->popToViewController(root, false);
    settle();
  }
}

// Pages of 20, 19 and 0 goods follow each other. The second still offers more because 19 is above
// 18, and the list then holds 20 + 19 = 39; the empty third page adds nothing, shows the toast and
// ends the paging.
TEST_F(GoodsChooser, FurtherPagesAppendWithTheirJoinMarks) {
  cacheGroups();
  http->on("POST", gateway(kFullCutGoods)).once().json(goodsPage(1, 20));
  // Goods 21 is listed twice with different marks, 2 and then 1. It is the first goods of page 2,
  // so it lands at index 20 behind goods 1 to 20, and the expected mark there is 2.
  const json joins = {{{"num_iid", 21}, {"is_join_reward", 2}}, {{"num_iid", 21}, {"is_join_reward", 1}}};
  http->on("POST", gateway(kFullCutGoods)).once().json(goodsPage(21, 19, joins));
  http->on("POST", gateway(kFullCutGoods)).once().json(goodsPage(0, 0));
  open(kMarketProductFullCut);
  triggerInfiniteScrollingForPosition(*chooser->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  ASSERT_EQ(chooser->items.size(), 39u);
  EXPECT_EQ(chooser->items[20].usedInMarket, 2);  // the first entry of a goods item counts
  EXPECT_FALSE(chooser->items[21].usedInMarket);
  EXPECT_EQ(sentTo(kFullCutGoods).back().parameters().at("page_no"), "2");
  ASSERT_TRUE(chooser->list()->offersMore());
  triggerInfiniteScrollingForPosition(*chooser->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "没有更多内容"), shown.end());
  EXPECT_EQ(chooser->items.size(), 39u);
  EXPECT_FALSE(chooser->list()->offersMore());
}

// The cache stands for the default group's first page. A page loaded for another group must not
// replace it, nor may an empty reply, or the next opening would show the wrong goods for a moment.
TEST_F(GoodsChooser, OnlyTheUnfilteredFirstPageIsCached) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 3));
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(50, 2));  // a group's page
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(0, 0));   // an empty group
  open(kMarketProductVoucher);
  EXPECT_EQ(chooser->defaultTag->id, 1);
  // The page came as 1, 2, 3, but the cache read gives it back as 3, 2, 1, so the expected ids are
  // written in descending order.
  EXPECT_EQ(cachedOnSale(), (std::vector<std::int32_t>{3, 2, 1}));

  chooser->didChooseTag(group(10, "夏装", 0));
  settle();
  EXPECT_EQ(idsOf(chooser->items), (std::vector<std::int32_t>{50, 51}));
  EXPECT_EQ(sentTo(kOnSaleGoods).back().parameters().at("tag_id"), "10");
  chooser->didChooseTag(group(11, "冬装", 0));
  settle();
  EXPECT_TRUE(chooser->items.empty());
  EXPECT_EQ(cachedOnSale(), (std::vector<std::int32_t>{3, 2, 1}));  // neither the group's page nor the empty one
}

// Two groups are chosen in quick succession and their replies arrive in the opposite order. The
// list has to follow the group chosen last, not the reply that came last.
TEST_F(GoodsChooser, OnlyTheLatestFreshLoadFillsTheList) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 3));
  http->on("POST", gateway(kOnSaleGoods)).once().hold().json(goodsPage(50, 2));
  http->on("POST", gateway(kOnSaleGoods)).once().hold().json(goodsPage(70, 2));
  open(kMarketProductVoucher);
  chooser->didChooseTag(group(10, "夏装", 0));
  chooser->didChooseTag(group(11, "冬装", 0));
  settle();
  // Held replies are counted from 0, so 1 is the reply for group 11, with goods 70 and 71. The
  // reply for group 10 stays held until releaseHeld() below.
  http->releaseHeldAt(1);  // the later group answers first
  settle();
  EXPECT_EQ(idsOf(chooser->items), (std::vector<std::int32_t>{70, 71}));
  http->releaseHeld();  // the earlier group's late reply
  settle();
  EXPECT_EQ(idsOf(chooser->items), (std::vector<std::int32_t>{70, 71}));
  EXPECT_EQ(chooser->selectedTag->id, 11);
}

// Covers both orders in which cache and server can answer. The cached page may fill the list while
// the server is awaited, but must not overwrite a reply that is already shown.
TEST_F(GoodsChooser, TheCachedPageShowsOnlyUntilTheReplyCame) {
  cacheGroups();
  // Goods 900 and 901 occur in no server reply here, so the ids in the list show at once whether
  // it was filled from the cache or from the server.
  MZProductDataManager::sharedInstance().setOnSaleProducts({item(901), item(900)});
  settle();
  // The first load's reply is held: the cached page shows meanwhile.
  http->on("POST", gateway(kOnSaleGoods)).once().hold().json(goodsPage(1, 3));
  open(kMarketProductVoucher);
  EXPECT_EQ(idsOf(chooser->items), (std::vector<std::int32_t>{901, 900}));
  http->releaseHeld();
  settle();
  EXPECT_EQ(idsOf(chooser->items), (std::vector<std::int32_t>{1, 2, 3}));

  // A pull: the server answers before the cache does; the late cached page is not shown.
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(40, 2));
  // Puts the old page back, since the first load's reply has been cached in its place. Without
  // this the cache would hold goods from a server reply, and a late cached page would be harder to
  // tell apart.
  MZProductDataManager::sharedInstance().setOnSaleProducts({item(901), item(900)});
  chooser->refresh();
  settle();
  EXPECT_EQ(idsOf(chooser->items), (std::vector<std::int32_t>{40, 41}));
}

// Here no groups are cached, so the chooser has to ask the server for them, pick its default from
// the reply and store the arranged list for later openings.
TEST_F(GoodsChooser, TheGroupListPutsTheSystemGroupsFirst) {
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
  http->on("POST", gateway(kGroupPage)).json(groupPage());
  open(kMarketProductVoucher);
  settle();
  ASSERT_TRUE(chooser->defaultTag);
  EXPECT_EQ(chooser->defaultTag->name, "最新商品");
  EXPECT_EQ(chooser->selectedTag->id, 1);
  ASSERT_EQ(sentTo(kGroupPage).size(), 1u);  // both system groups on the newest page: no second request
  EXPECT_EQ(sentTo(kGroupPage)[0].parameters().at("order_by"), "created:desc");

  // Read back through the cache rather than from the screen, because the drop-down is filled from
  // there. The callback writes into this local, so the settle() below has to come before the
  // check.
  std::vector<std::int64_t> arranged;
  CoreDataManagerTag::readProductTagFromCacheWithBlock({[&](platform::Result<std::vector<MZTagModel>> tags) {
                                                          for (const auto& t : tags.value()) arranged.push_back(t.id);
                                                        },
                                                        "test read"});
  settle();
  EXPECT_EQ(arranged, (std::vector<std::int64_t>{1, 2, 10, 11}));

  // The header opens the drop-down from the cache; a second tap there meets the drop-down's cover,
  // which closes it.
  auto button = std::dynamic_pointer_cast<platform::Button>(chooser->createTableTagView()->viewWithTag(1));
  EXPECT_EQ(button->currentTitle(), "最新商品");
  ASSERT_TRUE(ui::tap(*button));
  settle();
  ASSERT_TRUE(chooser->tagController && chooser->tagCover);
  // ui::tap itself reports a test failure when another view covers its target. The macro from
  // gtest-spi.h catches that failure and passes only if exactly one occurs with this text, so the
  // covered tap is the expected result here.
  EXPECT_NONFATAL_FAILURE(ui::tap(*button), "is covered by View");
  ASSERT_TRUE(ui::tapView(*chooser->tagCover));
  settle();
  EXPECT_FALSE(chooser->tagController);
}

// The open drop-down lies in a cover over the whole screen: a finger on a goods row beside it meets
// the cover, not the row, and a tap there closes the drop-down and chooses nothing.
TEST_F(GoodsChooser, TheGroupDropDownsCoverTakesEveryTouchBesideItAndClosesIt) {
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
  http->on("POST", gateway(kGroupPage)).json(groupPage());
  cacheGroups();
  open(kMarketProductVoucher);
  settle();
  // Taken before the drop-down opens. Choosing a group would load its goods and raise this count,
  // so an unchanged count at the end shows that closing chose nothing.
  const auto asked = sentTo(kOnSaleGoods).size();
  auto button = std::dynamic_pointer_cast<platform::Button>(chooser->createTableTagView()->viewWithTag(1));
  ASSERT_TRUE(ui::tap(*button));
  settle();
  ASSERT_TRUE(chooser->tagController && chooser->tagCover);
  EXPECT_EQ(chooser->tagCover->superview(), chooser->view());
  EXPECT_EQ(chooser->tagCover->frame(), chooser->view()->bounds());
  EXPECT_EQ(chooser->tagController->view()->superview(), chooser->tagCover);
  auto row = chooser->tableView->cellForRow(IndexPath::forRow(2, 0));
  ASSERT_TRUE(row);
  // Asks which view a finger on the middle of the row would meet, with the point converted from
  // the row to the screen's view. The hit may be a view deep inside, so the loop climbs its
  // superviews until it reaches the cover or the row; if it finds neither, it ends with null and
  // the check fails.
  auto hit = chooser->view()->hitTest(row->convertPoint({row->bounds().midX(), row->bounds().midY()}, chooser->view().get()));
  while (hit && hit != chooser->tagCover && hit != row) hit = hit->superview();
  EXPECT_EQ(hit, chooser->tagCover);
  ASSERT_TRUE(ui::tapView(*chooser->tagCover));
  settle();
  EXPECT_FALSE(chooser->tagController);
  EXPECT_FALSE(chooser->tagCover);
  EXPECT_EQ(sentTo(kOnSaleGoods).size(), asked) << "closing chooses no group";
}

// The drop-down opens under the group header, below the navigation bar: every group is in view
// and can be chosen, the system groups first.
TEST_F(GoodsChooser, TheGroupDropDownOpensBelowTheBarWithEveryGroupInReach) {
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
  http->on("POST", gateway(kGroupPage)).json(groupPage());
  cacheGroups();
  open(kMarketProductVoucher);
  auto button = std::dynamic_pointer_cast<platform::Button>(chooser->createTableTagView()->viewWithTag(1));
  ASSERT_TRUE(ui::tap(*button));
  settle();
  ASSERT_TRUE(chooser->tagController);
  const auto bar = nav->navigationBar();
  // Converting to nullptr gives window coordinates. Bar and drop-down lie in different parents, so
  // their positions can be compared only in a common system.
  const auto barFoot = bar->convertRect(bar->bounds(), nullptr).maxY();
  const auto pullDown = chooser->tagController->view();
  EXPECT_DOUBLE_EQ(pullDown->convertRect(pullDown->bounds(), nullptr).y(), barFoot + 37);
  // Reads what the screen shows instead of the group model, so a group that is in the list but not
  // in view is not counted as being in reach.
  const auto shown = platform::screen::ScreenText::capture();
  for (const char* name : {"最新商品", "列表中隐藏", "夏装"}) {
    const auto row = std::find_if(shown.elements.begin(), shown.elements.end(),
                                  [&](const auto& e) { return e.label.find(name) != std::string::npos; });
    EXPECT_NE(row, shown.elements.end()) << name << " in reach: " << shown.text();
  }
}

// The newest page holds no group 1 or 2, only an ordinary group and system group 3, so a second
// request sorted by oldest first has to find them. The order of that reply does not matter: it
// brings 2 before 1, and the arranged list still starts 1, 2.
TEST_F(GoodsChooser, WithoutBothSystemGroupsTheOldestPageIsAsked) {
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
  http->on("POST", gateway(kGroupPage))
      .once()
      .json(groupsReply({groupJson(10, "夏装", 0), groupJson(3, "其他", 1)}));
  http->on("POST", gateway(kGroupPage))
      .once()
      .json(groupsReply({groupJson(2, "列表中隐藏", 1), groupJson(1, "最新", 1)}));
  open(kMarketProductVoucher);
  settle();
  const auto sent = sentTo(kGroupPage);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].parameters().at("order_by"), "created:desc");
  EXPECT_EQ(sent[1].parameters().at("order_by"), "created:asc");
  ASSERT_TRUE(chooser->defaultTag);
  // Group 1 is called 最新 in this reply, not 最新商品, and is still taken as the default, so the choice
  // must not depend on the full name.
  EXPECT_EQ(chooser->defaultTag->id, 1);
  std::vector<std::int64_t> arranged;
  CoreDataManagerTag::readProductTagFromCacheWithBlock({[&](platform::Result<std::vector<MZTagModel>> tags) {
                                                          for (const auto& t : tags.value()) arranged.push_back(t.id);
                                                        },
                                                        "test read"});
  settle();
  EXPECT_EQ(arranged, (std::vector<std::int64_t>{1, 2, 10}));  // the unknown system group is dropped
}

// Three goods pages are queued: for opening, for choosing group 10 and for the return to the
// default after the deletion. The rename in between must use none of them.
TEST_F(GoodsChooser, RenamingTheShownGroupRetitlesItAndDeletingItReturnsToTheDefault) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 3));
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(50, 2));
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 3));
  open(kMarketProductVoucher);
  chooser->didChooseTag(group(10, "夏装", 0));
  settle();
  // Fetched once and checked after each step, so the controller has to retitle this very button
  // instead of replacing it.
  auto button = std::dynamic_pointer_cast<platform::Button>(chooser->createTableTagView()->viewWithTag(1));
  chooser->didEditTag(group(11, "冬装", 0));  // another group: nothing
  EXPECT_EQ(button->currentTitle(), "夏装");
  chooser->didEditTag(group(10, "夏季新品", 0));
  EXPECT_EQ(button->currentTitle(), "夏季新品");
  EXPECT_EQ(sentTo(kOnSaleGoods).size(), 2u);  // a rename loads nothing

  chooser->didDeleteTag(group(10, "夏季新品", 0));
  settle();
  EXPECT_EQ(chooser->selectedTag->id, 1);
  EXPECT_EQ(button->currentTitle(), "最新商品");
  // Going back to the default is a fresh load: the paging starts again at page 1, and the goods of
  // the deleted group are replaced, not added to.
  EXPECT_EQ(chooser->list()->loader()->page(), 1u);
  EXPECT_EQ(idsOf(chooser->items), (std::vector<std::int32_t>{1, 2, 3}));
}

// A group list in the cache is taken as it is. Even when it lacks group 1 no request for groups
// goes out; default and selected group just stay unset.
TEST_F(GoodsChooser, ACachedGroupListWithoutTheLatestGroupSetsNoDefault) {
  CoreDataManagerTag::updateTagsArray({group(10, "夏装", 0)});
  settle();
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
  open(kMarketProductVoucher);
  EXPECT_FALSE(chooser->defaultTag);
  EXPECT_FALSE(chooser->selectedTag);
  EXPECT_TRUE(sentTo(kGroupPage).empty());
}

// Goods already in the voucher can be added to but not taken out. Goods 1 and 2 are prior and
// fixed, 3 and 4 are free, and both single taps and 全选 have to respect that.
TEST_F(GoodsChooser, AVouchersPriorGoodsStayChosen) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 4));
  open(kMarketProductVoucher, [](MZMarketProductController& c) { c.productArray = {item(1), item(2)}; });
  EXPECT_EQ(chooser->title(), "参与商品");
  EXPECT_EQ(markOf(0), "list_edit_deselected");
  EXPECT_EQ(markOf(2), "list_edit_unselect");
  EXPECT_EQ(buttonTitle(), "添加选择商品(2)");
  // The row takes the tap, but the choice stays as it was, since goods 1 is one of the prior
  // goods.
  ASSERT_TRUE(tapRow(0));
  EXPECT_EQ(chosen(), (std::vector<std::int32_t>{1, 2}));

  ASSERT_TRUE(ui::tap(*chooser->selectAllButton));
  EXPECT_EQ(chosen(), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(chooser->selectAllButton->isSelected());
  // The second tap takes back only what can be unchosen: {1, 2, 3, 4} becomes {1, 2}, not an empty
  // choice.
  ASSERT_TRUE(ui::tap(*chooser->selectAllButton));
  EXPECT_EQ(chosen(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_FALSE(chooser->selectAllButton->isSelected());

  // Checking every row one by one selects "全选"; unchecking one deselects it.
  ASSERT_TRUE(tapRow(2));
  ASSERT_TRUE(tapRow(3));
  EXPECT_TRUE(chooser->selectAllButton->isSelected());
  ASSERT_TRUE(tapRow(3));
  EXPECT_FALSE(chooser->selectAllButton->isSelected());
  // Three are left: the prior goods 1 and 2 and goods 3 from row 2, after goods 4 was checked and
  // unchecked again.
  EXPECT_EQ(buttonTitle(), "添加选择商品(3)");
}

// In edit mode a row's content moves aside, as the phone's rows do: the check column lies in the
// room left of the picture, and the texts end inside the window.
TEST_F(GoodsChooser, RowsMoveAsideForTheirCheckColumn) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 2));
  open(kMarketProductVoucher);
  auto cell = std::dynamic_pointer_cast<MZMarketProductCell>(chooser->tableView->cellForRow(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->checkImageView());
  // The cell, its content view and the views inside have different parents; in window coordinates
  // their edges can be compared directly.
  const auto inWindow = [](const platform::View& v) { return v.convertRect(v.bounds(), nullptr); };
  const auto row = inWindow(*cell);
  const auto tick = inWindow(*cell->checkImageView());
  const auto photo = inWindow(*cell->iconIV);
  EXPECT_DOUBLE_EQ(inWindow(*cell->contentView()).x(), row.x() + platform::TableViewCell::kEditingIndent);
  EXPECT_DOUBLE_EQ(tick.midX(), row.x() + 20.5);
  EXPECT_DOUBLE_EQ(tick.midY(), row.midY());
  EXPECT_LE(tick.maxX(), photo.x()) << "the tick lies left of the picture";
  EXPECT_DOUBLE_EQ(photo.x(), row.x() + 45);
  EXPECT_DOUBLE_EQ(inWindow(*cell->titleLB).maxX(), row.maxX() - 15);
  EXPECT_LE(inWindow(*cell->quantityLB).maxX(), row.maxX());
}

// Goods 2, in row 1, carries join mark 2 and so belongs to another activity. It looks ticked but
// is not part of this choice, and neither a tap nor 全选 may add it.
TEST_F(GoodsChooser, AFullCutActivityRefusesGoodsOfAnotherActivity) {
  cacheGroups();
  http->on("POST", gateway(kFullCutGoods)).json(goodsPage(1, 3, {{{"num_iid", 2}, {"is_join_reward", 2}}}));
  open(kMarketProductFullCut, [](MZMarketProductController& c) { c.currentActivity = 88; });
  EXPECT_EQ(sentTo(kFullCutGoods).at(0).parameters().at("current_activity_id"), "88");
  EXPECT_EQ(markOf(1), "list_edit_deselected");
  // Read as a person sees it: ticked, and greyed as a choice that cannot change.
  const auto shown = platform::screen::ScreenText::capture();
  const auto taken = std::find_if(shown.elements.begin(), shown.elements.end(),
                                  [](const auto& e) { return e.label.find("(dimmed)") != std::string::npos; });
  // Has to be fatal, because the lines below dereference the iterator.
  ASSERT_NE(taken, shown.elements.end()) << shown.text();
  // rfind with start position 0 can match only at the beginning, so this checks that the label
  // starts with the tick.
  EXPECT_EQ(taken->label.rfind("\u2713 ", 0), 0u) << taken->label;
  EXPECT_EQ(taken->indexPath.row, 1) << shown.text();
  ASSERT_TRUE(tapRow(1));
  EXPECT_EQ(alertMessage(), "该商品已参加其他满减活动");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_TRUE(chosen().empty());
  ASSERT_TRUE(ui::tap(*chooser->selectAllButton));
  // 全选 passes over goods 2 without an alert and takes the other goods of the page, 1 and 3.
  EXPECT_EQ(chosen(), (std::vector<std::int32_t>{1, 3}));
}

// The limit applies on the way to the preview, not while choosing. The goods 100 to 150 make 51,
// and none of them is on the loaded page, so the count comes from the choice and not from the
// visible rows.
TEST_F(GoodsChooser, ABrochureHoldsAtMostFiftyGoods) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
  std::vector<MZProductModel> fiftyOne;
  for (int i = 100; i < 151; ++i) fiftyOne.push_back(item(i));
  open(kMarketProductBrochure, [&](MZMarketProductController& c) {
    c.isOpenByBrochure = true;
    c.productArray = fiftyOne;
  });
  EXPECT_EQ(chooser->title(), "选择商品");
  ASSERT_TRUE(ui::tap(*chooser->previewSelectedButton));
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "宣传册商品不能超过50件"), shown.end());
  EXPECT_EQ(top(), chooser);
  // Drops goods 150 and leaves exactly 50, which must pass: the limit itself is still allowed.
  chooser->selectedProducts->pop_back();
  ASSERT_TRUE(ui::tap(*chooser->previewSelectedButton));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZPreviewProductController>(top()));
}

// The chooser gets only ids and has to read the goods for them first. Two failures are queued, one
// for the read on opening and one for the read that the row tap leads to; the third reply answers
// 重新读取.
TEST_F(GoodsChooser, ABrochuresStoredGoodsAreReadAgainAfterAFailure) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
  http->on("POST", gateway("mzv.items/1.0.0/get")).once().fail(-1004, "no network");
  http->on("POST", gateway("mzv.items/1.0.0/get")).once().fail(-1004, "no network");
  http->on("POST", gateway("mzv.items/1.0.0/get")).json({{"response", {{"total_results", 2}, {"items", {goods(2), goods(9)}}}}});
  open(kMarketProductBrochure, [](MZMarketProductController& c) {
    c.isQueryByProductId = true;
    c.productIds = {"2", "9"};
  });
  EXPECT_EQ(sentTo("mzv.items/1.0.0/get").at(0).parameters().at("num_iids"), "2,9");
  // Unset, not empty: the stored goods are still unknown, and an empty choice could be mistaken
  // for a brochure without goods.
  EXPECT_FALSE(chooser->selectedProducts);
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());  // the HUD went although the read failed
  EXPECT_EQ(alertMessage(), "服务器请求错误");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  ASSERT_TRUE(tapRow(0));  // until the stored goods are known a tap offers the read again
  settle();
  EXPECT_EQ(alertMessage(), "服务器请求错误");
  ASSERT_TRUE(ui::pressAlertButton("重新读取"));
  settle();
  // The tap on row 0 that brought up the read did not also choose goods 1. Goods 9 is kept in the
  // choice although the loaded page holds only goods 1 to 3.
  EXPECT_EQ(chosen(), (std::vector<std::int32_t>{2, 9}));
  // A brochure's stored goods get the changeable tick, unlike a voucher's prior goods, which show
  // list_edit_deselected.
  EXPECT_EQ(markOf(1), "list_edit_selected");
  EXPECT_EQ(buttonTitle(), "添加选择商品(2)");
}

// Search and main list have separate items and page counters but one choice. A tick set in one has
// to show in the other, and the count on the button covers goods from both.
TEST_F(GoodsChooser, SearchPagesOnItsOwnAndSharesTheChoice) {
  cacheGroups();
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 3));
  open(kMarketProductVoucher);
  ASSERT_TRUE(tapRow(0));  // goods 1 chosen in the main list
  chooser->showSearch();
  ui::type(*chooser->searchBar->textField(), "   ");
  chooser->searchBarSearchButtonClicked(*chooser->searchBar);
  settle();
  EXPECT_EQ(sentTo(kOnSaleGoods).size(), 1u);  // spaces only: nothing sent

  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 20));
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(0, 0));
  chooser->searchBar->setText(" 裙 ");
  chooser->searchBarSearchButtonClicked(*chooser->searchBar);
  settle();
  // The keyword is sent without the spaces around it, and the further page below has to repeat it.
  EXPECT_EQ(sentTo(kOnSaleGoods).back().parameters().at("q"), "裙");
  ASSERT_EQ(chooser->searchItems.size(), 20u);
  EXPECT_TRUE(chooser->searchItems[0].checked.value_or(false));
  ASSERT_TRUE(ui::selectRow(*chooser->searchTable, IndexPath::forRow(0, 0)));  // unchecked there
  ASSERT_TRUE(ui::selectRow(*chooser->searchTable, IndexPath::forRow(5, 0)));
  // Goods 1 was chosen in the main list and unchecked in the search, and row 5 of the search is
  // goods 6, so only 6 remains.
  EXPECT_EQ(chosen(), (std::vector<std::int32_t>{6}));
  triggerInfiniteScrollingForPosition(*chooser->searchTable, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(sentTo(kOnSaleGoods).back().parameters().at("page_no"), "2");
  EXPECT_EQ(sentTo(kOnSaleGoods).back().parameters().at("q"), "裙");
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "没有更多内容"), shown.end());
  EXPECT_EQ(chooser->searchItems.size(), 20u);

  chooser->searchBarCancelButtonClicked(*chooser->searchBar);
  EXPECT_FALSE(chooser->searching());
  EXPECT_FALSE(chooser->items[0].checked.value_or(false));
  // Goods 6 still counts although the main list, with goods 1 to 3, has no row for it.
  EXPECT_EQ(buttonTitle(), "添加选择商品(1)");
  settle();
  // The bar is back and the list rests below it, its first row not under the bar.
  const auto bar = nav->navigationBar();
  ASSERT_FALSE(bar->isHidden());
  const auto list = chooser->tableView;
  // The upper edge of the visible content: the table's top in the window plus the inset kept free
  // for the bar. An offset of minus that inset, checked below, means the list is scrolled to its
  // very start.
  const double top = list->convertRect(list->bounds(), nullptr).minY() + list->contentInset().top;
  EXPECT_GE(top, bar->frame().maxY());
  EXPECT_EQ(list->contentOffset().y, -list->contentInset().top);
}

// A search within a full-cut activity has to use the activity's own goods request, with its id and
// join marks. Through the on-sale request the marks would be lost, and goods of another activity
// could be chosen.
TEST_F(GoodsChooser, AFullCutActivitySearchesItsOwnGoodsPagesWithTheirJoinMarks) {
  cacheGroups();
  http->on("POST", gateway(kFullCutGoods)).once().json(goodsPage(1, 3));
  open(kMarketProductFullCut, [](MZMarketProductController& c) { c.currentActivity = 88; });
  http->on("POST", gateway(kFullCutGoods)).once().json(goodsPage(40, 2, {{{"num_iid", 41}, {"is_join_reward", 2}}}));
  chooser->showSearch();
  chooser->searchBar->setText("裙");
  chooser->searchBarSearchButtonClicked(*chooser->searchBar);
  settle();
  const auto asked = sentTo(kFullCutGoods);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].parameters().at("q"), "裙");
  EXPECT_EQ(asked[1].parameters().at("current_activity_id"), "88");
  EXPECT_EQ(asked[1].parameters().at("page_no"), "1");
  EXPECT_TRUE(sentTo(kOnSaleGoods).empty());
  ASSERT_EQ(chooser->searchItems.size(), 2u);
  EXPECT_EQ(chooser->searchItems[1].usedInMarket, 2);
}

// The search typed in and sent as the merchant does.
class GoodsSearch : public GoodsChooser {
 protected:
  // Leaves each test with the main list loaded with goods 1 to 3 and the search open but empty. A
  // fatal failure here keeps the test body from running, so the tests can rely on the search being
  // open.
  void SetUp() override {
    GoodsChooser::SetUp();
    cacheGroups();
    http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 3));
    open(kMarketProductVoucher);
    ASSERT_TRUE(ui::tap(*chooser->searchButtonItem));
  }
  // Erases the field before typing, and erasing already takes away the goods found before. A test
  // that needs the old goods to stay while a new keyword is sent has to type into the field
  // directly.
  void search(const std::string& word) {
    auto field = chooser->searchBar->textField();
    ui::eraseText(*field);
    ui::type(*field, word);
    ui::pressReturn(*field);
  }
  void pullMore() { triggerInfiniteScrollingForPosition(*chooser->searchTable, TrelInfiniteScrollingPositionBottom); }
  // Reads the search table's own footer; a missing footer and a disabled one both mean that no
  // further page is offered.
  bool moreOffered() const {
    auto footer = infiniteScrollingViewForPosition(*chooser->searchTable, TrelInfiniteScrollingPositionBottom);
    return footer && footer->enabled();
  }
  // The placeholder is one shared view that moves between screens, so it counts as shown only
  // while it hangs in this chooser's view.
  bool placeholderShown() const {
    return MZViewControllerLoader::sharedInstance().emptyIndicator()->superview() == chooser->view();
  }
};

TEST_F(GoodsSearch, NothingFoundShowsThePlaceholderUntilTheNextSearchFindsGoods) {
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(0, 0));
  search("裙");
  settle();
  EXPECT_TRUE(chooser->searchItems.empty());
  EXPECT_TRUE(placeholderShown());
  EXPECT_FALSE(moreOffered());

  // Held, so that the state between sending and answer can be checked: placeholder gone, HUD
  // visible. Once the reply is released its 20 goods, more than 18, bring the footer back.
  http->on("POST", gateway(kOnSaleGoods)).once().hold().json(goodsPage(1, 20));
  search("衣");
  settle();
  EXPECT_FALSE(placeholderShown()) << "the placeholder goes as the next search is sent";
  EXPECT_TRUE(MZProgressHUD::shared()->isVisible());
  http->releaseHeld();
  settle();
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());
  EXPECT_EQ(chooser->searchItems.size(), 20u);
  EXPECT_EQ(chooser->searchTable->numberOfRows(0), 20);
  EXPECT_TRUE(moreOffered());
}

// A failed further page must not cost the merchant the goods already found: the 20 goods stay, a
// toast reports the failure and the footer stops offering more.
TEST_F(GoodsSearch, AFailedPageKeepsTheGoodsFoundAndEndsTheFooter) {
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 20));
  search("裙");
  settle();
  toasts();
  http->on("POST", gateway(kOnSaleGoods)).once().fail(-1004, "no network");
  pullMore();
  settle();
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "获取数据失败"), shown.end());
  EXPECT_EQ(chooser->searchItems.size(), 20u);
  EXPECT_FALSE(moreOffered());

  // A keyword typed further keeps the goods shown until its own page 1 answers.
  http->on("POST", gateway(kOnSaleGoods)).once().hold().json(goodsPage(100, 2));
  auto field = chooser->searchBar->textField();
  // Adds to the word in place, so the keyword becomes 裙衣. Calling search() here would erase the
  // field first and with it the 20 goods whose staying is checked below.
  ui::type(*field, "衣");
  ui::pressReturn(*field);
  settle();
  EXPECT_EQ(sentTo(kOnSaleGoods).back().parameters().at("q"), "裙衣");
  EXPECT_EQ(chooser->searchItems.size(), 20u);
  http->releaseHeld();
  settle();
  ASSERT_EQ(chooser->searchItems.size(), 2u);
  EXPECT_EQ(chooser->searchItems[0].num_iid, 100);
  EXPECT_EQ(sentTo(kOnSaleGoods).back().parameters().at("page_no"), "1");
}

// Once the goods found are gone, their paging has to end with them; otherwise a pull at the bottom
// would fetch page 2 of a search that is no longer shown.
TEST_F(GoodsSearch, GoodsTakenAwayDoNotComeBack) {
  struct Case {
    const char* name;
    std::function<void()> takeAway;
  };
  const std::vector<Case> cases = {
      {"the words erased", [this] { ui::eraseText(*chooser->searchBar->textField()); }},
      {"the search ended and opened again",
       [this] {
         // ASSERT_TRUE leaves only the function it stands in, here the lambda, and needs that
         // function to return void.
         ASSERT_TRUE(ui::tap(*chooser->searchBar->cancelButton()));
         ASSERT_TRUE(ui::tap(*chooser->searchButtonItem));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 20));
    search("裙");
    settle();
    ASSERT_TRUE(moreOffered());
    const auto asked = sentTo(kOnSaleGoods).size();
    c.takeAway();
    EXPECT_TRUE(chooser->searchItems.empty());
    // Pulls although nothing is listed any more. No reply is queued for it, and the unchanged
    // request count shows that none was asked for.
    pullMore();
    settle();
    EXPECT_EQ(sentTo(kOnSaleGoods).size(), asked) << "no further page of the goods taken away";
    EXPECT_TRUE(chooser->searchItems.empty());
  }
}

// Page 1 of a search holds the screen under the HUD; a further page comes under the footer, and the
// search can be ended while it is on its way.
TEST_F(GoodsSearch, AnAnswerAfterTheSearchEndedShowsNothing) {
  http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 20));
  search("裙");
  settle();
  ASSERT_TRUE(moreOffered());
  http->on("POST", gateway(kOnSaleGoods)).once().hold().json(goodsPage(21, 20));
  pullMore();
  settle();
  // Makes sure page 2 has been asked for and is still on its way; otherwise the cancel below would
  // not test a late answer.
  ASSERT_EQ(http->heldCount(), 1u);
  ASSERT_TRUE(ui::tap(*chooser->searchBar->cancelButton()));
  EXPECT_FALSE(chooser->searching());
  http->releaseHeld();
  settle();
  EXPECT_FALSE(placeholderShown()) << "the goods list has goods";
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());
  EXPECT_EQ(chooser->items.size(), 3u);
  // Cancelling leaves the 20 goods in searchItems. They are gone once the search is opened again,
  // as the case above with the search reopened shows, so a late page must not be added to them
  // meanwhile.
  EXPECT_EQ(chooser->searchItems.size(), 20u) << "the late page is not added to the goods found";
  EXPECT_FALSE(moreOffered());
}

// --- the preview

class GoodsPreview : public GoodsChooser {
 protected:
  // The use settings (caller), the chooser and its preview.
  std::shared_ptr<MZPreviewProductController> openPreview(int use, std::vector<MZProductModel> prior, std::vector<std::int32_t> pick) {
    cacheGroups();
    http->on("POST", gateway(kOnSaleGoods)).once().json(goodsPage(1, 5));
    caller = std::make_shared<platform::ViewController>();
    caller->setTitle("使用设置");
    push(caller);
    open(use, [&](MZMarketProductController& c) { c.productArray = prior; });
    // The page holds goods 1 to 5 in order, so goods 3 is in row 2. Picks have to lie within 1 to
    // 5 and outside prior, as a tap does not add goods that are already chosen.
    for (auto id : pick) tapRow(id - 1);
    EXPECT_TRUE(ui::tap(*chooser->previewSelectedButton));
    settle();
    preview = std::dynamic_pointer_cast<MZPreviewProductController>(top());
    return preview;
  }
  // Fetches the cell anew on each call, as a deletion shifts the rows: after row 0 is deleted,
  // row(0) is the goods that followed it.
  std::shared_ptr<MZPreviewProductCell> row(long r) {
    return std::dynamic_pointer_cast<MZPreviewProductCell>(preview->tableView->cellForRow(IndexPath::forRow(r, 0)));
  }
  // A person deletes a row: its control, then the 删除 it brings out.
  bool deleteRow(long r) {
    // A control that cannot be tapped ends the deletion with false. Otherwise settle() lets the 删除
    // button come out before it is tapped.
    if (!ui::tap(*row(r)->deleteControl)) return false;
    settle();
    return ui::tap(*row(r)->confirmButton);
  }
  std::shared_ptr<platform::ViewController> caller;
  std::shared_ptr<MZPreviewProductController> preview;
};

// Row 0 is the prior goods 1 and row 1 the newly picked goods 3. Only the latter may go, and each
// way of deleting the former is tried: the control, a tap on the row and the table's delete
// commit.
TEST_F(GoodsPreview, AVouchersPriorGoodsCannotBeDeleted) {
  // Signed in without the admin level of function 1: the rule holds for every admin.
  ASSERT_FALSE(MZPermissionList::hasPermissionWithFunc(1));
  ASSERT_TRUE(openPreview(kMarketProductVoucher, {item(1)}, {3}));
  EXPECT_EQ(preview->title(), "已选择商品");
  EXPECT_EQ(preview->tagProducts.size(), 2u);
  EXPECT_FALSE(row(0)->canEdit);
  EXPECT_FALSE(ui::tap(*row(0)->deleteControl));
  EXPECT_TRUE(row(0)->deleteControl->viewWithTag(MZPreviewProductCell::kOverlayTag));
  ASSERT_TRUE(ui::selectRow(*preview->tableView, IndexPath::forRow(0, 0)));
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "优惠券可使用商品范围不可减少"), shown.end());
  // Calls the table's delete handler directly, past the disabled control, so the handler has to
  // keep the rule by itself.
  preview->commitEditingStyle(*preview->tableView, platform::CellEditingStyle::Delete, IndexPath::forRow(0, 0));
  EXPECT_EQ(preview->tagProducts.size(), 2u);

  ASSERT_TRUE(deleteRow(1));
  EXPECT_EQ(idsOf(*chooser->selectedProducts), (std::vector<std::int32_t>{1}));  // the chooser's own choice
  preview->backAction();
  settle();
  EXPECT_EQ(top(), chooser);
  EXPECT_EQ(buttonTitle(), "添加选择商品(1)");
  // Row 2 is goods 3, which was deleted in the preview; back in the chooser its tick must be gone
  // as well.
  EXPECT_EQ(markOf(2), "list_edit_unselect");
}

// The review's rows carry their delete control, not the chooser's tick: the control lies in the
// room the content leaves it, left of the picture, and is read by what it does.
TEST_F(GoodsPreview, RowsShowTheirDeleteControlAndNoTick) {
  ASSERT_TRUE(openPreview(kMarketProductBrochure, {}, {1, 2}));
  const auto shown = platform::screen::ScreenText::capture();
  EXPECT_EQ(shown.text().find("\u2713"), std::string::npos) << shown.text();
  EXPECT_NE(shown.text().find("(button 删除)"), std::string::npos) << shown.text();
  EXPECT_NE(shown.text().find("[1 (button 返回)]"), std::string::npos) << shown.text();
  const auto inWindow = [](const platform::View& v) { return v.convertRect(v.bounds(), nullptr); };
  auto cell = row(0);
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->checkImageView());
  // Compared in window coordinates: the control has to end before the picture begins, so that the
  // two do not overlap.
  EXPECT_LE(inWindow(*cell->deleteControl).maxX(), inWindow(*cell->iconIV).x());
  ASSERT_TRUE(deleteRow(0));
  EXPECT_EQ(idsOf(*chooser->selectedProducts), (std::vector<std::int32_t>{2}));
}

// The control deletes nothing by itself: it brings out a red 删除 at the row's right end, which
// deletes; a tap on the control again or on a row puts the 删除 away.
TEST_F(GoodsPreview, TheDeleteControlFirstAsksWithARedDeleteButton) {
  ASSERT_TRUE(openPreview(kMarketProductBrochure, {}, {1, 2}));
  const auto inWindow = [](const platform::View& v) { return v.convertRect(v.bounds(), nullptr); };
  const auto read = [] { return platform::screen::ScreenText::capture().text(); };
  struct Step {
    const char* what;
    std::function<bool()> act;
  };
  // Both ways of backing out run through the same checks below. The lambdas fetch the row when
  // they are called, so they act on the cell as it is in that round.
  const std::vector<Step> puttingAway = {
      {"a second tap on the control", [&] { return ui::tap(*row(0)->deleteControl); }},
      {"a tap on a row", [&] { return ui::selectRow(*preview->tableView, IndexPath::forRow(1, 0)); }},
  };
  for (const auto& away : puttingAway) {
    SCOPED_TRACE(away.what);
    ASSERT_TRUE(ui::tap(*row(0)->deleteControl));
    settle();
    EXPECT_EQ(preview->tagProducts.size(), 2u);
    auto cell = row(0);
    ASSERT_TRUE(cell->isConfirmingDelete());
    const auto confirm = inWindow(*cell->confirmButton);
    EXPECT_DOUBLE_EQ(confirm.maxX(), inWindow(*cell).maxX());
    EXPECT_DOUBLE_EQ(confirm.height(), inWindow(*cell).height());
    EXPECT_LE(inWindow(*cell->titleLB).maxX(), confirm.x());
    const auto picture = preview->view()->window()->renderImage(1);
    // The sample lies 3 inside the button's upper right corner, since maxX is already the first
    // position beyond it. Window coordinates are used directly as pixels, which needs a picture
    // drawn at scale 1.
    EXPECT_EQ(picture->pixel(static_cast<int>(confirm.maxX()) - 3, static_cast<int>(confirm.y()) + 3), platform::Color::systemRed());
    EXPECT_NE(read().find("删除]"), std::string::npos) << read();
    // Asking on one row must not bring out the 删除 of the other.
    EXPECT_FALSE(row(1)->isConfirmingDelete());
    ASSERT_TRUE(away.act());
    settle();
    EXPECT_FALSE(row(0)->isConfirmingDelete());
    EXPECT_EQ(preview->tagProducts.size(), 2u);
  }
  ASSERT_TRUE(deleteRow(0));
  settle();
  EXPECT_EQ(idsOf(*chooser->selectedProducts), (std::vector<std::int32_t>{2}));
  EXPECT_FALSE(row(0)->isConfirmingDelete());
}

// Run for both uses, as the preview's rows have to look the same whichever chooser they came from.
// Going back to the root after each round lets openPreview() build a new stack.
TEST_F(GoodsPreview, EachRowsDeleteControlIsInSightWhereTheChooserHadItsTick) {
  // The preview's list edits, as the chooser's does; its rows have no tick column to lay over
  // their delete controls.
  for (int use : {kMarketProductVoucher, kMarketProductBrochure}) {
    SCOPED_TRACE(use);
    ASSERT_TRUE(openPreview(use, {}, {1, 2}));
    EXPECT_FALSE(row(0)->checkImageView() && row(0)->checkImageView()->alpha() > 0);
    const auto screen = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
    ASSERT_TRUE(deleteRow(1));
    EXPECT_EQ(preview->tagProducts.size(), 1u);
    nav->popToViewController(root, false);
    settle();
  }
}

// Saving calls the block once with the goods in the order they were picked and then goes back past
// the chooser to the screen that opened it.
TEST_F(GoodsPreview, SavingHandsTheChoiceToTheCallerAndReturnsThere) {
  ASSERT_TRUE(openPreview(kMarketProductVoucher, {}, {2, 4}));
  ASSERT_TRUE(ui::tap(*preview->saveButton));
  settle();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], (std::vector<std::int32_t>{2, 4}));
  EXPECT_EQ(top(), caller);
}

// Both uses start from one chosen goods that is then deleted. A voucher gets a toast and nothing
// is saved; a brochure asks first and, after 确定, hands over an empty list, so its save block has
// to cope with one.
TEST_F(GoodsPreview, AnEmptyChoiceIsRefusedExceptForABrochureThatConfirms) {
  for (int use : {kMarketProductVoucher, kMarketProductBrochure}) {
    SCOPED_TRACE(use);
    // saved belongs to the fixture and would carry over from one round to the next, which would
    // spoil the counts below.
    saved.clear();
    ASSERT_TRUE(openPreview(use, {}, {1}));
    ASSERT_TRUE(deleteRow(0));
    EXPECT_TRUE(preview->tagProducts.empty());
    ASSERT_TRUE(ui::tap(*preview->saveButton));
    if (use == kMarketProductVoucher) {
      const auto shown = toasts();
      EXPECT_NE(std::find(shown.begin(), shown.end(), "请先选择商品"), shown.end());
      EXPECT_TRUE(saved.empty());
    } else {
      EXPECT_EQ(alertMessage(), "确定不添加任何商品?");
      ASSERT_TRUE(ui::pressAlertButton("确定"));
      settle();
      ASSERT_EQ(saved.size(), 1u);
      EXPECT_TRUE(saved[0].empty());
    }
    nav->popToViewController(root, false);
    settle();
  }
}

// The preview is pushed straight onto the root, with no caller and chooser beneath it. Saving
// normally goes back two screens; with just one below, the block still gets the goods and the
// preview stays on top.
TEST_F(GoodsPreview, SavingFromTheSecondScreenPopsNothing) {
  cacheGroups();
  auto made = platform::ScreenRegistry::shared().instantiate("MarketProduct", "preview");
  preview = std::dynamic_pointer_cast<MZPreviewProductController>(*made);
  *preview->selectedProducts = {item(1)};
  preview->saveBlock = [&](const std::vector<MZProductModel>& c) { saved.push_back(idsOf(c)); };
  push(preview);
  ASSERT_TRUE(ui::tap(*preview->saveButton));
  settle();
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(top(), preview);
}

}  // namespace
}  // namespace markettest
