// The card list driven as a person would: the stored first page, paging, failures, the rows'
// texts and covers, the create button by admin level, and the reloads other card screens ask for.
#include <gtest/gtest.h>

#include "cards/MZMemberCardChanges.h"

#include "cards/MZCreateMemberCardController.h"
#include "cards/MZMemberCardCell.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardService.h"
#include "cards/MZStepBaseController.h"
#include "cards/MZMemberCardsController.h"
#include "tests/cards/CardScreensTestSupport.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
namespace ui = mztest::ui;

// Opens the card list over queued replies and checks its rows, its paging, the look of its cells
// and how it answers changes announced through MZMemberCardChanges. pageOnce queues a reply and
// open pushes the list, which asks for page 1 at once, so the replies are queued first. Further
// requests come from loading more, from initDataFromServer or from an announced change. The
// parameterised test at the end joins list and detail: it makes a change in the detail and expects
// the list to show the server's new first page.
class CardList : public CardScreenTest {
 protected:
  std::shared_ptr<MZMemberCardsController> open() {
    list = MZMemberCardScreens::make<MZMemberCardsController>();
    push(list);
    return list;
  }
  // Answers a single request; several calls queue up and are used in the order they were made.
  void pageOnce(json reply) { http->on("POST", gateway(S::kList.path)).once().json(std::move(reply)); }
  // Reads the cards behind the rows in list order, so it sees the stored page as well as one from
  // the server.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : list->cardsArray) out.push_back(c->name);
    return out;
  }
  // Returns the page numbers in the order sent and then empties the request log, so each call
  // reports only what was sent since the last one.
  std::vector<std::string> pagesAsked() {
    std::vector<std::string> out;
    for (const auto& r : sentTo(S::kList.path)) out.push_back(sent(r).at("page_no"));
    http->forgetRequests();
    return out;
  }
  std::shared_ptr<MZMemberCardsController> list;
};

// The first part loads 20 cards and then 19, and the short page ends the paging at 39. The second
// part opens a new list, which begins with the page stored by the first.
TEST_F(CardList, PagesOfTwentyFollowTheStoredFirstPage) {
  pageOnce(page("membercards", cards(1, 20)));
  pageOnce(page("membercards", cards(21, 19)));
  open();
  EXPECT_EQ(list->title(), "会员卡管理");
  EXPECT_EQ(list->cardsArray.size(), 20u);
  EXPECT_TRUE(list->list()->offersMore());
  loadMore(*list->tableView);
  EXPECT_EQ(list->cardsArray.size(), 39u);
  EXPECT_FALSE(list->list()->offersMore());
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));

  // A new list shows the stored first page while the server is asked, still at page 1.
  nav->popToRootViewController(false);
  // The reply is held back until releaseHeld, which gives the test time to look at the list while
  // only the stored cards are there.
  http->on("POST", gateway(S::kList.path)).once().hold().json(page("membercards", cards(101, 20)));
  open();
  EXPECT_EQ(names().front(), "卡1");
  EXPECT_EQ(list->cardsArray.size(), 20u);
  // The stored rows count as page 1 alone, although the earlier list had got as far as page 2.
  EXPECT_EQ(list->pageIndex(), 1u);
  http->releaseHeld();
  settle();
  // The server's page takes the place of the stored one; appended, it would have left 卡1 at the
  // front.
  EXPECT_EQ(names().front(), "卡101");
  pageOnce(page("membercards", cards(121, 20)));
  loadMore(*list->tableView);
  // 1 is the request that was held and 2 the load after it, so showing stored rows does not shift
  // the numbering.
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(list->list()->offersMore());
}

