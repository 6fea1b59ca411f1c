// The store chooser: ticks by the stores' integer ids across pages and search, the result in
// ticking order, paging (also after a failed page), the refusal to close with nothing ticked,
// customer service's read-only view, and step three taking the result.
#include <gtest/gtest.h>

#include "cards/MZStepThreeController.h"
#include "cards/MZDoorShopListController.h"
#include "cards/MZMemberCardService.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenText.h"
#include "tests/cards/CardScreensTestSupport.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
namespace ui = mztest::ui;
using Chooser = MZDoorShopListController;

// Name and phone are built from the id, so a test that later finds 店2 on the screen knows which
// store it is looking at.
json store(const std::string& id) { return {{"store_id", id}, {"name", "店" + id}, {"phone2", "0571-" + id}}; }

// One page of the stores reply with consecutive ids: stores(21, 5) holds "21" to "25". Row n of a
// list that starts at store 1 is therefore store n + 1, which the row numbers in the tests rely
// on.
json stores(int from, int count) {
  // Starting from an empty array matters for stores(1, 0): a default json value is null, and the
  // reply would then carry null where an empty list is meant.
  json out = json::array();
  for (int i = 0; i < count; ++i) out.push_back(store(std::to_string(from + i)));
  return {{"response", {{"stores", out}}}};
}

// The model of a store chosen earlier. It has no phone, unlike a served store, so a tick found for
// it cannot come from comparing all the fields.
MZMemberCardDoorShopModel shop(const std::string& id) {
  MZMemberCardDoorShopModel s;
  s.store_id = id;
  s.name = "店" + id;
  return s;
}

// The helpers work on the chooser member, so a test has to call open first, or set chooser itself
// as the step three test does.
class DoorShopChooserTest : public CardScreenTest {
 protected:
  // The earlier choice and the handler are set before the push, so the screen has both by the time
  // it appears. Without a handler selectedBlock stays empty.
  std::shared_ptr<Chooser> open(std::vector<MZMemberCardDoorShopModel> chosen, bool withHandler = true) {
    chooser = MZMemberCardScreens::make<Chooser>(Chooser::kStoryboard, Chooser::kIdentifier);
    chooser->doorShopList = std::move(chosen);
    if (withHandler) chooser->selectedBlock = [this](const std::vector<MZMemberCardDoorShopModel>& s) { result = s; };
    push(chooser);
    return chooser;
  }
  // The row counts in whichever list the table shows. While a search is open, row 0 is the first
  // result and not the first store of the full list.
  void tick(long row) {
    ASSERT_TRUE(ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(row, 0)));
    settle();
  }
  // Keeps the order of selectedArray, since the tests compare ticking order. A store without an id
  // shows up as an empty text and is not dropped.
  std::vector<std::string> tickedIds() {
    std::vector<std::string> out;
    for (const auto& s : chooser->selectedArray) out.push_back(s.store_id.value_or(""));
    return out;
  }
  // Lists the page numbers in the order they were asked for, searches and refused pages included,
  // as all of them go to the same path.
  std::vector<std::string> pagesAsked() {
    std::vector<std::string> out;
    for (const auto& r : sentTo(S::kStores.path)) out.push_back(sent(r).at("page_no"));
    return out;
  }
  std::shared_ptr<Chooser> chooser;
  // Stays empty until the handler runs, which tells a chooser that gave no answer from one that
  // answered with an empty list.
  std::optional<std::vector<MZMemberCardDoorShopModel>> result;
};

TEST(DoorShopIdentity, StoresAreTheSameByTheirIntegerIds) {
  EXPECT_TRUE(Chooser::sameStore(shop("007"), shop("7")));
  EXPECT_FALSE(Chooser::sameStore(shop("7"), shop("8")));
  // Text that is no number counts as 0, so "abc" and "0" are taken for one store.
  EXPECT_TRUE(Chooser::sameStore(shop("abc"), shop("0")));
}

TEST_F(DoorShopChooserTest, TicksHoldAcrossPagesAndSearchAndComeBackInTickingOrder) {
  http->on("POST", gateway(S::kStores.path)).once().json(stores(1, 20));
  http->on("POST", gateway(S::kStores.path)).once().json(stores(21, 5));
  http->on("POST", gateway(S::kStores.path)).once().json(stores(3, 1));  // the search
  // Store 22 is on the second page, so its tick has to be kept while no row for it is loaded.
  open({shop("22"), shop("003")});
  EXPECT_EQ(chooser->items.size(), 20u);
  EXPECT_TRUE(chooser->isTicked(chooser->items[2]));  // "3" is the chosen "003"
  // A page of 20 is full, so there may be another. The 5 stores of the second page fall short of
  // that and end the paging.
  EXPECT_TRUE(chooser->list()->offersMore());
  loadMore(*chooser->tableView);
  EXPECT_EQ(chooser->items.size(), 25u);
  EXPECT_FALSE(chooser->list()->offersMore());
  EXPECT_TRUE(chooser->isTicked(chooser->items[21]));
  tick(0);   // store 1 ticked
  tick(20);  // store 21 ticked

  chooser->showSearchBar();
  chooser->searchStringForResult("3");
  settle();
  ASSERT_EQ(chooser->searchItems.size(), 1u);
  // The search reply brings store 3 anew, so its tick has to be worked out again from the chosen
  // "003".
  EXPECT_TRUE(chooser->searchItems[0].checked);
  tick(0);  // store 3 unticked in the results
  chooser->endSearch();
  settle();
  // Row 2 is store 3 in the full list. The cell is asked of the data source after the search has
  // ended, to show that the untick made in the results reached the list.
  EXPECT_FALSE(std::dynamic_pointer_cast<MZMemberCardDoorCell>(chooser->tableView->dataSource()->cellForRow(
                                                                   *chooser->tableView, platform::IndexPath::forRow(2, 0)))
                   ->checked);
  // The choice starts as 22, 003. Ticking adds 1 and then 21, and unticking store 3 removes "003"
  // although the ids differ as text, which leaves 22, 1, 21.
  EXPECT_EQ(tickedIds(), (std::vector<std::string>{"22", "1", "21"}));
  ASSERT_TRUE(ui::tap(*chooser->okButton));
  settle();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->size(), 3u);
  EXPECT_NE(top(), chooser);
  // The search starts again at page 1, and ending it asks for nothing: the two pages already
  // loaded are shown again.
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "1"}));
}

TEST_F(DoorShopChooserTest, AFailedPageIsAskedAgain) {
  http->on("POST", gateway(S::kStores.path)).once().json(stores(1, 20));
  http->on("POST", gateway(S::kStores.path)).once().json(refused("门店服务繁忙"));
  http->on("POST", gateway(S::kStores.path)).once().json(stores(21, 20));
  http->on("POST", gateway(S::kStores.path)).once().json(stores(41, 3));
  open({});
  loadMore(*chooser->tableView);
  EXPECT_EQ(toasts(), std::vector<std::string>{"门店服务繁忙"});
  EXPECT_EQ(chooser->items.size(), 20u);
  loadMore(*chooser->tableView);
  EXPECT_EQ(chooser->items.size(), 40u);
  EXPECT_TRUE(chooser->list()->offersMore());
  loadMore(*chooser->tableView);
  EXPECT_EQ(chooser->items.size(), 43u);
  // The refused page 2 does not move the count on. It is asked for again, and page 3 follows after
  // it has arrived, so no store is skipped.
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2", "3"}));
  // Every store of the page that once failed can be ticked.
  tick(25);
  // Row 25 is store 26, one of the stores 21 to 40 that came with the second try.
  EXPECT_EQ(tickedIds(), std::vector<std::string>{"26"});
}

TEST_F(DoorShopChooserTest, AFirstPageOfFewerThanTwentyLoadsNoMoreAndAnEmptySearchSaysSo) {
  http->on("POST", gateway(S::kStores.path)).once().json(stores(1, 19));
  http->on("POST", gateway(S::kStores.path)).once().json(stores(1, 0));
  open({});
  // 19 stores are one short of a full page, so no second page is offered.
  EXPECT_FALSE(chooser->list()->offersMore());
  chooser->showSearchBar();
  chooser->searchStringForResult("无此店");
  settle();
  EXPECT_TRUE(chooser->searchItems.empty());
  EXPECT_EQ(toasts(), std::vector<std::string>{"没有任何结果"});
}

// The bar's search button opens the field below the navigation bar, where it is read and typed
// in, with the results below it; ending the search gives the list its place back.
TEST_F(DoorShopChooserTest, TheSearchFieldOpensBelowTheBar) {
  http->on("POST", gateway(S::kStores.path)).once().json(stores(1, 3));
  http->on("POST", gateway(S::kStores.path)).once().json(stores(2, 1));
  open({});
  // Measured before the search opens, to be compared with the table's place after it has ended.
  const double listTop = ui::windowTop(*chooser->tableView);
  ASSERT_TRUE(ui::tap(*chooser->navigationItem().rightBarButtonItem()));
  settle();
  const double bar = ui::windowBottom(*chooser->navigationController()->navigationBar());
  EXPECT_EQ(ui::windowTop(*chooser->searchBar), bar);
  // The rows start at the table's top plus its inset, so the sum is compared and not the table's
  // frame alone.
  EXPECT_EQ(ui::windowTop(*chooser->tableView) + chooser->tableView->contentInset().top, ui::windowBottom(*chooser->searchBar));
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  const auto* field = shown.find("field: (搜索门店)");
  ASSERT_NE(field, nullptr) << shown.text();
  EXPECT_TRUE(shown.warnings.empty()) << ::testing::PrintToString(shown.warnings) << "\n" << shown.text();
  chooser->searchStringForResult("2");
  settle();
  ASSERT_EQ(chooser->searchItems.size(), 1u);
  // The first result may start lower than the field's bottom edge but must not lie under the
  // field.
  EXPECT_GE(ui::windowTop(*chooser->tableView->cellForRow(platform::IndexPath::forRow(0, 0))), ui::windowBottom(*chooser->searchBar));
  chooser->endSearch();
  settle();
  EXPECT_EQ(ui::windowTop(*chooser->tableView), listTop);
}

// The search is ended by the bar's own button, as a person ends it: "取消" until a result is ticked,
// then "完成"; the list shows the tick made in the results.
TEST_F(DoorShopChooserTest, TheSearchEndsByItsBarButtonWhichReadsDoneOnceAResultIsTicked) {
  http->on("POST", gateway(S::kStores.path)).once().json(stores(1, 3));
  http->on("POST", gateway(S::kStores.path)).once().json(stores(2, 1));
  open({});
  ASSERT_TRUE(ui::tap(*chooser->navigationItem().rightBarButtonItem()));
  settle();
  auto field = chooser->searchBar->textField();
  // Typing and pressing return takes the keyboard's way into the search, where other tests call
  // searchStringForResult directly.
  ASSERT_TRUE(ui::type(*field, "2"));
  ASSERT_TRUE(ui::pressReturn(*field));
  settle();
  auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  EXPECT_TRUE(shown.find("取消")) << shown.text();
  EXPECT_TRUE(shown.warnings.empty()) << ::testing::PrintToString(shown.warnings) << "\n" << shown.text();
  tick(0);
  shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  EXPECT_FALSE(shown.find("取消")) << shown.text();
  ASSERT_TRUE(shown.find("完成")) << shown.text();
  EXPECT_TRUE(shown.warnings.empty()) << ::testing::PrintToString(shown.warnings) << "\n" << shown.text();
  ASSERT_TRUE(ui::tapButton("完成"));
  settle();
  shown = platform::screen::ScreenText::capture();
  EXPECT_FALSE(shown.contains("field: 2")) << shown.text();
  // Store 2 was ticked as row 0 of the results and is row 1 here, so the tick has followed the
  // store and not the row.
  EXPECT_TRUE(shown.contains("✓ 店2")) << shown.text();
  EXPECT_TRUE(shown.contains("○ 店1")) << shown.text();
}

TEST_F(DoorShopChooserTest, NothingTickedKeepsTheScreen) {
  http->on("POST", gateway(S::kStores.path)).json(stores(1, 2));
  open({shop("1")});
  tick(0);  // unticked
  ASSERT_TRUE(ui::tap(*chooser->okButton));
  settle();
  EXPECT_EQ(ui::visibleAlert()->title, Chooser::kNoneTicked);
  // The alert takes the place of the answer: the handler has not run and the chooser is still on
  // top.
  EXPECT_FALSE(result);
  EXPECT_EQ(top(), chooser);
}

TEST_F(DoorShopChooserTest, CustomerServiceOnlyLooks) {
  http->on("POST", gateway(S::kStores.path)).json(stores(1, 2));
  setLevel(0);
  open({shop("2")}, false);
  EXPECT_FALSE(chooser->navigationItem().rightBarButtonItem());
  // The row can still be selected, which the helper asserts, but the choice stays as it was given.
  tick(0);
  EXPECT_EQ(tickedIds(), std::vector<std::string>{"2"});
  ASSERT_TRUE(ui::tap(*chooser->okButton));
  settle();
  EXPECT_EQ(top(), chooser);
}

TEST_F(DoorShopChooserTest, StepThreeTakesTheChosenStores) {
  http->on("POST", gateway(S::kStores.path)).json(stores(1, 3));
  auto step = MZMemberCardScreens::make<MZStepThreeController>(MZStepBaseController::kStoryboard, MZStepThreeController::kIdentifier);
  // The card starts with apply_type 3, so the 1 expected at the end can only come from the choice
  // made in the chooser.
  step->memberCard = std::make_shared<MZMemberCardModel>(*S::cardFromDictionary(timedCard(5, {{"apply_type", 3}})));
  push(step);
  ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(0, 2)));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("指定店铺"));
  settle();
  // Step three opened this chooser itself, so it is taken from the top of the stack for tick to
  // work on.
  chooser = std::dynamic_pointer_cast<Chooser>(top());
  ASSERT_TRUE(chooser && chooser->selectedBlock);
  // Row 2 is ticked before row 0, so store 3 has to come first in store_list. List order would put
  // store 1 there.
  tick(2);
  tick(0);
  ASSERT_TRUE(ui::tap(*chooser->okButton));
  settle();
  EXPECT_EQ(top(), step);
  EXPECT_EQ(step->memberCard->apply_type, 1);
  ASSERT_EQ(step->memberCard->store_list.size(), 2u);
  EXPECT_EQ(step->memberCard->store_list[0].store_id, "3");
  EXPECT_EQ(step->doorShopTF->text(), "适用2家门店");
}

}  // namespace
}  // namespace cardstest