// The test for more is equality with 20: 19 is a short page, and 21 offers no more either,
// although all 21 cards are shown.
TEST_F(CardList, OnlyAPageOfExactlyTwentyOffersMore) {
  for (const int count : {19, 20, 21}) {
    SCOPED_TRACE(count);
    pageOnce(page("membercards", cards(1, count)));
    open();
    EXPECT_EQ(list->cardsArray.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(list->list()->offersMore(), count == 20);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(CardList, AnEmptyShopShowsThePlaceholderAndFailuresKeepTheRows) {
  pageOnce(page("membercards", {}));
  open();
  EXPECT_NE(ui::findByText(list->view(), "没有任何优惠哦～"), nullptr);

  // These three replies serve the reload, the load of the next page and the second reload, in that
  // order.
  pageOnce(page("membercards", cards(1, 20)));
  pageOnce(refused());
  pageOnce({{"response", {{"total", 3}}}});
  list->initDataFromServer();
  settle();
  EXPECT_EQ(ui::findByText(list->view(), "没有任何优惠哦～"), nullptr);
  loadMore(*list->tableView);
  EXPECT_EQ(toasts(), std::vector<std::string>{"会员卡服务繁忙"});
  EXPECT_EQ(list->cardsArray.size(), 20u);
  // After a refused page this list stops offering more, unlike the holders list, which stays open
  // for a retry. The rows already loaded remain.
  EXPECT_FALSE(list->list()->offersMore());
  // A reply without its list is a failure too, said in the general words.
  list->initDataFromServer();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  EXPECT_EQ(list->cardsArray.size(), 20u);
}

// Discounts of 10 and 0 both leave the discount out: the first card shows only 包邮, the third
// 未设置权益. A discount of 8 is written with one decimal, as 8.0折, and two benefits are joined by a
// slash. A delisted timed card adds 已下架 to its kind and gets the grey mask.
TEST_F(CardList, RowsSayTheKindTheHoldersAndTheBenefits) {
  struct Case {
    json card;
    std::string kind, benefit;
    bool grey;
    // Fits the 3 holders of the ready-made card; only the last case, with member_amount at -5,
    // needs its own text.
    std::string holders = "已有3人";
  };
  const std::vector<Case> cases = {
      {card(1, {{"discount", "10"}, {"is_postage_free", 1}}), "普通卡", "包邮", false},
      {card(2, {{"discount", "8"}, {"is_postage_free", 0}}), "普通卡", "购物享受8.0折", false},
      {card(3, {{"discount", "0"}, {"is_postage_free", 0}}), "普通卡", "未设置权益", false},
      {card(4, {{"discount", "9.5"}, {"is_postage_free", 1}}), "普通卡", "包邮/购物享受9.5折", false},
      {timedCard(5, {{"is_display", 1}}), "计时卡", "包邮/购物享受9.5折", false},
      {timedCard(6, {{"is_display", 0}}), "计时卡/已下架", "包邮/购物享受9.5折", true},
      // No card has fewer than no holders.
      {card(7, {{"discount", "0"}, {"is_postage_free", 0}, {"member_amount", -5}}), "普通卡", "未设置权益", false, "已有0人"},
  };
  std::vector<json> all;
  for (const auto& c : cases) all.push_back(c.card);
  pageOnce(page("membercards", all));
  open();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The cell is asked of the list itself and not taken from the screen, so rows beyond the
    // visible part are checked too.
    auto cell = std::dynamic_pointer_cast<MZMemberCardCell>(
        list->cellForRow(*list->tableView, platform::IndexPath::forRow(static_cast<long>(i), 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->dateLabel->text(), cases[i].kind) << i;
    EXPECT_EQ(cell->stateLabel->text(), cases[i].benefit) << i;
    EXPECT_EQ(cell->nameLabel->text(), cases[i].holders) << i;
    EXPECT_EQ(cell->grayMaskView->isHidden(), !cases[i].grey) << i;
  }
}

// A null style gives the default green, and a colour value fills the face, so #ff5050 reads back
// as 255, 80, 80. With a picture address or an empty colour value the dark mask shows instead, and
// the face's pixels are not compared.
TEST_F(CardList, TheFaceFollowsTheCardsLook) {
  struct Case {
    json style;
    bool picture;
    bool blackShown;
  };
  const std::vector<Case> cases = {
      {{{"background_color_name", "C"}, {"background_color_value", "#ff5050"}, {"front_img_url", "http://p/1.png"}}, true, true},
      {{{"background_color_name", "C"}, {"background_color_value", "#ff5050"}}, false, false},
      {{{"background_color_name", "C"}, {"background_color_value", ""}}, false, true},
      {nullptr, false, false},
  };
  for (const auto& c : cases) {
    auto model = std::make_shared<MZMemberCardModel>(*S::cardFromDictionary(card(1, {{"membercard_style", c.style}})));
    MZMemberCardCell cell;
    cell.setFrame(platform::Rect(0, 0, 320, 130));
    cell.setViewsByCard(model);
    // The cell stands alone here, outside any table, so its layout is run by hand before the face
    // is read.
    cell.layoutSubviews();
    EXPECT_EQ(cell.blackMaskView->isHidden(), !c.blackShown) << c.style;
    const auto face = cell.bgImageView->image();
    if (c.style.is_null()) {
      ASSERT_TRUE(face);
      EXPECT_EQ(face->pixel(1, 1), platform::Color::rgb255(85, 189, 71));
    } else if (!c.picture && !c.blackShown) {
      ASSERT_TRUE(face);
      EXPECT_EQ(face->pixel(1, 1), platform::Color::rgb255(255, 80, 80));
    }
  }
}

// The face is rounded at its top corners only: its foot meets the benefit line square.
TEST_F(CardList, TheFaceIsRoundedAtItsTopCornersOnly) {
  auto model = std::make_shared<MZMemberCardModel>(*S::cardFromDictionary(card(1, {{"membercard_style", nullptr}})));
  MZMemberCardCell cell;
  cell.setFrame(platform::Rect(0, 0, 320, 130));
  cell.setViewsByCard(model);
  cell.layoutSubviews();
  // At scale 1 a point is a pixel, so frame coordinates serve as pixel positions. maxX and maxY
  // lie just past the last pixel, which is why the checks below take 1 off.
  auto picture = cell.contentView()->renderImage(1);
  const auto face = cell.bgImageView->frame();
  const auto at = [&](double x, double y) { return picture->pixel(static_cast<int>(x), static_cast<int>(y)); };
  const auto green = platform::Color::rgb255(85, 189, 71);
  // An alpha of 0 means nothing was painted at the corner, so it is cut away; the bottom corners
  // must carry the full green.
  EXPECT_EQ(at(face.minX(), face.minY()).alpha8(), 0) << "top left rounded";
  EXPECT_EQ(at(face.maxX() - 1, face.minY()).alpha8(), 0) << "top right rounded";
  EXPECT_EQ(at(face.minX(), face.maxY() - 1), green) << "bottom left square";
  EXPECT_EQ(at(face.maxX() - 1, face.maxY() - 1), green) << "bottom right square";
}

// Level 0 must lack the create title in the table's footer, while the 记录 button has to be on the
// bar at both levels.
TEST_F(CardList, CustomerServiceCreatesNoCardButSeesTheRecords) {
  // Set without once, because the list is opened twice.
  http->on("POST", gateway(S::kList.path)).json(page("membercards", cards(1, 1)));
  for (std::int64_t level : {1, 0}) {
    SCOPED_TRACE(level);
    setLevel(level);
    open();
    EXPECT_EQ(ui::findByText(list->tableView->tableFooterView(), MZMemberCardsController::kCreateTitle) != nullptr, level != 0);
    ASSERT_TRUE(list->navigationItem().rightBarButtonItem());
    EXPECT_NE(ui::findByText(list->navigationItem().rightBarButtonItem()->customView(), "记录"), nullptr);
    nav->popToRootViewController(false);
    settle();
  }
}

// Reaches the creation host through the create button, then announces the new card directly and
// does not fill in the form. The change carries no card id, so the list has to reload without one.
TEST_F(CardList, TheCreationHostReportsANewCardAndTheListReloads) {
  http->on("POST", gateway(S::kList.path)).json(page("membercards", cards(1, 2)));
  stubPermissions();
  stubSelections();
  open();
  ASSERT_TRUE(ui::tapButton(MZMemberCardsController::kCreateTitle));
  settle();
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(list->presentedViewController());
  ASSERT_TRUE(presented);
  auto host = std::dynamic_pointer_cast<MZCreateMemberCardController>(presented->viewControllers().front());
  ASSERT_TRUE(host);
  // Forgets the request made on opening, so the one counted below can only be the reload.
  http->forgetRequests();
  MZMemberCardChanges::shared().notifyCardChanged({MZMemberCardChanges::Change::Kind::Created, std::nullopt});
  settle();
  EXPECT_EQ(sentTo(S::kList.path).size(), 1u);
}

TEST_F(CardList, ARowOpensACopyAndTheListReloadsWhenAskedTo) {
  http->on("POST", gateway(S::kList.path)).json(page("membercards", cards(1, 2)));
  open();
  ASSERT_TRUE(ui::selectRow(*list->tableView, platform::IndexPath::forRow(1, 0)));
  settle();
  auto detail = std::dynamic_pointer_cast<MZMemberCardDetailController>(top());
  ASSERT_TRUE(detail);
  // The detail must hold another object than the list's entry, so that an edit there cannot alter
  // the row before a reload.
  EXPECT_NE(detail->memberCard, list->cardsArray[1]);
  EXPECT_EQ(detail->memberCard->name, "卡2");
  http->forgetRequests();

  // Coming back reloads nothing; a card change told by a card screen reloads once.
  ASSERT_TRUE(ui::tapBack(*nav));
  settle();
  EXPECT_TRUE(sentTo(S::kList.path).empty());
  ASSERT_TRUE(ui::selectRow(*list->tableView, platform::IndexPath::forRow(0, 0)));
  settle();
  MZMemberCardChanges::shared().notifyCardChanged({MZMemberCardChanges::Change::Kind::Edited, 1});
  ASSERT_TRUE(ui::tapBack(*nav));
  settle();
  // One request for the change announced while the detail covered the list, and none added by
  // going back.
  EXPECT_EQ(sentTo(S::kList.path).size(), 1u);
}

// Each change the detail offers, taken on a detail opened from the list: the detail tells the member
// card changed event, the list shows the server's page again at once (under the detail when the
// detail stays) and a listing, delisting or deletion comes back to it.
struct DetailChange {
  const char* name;
  nlohmann::json card;        // the card the detail shows (id 4)
  const char* destructive;    // the more button's entry, or none
  const char* row;            // the row tapped, or none
  std::string_view method;    // the request that succeeds; empty for a step's save, which hands back
  MZMemberCardChanges::Change::Kind kind;
  bool detailStays;
  std::vector<std::string> after;  // the list's names after the change
  std::vector<std::string> toasts;
};
// gtest finds this by the type's namespace and uses it to print the parameter, so a failure shows
// the case's name and not the raw bytes of the struct.
void PrintTo(const DetailChange& c, std::ostream* out) { *out << c.name; }

// Combines the list fixture, with its open, pageOnce and names, with one DetailChange per run.
class CardListFollowsTheDetail : public CardList, public ::testing::WithParamInterface<DetailChange> {};

// Opens card 4 from row 1 of the list and makes one change there. A row is tapped if the case
// names one, otherwise the more button is used if destructive is set, and with both null a step is
// edited. The list is then compared with the server's second answer.
TEST_P(CardListFollowsTheDetail, EveryChangeReachesTheOpenList) {
  const auto& c = GetParam();
  pageOnce(page("membercards", {card(3), c.card}));
  auto changed = c.card;
  // The server's version gets a new name, so a row reading 改后 can only come from the reload and
  // not from an edit of the card in memory.
  changed["name"] = "改后";
  // Queued before the change is made, because the reload follows without any further call. After a
  // deletion the server's page holds card 3 alone.
  pageOnce(page("membercards", c.method == S::kDelete.path ? std::vector<json>{card(3)} : std::vector<json>{card(3), changed}));
  // The step's case has no method: its save is played through backReload, so no reply for it is
  // needed.
  if (!c.method.empty()) http->on("POST", gateway(c.method)).json(success(true));
  std::vector<MZMemberCardChanges::Change::Kind> told;
  platform::Subscriptions listening;
  // The listener writes to told by reference. listening is declared after told and so is destroyed
  // first when the test ends.
  listening.add(MZMemberCardChanges::shared().observeCardChanged([&](const MZMemberCardChanges::Change& change) {
    told.push_back(change.kind);
    EXPECT_EQ(change.cardId, 4);
  }));
  open();
  ASSERT_EQ(names(), (std::vector<std::string>{"卡3", "卡4"}));
  ASSERT_TRUE(ui::selectRow(*list->tableView, platform::IndexPath::forRow(1, 0)));
  settle();
  auto detail = std::dynamic_pointer_cast<MZMemberCardDetailController>(top());
  ASSERT_TRUE(detail);
  if (c.row) {
    const auto sections = rowTexts(*detail->tableView);
    // The row has to stand alone in the last section, as the tap below goes to row 0 of section
    // size - 1.
    ASSERT_EQ(sections.back(), std::vector<std::string>{c.row});
    ASSERT_TRUE(ui::selectRow(*detail->tableView, platform::IndexPath::forRow(0, static_cast<long>(sections.size() - 1))));
  } else if (c.destructive) {
    ASSERT_TRUE(ui::tap(*detail->navigationItem().rightBarButtonItem()));
    settle();
    ASSERT_TRUE(ui::pressAlertButton(c.destructive));
    settle();
    ASSERT_TRUE(ui::pressAlertButton("确定"));
  } else {
    // Opens the step directly, without a tap. The card is handed back unchanged, so it is the
    // hand-back itself that must be announced as an edit.
    detail->editStep(0);
    settle();
    auto step = std::dynamic_pointer_cast<MZStepBaseController>(top());
    ASSERT_TRUE(step && step->backReload);
    step->backReload(step->memberCard);
    ASSERT_TRUE(ui::tapBack(*nav));
  }
  settle();
  EXPECT_EQ(told, std::vector<MZMemberCardChanges::Change::Kind>{c.kind});
  // Compares two truth values, so one line covers both outcomes: the detail is still on top after
  // an edit and is gone after the other changes.
  EXPECT_EQ(top() == detail, c.detailStays);
  EXPECT_EQ(names(), c.after);
  // One request for opening and one for the change. A change announced twice, or a second reload
  // on the way back, would make it three.
  EXPECT_EQ(sentTo(S::kList.path).size(), 2u);
  EXPECT_EQ(toasts(), c.toasts) << "the detail says the same wherever it was opened from";
}

// The lambda takes each run's name from its case, so a single change can be picked with a test
// filter. gtest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, CardListFollowsTheDetail,
    ::testing::Values(DetailChange{"List", timedCard(4, {{"is_display", 0}}), nullptr, "上架", S::kListing.path, MZMemberCardChanges::Change::Kind::Listed, false, {"卡3", "改后"}, {}},
                      DetailChange{"Delist", timedCard(4), "下架", nullptr, S::kDelisting.path, MZMemberCardChanges::Change::Kind::Delisted, false, {"卡3", "改后"}, {}},
                      DetailChange{"Delete", card(4), "删除", nullptr, S::kDelete.path, MZMemberCardChanges::Change::Kind::Removed, false, {"卡3"}, {"删除成功"}},
                      DetailChange{"EditStep", card(4), nullptr, nullptr, "", MZMemberCardChanges::Change::Kind::Edited, true, {"卡3", "改后"}, {}}),
    [](const ::testing::TestParamInfo<DetailChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardstest
