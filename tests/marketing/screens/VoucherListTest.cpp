/*
 * Checks the voucher list in its three view types: 0 manages vouchers, 1 picks one, 2 sends one to
 * a customer. The fixture sets the type and any other field before pushing the list, because
 * opening it requests the first page at once. In types 0 and 2 swipes move usedStatus from segment
 * to segment, each with an endpoint of its own, while type 1 has no segments and asks for the
 * unfinished ones. Replies fill promocardsArray, which the tests read along with the cells, toasts
 * and recorded requests.
 */
#include <gtest/gtest.h>

#include "chat/CoreDataManagerUser.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/UserMessage.h"
#include "marketing/screens/MZVoucherCell.h"
#include "marketing/screens/MZVoucherController.h"
#include "marketing/screens/MZVoucherDetailController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/TabBarController.h"
#include "service/CoreDataManager.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "web/share/MZShareController.h"

namespace markettest {
namespace {

using platform::IndexPath;
const std::string kUnstarted = gateway("mzv.ump.promocards.unstarted/1.0.0/get");
const std::string kOngoing = gateway("mzv.ump.promocards.ongoing/1.0.0/get");
const std::string kFinished = gateway("mzv.ump.promocards.finished/1.0.0/get");
// Asked while picking. Its reply lists the vouchers under "coupons", those of the three others
// under "promocards".
const std::string kUnfinished = gateway("mzv.ump.coupons.unfinished/1.0.0/all");

class VoucherList : public MarketingScreensTest {
 protected:
  void SetUp() override {
    MarketingScreensTest::SetUp();
    http->on("POST", gateway("xsm.account.authority/1.0.0/get")).json(permissions(false));
  }
  // setUp runs after the view type is set and before push(), so fields such as selectedId, uid and
  // finishedBlock are in place for the first page.
  std::shared_ptr<MZVoucherController> open(int viewType, std::function<void(MZVoucherController&)> setUp = {}) {
    list = std::make_shared<MZVoucherController>();
    list->voucherViewType = viewType;
    if (setUp) setUp(*list);
    push(list);
    settle();
    return list;
  }
  // The pages number their vouchers upwards from a first id, so voucherPage("promocards", 20, 2)
  // gives 20 and 21 here, and the ids tell which reply is shown.
  std::vector<int> ids() const {
    std::vector<int> out;
    for (const auto& v : list->promocardsArray) out.push_back(v->groupId);
    return out;
  }
  std::shared_ptr<MZVoucherCell> cell(long row) {
    return std::dynamic_pointer_cast<MZVoucherCell>(list->tableView->cellForRow(IndexPath::forRow(row, 0)));
  }
  bool loadMoreEnabled() { return list->list()->offersMore(); }
  std::shared_ptr<MZVoucherController> list;
};

TEST_F(VoucherList, ManagingPagesTwentyAtATimeWhileAPageHoldsMoreThanEighteen) {
  struct Case {
    int count;
    bool more;
  };
  // The limit lies at 18, not at the page size: 19 vouchers still offer a further page, 18 do not.
  const std::vector<Case> cases = {{18, false}, {19, true}, {20, true}, {0, false}};
  // All replies are queued before the first open(); each opening uses up one, so both loops must
  // go through the cases in the same order.
  for (const auto& c : cases) http->on("POST", kUnstarted).once().json(voucherPage("promocards", 1, c.count));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    http->forgetRequests();
    open(0);
    EXPECT_EQ(list->title(), "优惠券");
    EXPECT_EQ(list->promocardsArray.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(loadMoreEnabled(), c.more);
    // pageIndex is the page to ask for next: 2 after the first page, even if that was empty or the
    // last.
    EXPECT_EQ(list->pageIndex(), 2u);
    const auto sent = sentTo("mzv.ump.promocards.unstarted/1.0.0/get");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameters().at("page_no"), "1");
    EXPECT_EQ(sent[0].parameters().at("page_size"), "20");
    mztest::ui::tapBack(*nav);
    settle();
  }
}

TEST_F(VoucherList, FurtherPagesAppendAndAFailedOneKeepsTheList) {
  http->on("POST", kUnstarted).once().json(voucherPage("promocards", 1, 20));
  http->on("POST", kUnstarted).once().json(voucherPage("promocards", 21, 19));
  http->on("POST", kUnstarted).json({{"error_response", {{"code", 50000}, {"msg", "服务忙"}}}});
  open(0);
  // 20 and 19 vouchers make 39, and as 19 is above 18 another page is offered. The failed third
  // request adds nothing, keeps the 39, and ends the offer of more.
  list->tryLoadMoreData();
  mztest::settle();
  EXPECT_EQ(list->promocardsArray.size(), 39u);
  EXPECT_TRUE(loadMoreEnabled());
  list->tryLoadMoreData();
  mztest::settle();
  EXPECT_EQ(list->promocardsArray.size(), 39u);
  EXPECT_FALSE(loadMoreEnabled());
  EXPECT_EQ(toasts().back(), "服务忙");
}

TEST_F(VoucherList, AFailedFirstPageShowsNothingAndAVoucherThatDoesNotMapIsLeftOut) {
  http->on("POST", kUnstarted).json({{"error_response", {{"code", 50000}, {"msg", "服务忙"}}}});
  // The third voucher's group_id is text that is no number; it alone is dropped, and 1 and 2 still
  // show.
  json mixed = voucherPage("promocards", 1, 2);
  mixed["response"]["promocards"].push_back(json{{"group_id", "x"}});
  http->on("POST", kOngoing).json(mixed);
  open(0);
  EXPECT_TRUE(list->promocardsArray.empty());
  EXPECT_FALSE(loadMoreEnabled());
  list->swipedAction(platform::SwipeGestureRecognizer::Direction::Left);
  mztest::settle();
  EXPECT_EQ(list->usedStatus, 1u);
  EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
}

// A reply the list cannot read is a failure said as one, never "no vouchers"; a voucher with a
// figure no voucher has is left out, and one that cannot be read with the others shows.
TEST_F(VoucherList, UnreadableFirstPagesSaySoAndShowNoEmptyText) {
  json negative = voucherPage("promocards", 1, 2);
  negative["response"]["promocards"][0]["value"] = "-5";
  json nanCounts = voucherPage("promocards", 1, 2);
  // Here no voucher of the page can be read, and that makes the whole reply a failure instead of
  // an empty list.
  for (auto& v : nanCounts["response"]["promocards"]) v["stock"] = "NaN";
  const std::vector<std::pair<const char*, json>> unreadable = {
      {"text", {{"response", "没有"}}},
      {"a text list", {{"response", {{"promocards", "none"}}}}},
      {"no list", {{"response", json::object()}}},
      {"counts that are no numbers", nanCounts},
  };
  for (const auto& [name, reply] : unreadable) {
    SCOPED_TRACE(name);
    http->on("POST", kUnstarted).once().json(reply);
    open(0);
    EXPECT_TRUE(list->promocardsArray.empty());
    EXPECT_EQ(toasts().back(), "服务器请求错误");
    // The empty text is looked for whole and by its last words alone, as the check at the end
    // accepts either form.
    EXPECT_EQ(mztest::ui::findByText(list->view(), "没有任何优惠哦～"), nullptr);
    EXPECT_EQ(mztest::ui::findByText(list->view(), "优惠哦～"), nullptr);
    mztest::ui::tapBack(*nav);
    settle();
  }
  http->on("POST", kUnstarted).once().json(negative);
  open(0);
  EXPECT_EQ(ids(), std::vector<int>{2}) << "the voucher of -5元 is left out";
  // A real empty list is the one that says there are none.
  http->on("POST", kUnstarted).once().json(voucherPage("promocards", 1, 0));
  mztest::ui::tapBack(*nav);
  settle();
  open(0);
  EXPECT_TRUE(mztest::ui::findByText(list->view(), "优惠哦～") || mztest::ui::findByText(list->view(), "没有任何优惠哦～"));
}

TEST_F(VoucherList, SegmentsAndSwipesAskTheirStateAndDropRepliesLeftBehind) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 1));
  // hold() keeps this reply back until releaseHeld(), by which time segment 2 is showing. Its
  // voucher 10 would replace 20 and 21 if the list took replies by arrival and not by segment.
  http->on("POST", kOngoing).hold().json(voucherPage("promocards", 10, 1));
  http->on("POST", kFinished).json(voucherPage("promocards", 20, 2));
  open(0);
  using Direction = platform::SwipeGestureRecognizer::Direction;
  list->swipedAction(Direction::Right);  // nothing before the first
  EXPECT_EQ(list->usedStatus, 0u);
  list->swipedAction(Direction::Left);
  EXPECT_EQ(list->usedStatus, 1u);
  list->swipedAction(Direction::Left);
  mztest::settle();
  EXPECT_EQ(list->usedStatus, 2u);
  EXPECT_EQ(ids(), (std::vector<int>{20, 21}));
  // The ongoing reply comes late and is dropped.
  http->releaseHeld();
  mztest::settle();
  EXPECT_EQ(ids(), (std::vector<int>{20, 21}));
  // There is no wrapping round: a swipe beyond the last segment leaves usedStatus at 2, as the one
  // before the first left it at 0.
  list->swipedAction(Direction::Left);
  EXPECT_EQ(list->usedStatus, 2u);
  // Ended vouchers have no share bar.
  EXPECT_EQ(cell(0)->reuseIdentifier(), "voucherCell");
  EXPECT_EQ(*list->heightForRow(*list->tableView, IndexPath::forRow(0, 0)), 182);
}

// The state tabs lie below the navigation bar, the first voucher below them, in every view type.
TEST_F(VoucherList, TheStateTabsAndTheFirstVoucherStartBelowTheBar) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 2));
  http->on("POST", kUnfinished).json(voucherPage("coupons", 1, 2));
  for (const int viewType : {0, 1, 2}) {
    SCOPED_TRACE(viewType);
    open(viewType);
    const double bar = mztest::ui::windowBottom(*nav->navigationBar());
    const bool tabs = viewType != 1;
    // Picking has no state tabs: headView is then in no view at all, and the first voucher starts
    // right at the bar's lower edge.
    EXPECT_EQ(static_cast<bool>(list->headView->superview()), tabs);
    if (tabs) {
      EXPECT_EQ(mztest::ui::windowTop(*list->headView), bar);
    }
    auto first = cell(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(mztest::ui::windowTop(*first), tabs ? mztest::ui::windowBottom(*list->headView) : bar);
    mztest::ui::tapBack(*nav);
    settle();
  }
}

// Scrolled on, a voucher passes under the state tabs: the list shows and reads only its part below
// them, not the part the tabs and the bar lie over.
TEST_F(VoucherList, AVoucherScrolledUnderTheStateTabsShowsOnlyItsPartBelowThem) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 3));
  open(0);
  auto table = list->tableView;
  // The furthest the table can scroll; the assertion makes sure that it scrolls at all. The offset
  // set below is the first voucher's height less 20, which leaves 20 points of it in sight, or
  // this limit if that comes first.
  const double bottom = table->contentSize().height - table->bounds().height();
  ASSERT_GT(bottom, 0);
  // The first voucher's foot still shows below the tabs.
  table->setContentOffset({0, std::min(bottom, mztest::ui::windowBottom(*cell(0)) - mztest::ui::windowTop(*cell(0)) - 20)});
  settle();
  const auto screen = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
}

// A reader of the screen is told which state is shown and which voucher is drawn grey.
TEST_F(VoucherList, TheShownStateAndAnInvalidatedVoucherAreMarkedForAReader) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 1));
  // The two vouchers differ in status: 1 is the one drawn grey, and the plain voucher beside it
  // shows that not everything is marked as dimmed.
  http->on("POST", kOngoing)
      .json({{"response", {{"promocards", json::array({voucher(10, "春茶券"), voucher(11, "作废券", {{"status", 1}})})}}}});
  open(0);
  list->swipedAction(platform::SwipeGestureRecognizer::Direction::Left);
  mztest::settle();
  const auto shown = platform::screen::ScreenText::capture();
  EXPECT_NE(shown.text().find("进行中 *]"), std::string::npos) << shown.text();
  EXPECT_NE(shown.text().find("未开始]"), std::string::npos) << shown.text();
  const auto* spent = shown.find("作废券");
  ASSERT_TRUE(spent) << shown.text();
  EXPECT_NE(spent->label.find(" (dimmed)"), std::string::npos) << spent->label;
  ASSERT_TRUE(shown.find("春茶券"));
  EXPECT_EQ(shown.find("春茶券")->label.find("(dimmed)"), std::string::npos) << shown.find("春茶券")->label;
}

TEST_F(VoucherList, SendingHasTwoSegmentsAndPickingListsWhatHasNotEnded) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 1));
  http->on("POST", kOngoing).json(voucherPage("promocards", 5, 1));
  open(2);
  EXPECT_EQ(list->title(), "发放优惠券");
  EXPECT_TRUE(list->haveUsedBtn->isHidden());
  list->swipedAction(platform::SwipeGestureRecognizer::Direction::Left);
  mztest::settle();
  // Sending stops at segment 1, where managing goes on to the ended vouchers in 2, so this second
  // swipe changes nothing.
  list->swipedAction(platform::SwipeGestureRecognizer::Direction::Left);
  EXPECT_EQ(list->usedStatus, 1u);
  EXPECT_EQ(ids(), std::vector<int>{5});
}

TEST_F(VoucherList, PickingMarksTheChosenVoucherAndReportsEachTap) {
  http->on("POST", kUnfinished).json(voucherPage("coupons", 1, 3));
  std::vector<int> reported;
  open(1, [&](MZVoucherController& l) {
    l.selectedId = 2;
    // A null voucher means that the choice was taken back; it is noted as 0.
    l.finishedBlock = [&](const std::shared_ptr<MZVoucherModel>& v) { reported.push_back(v ? v->groupId : 0); };
  });
  EXPECT_EQ(list->title(), "选择优惠");
  EXPECT_EQ(*list->heightForHeader(*list->tableView, 0), 0);
  ASSERT_TRUE(list->selectedVoucher);
  EXPECT_TRUE(list->promocardsArray[1]->checked);
  EXPECT_FALSE(cell(1)->choosedLabel->isHidden());
  EXPECT_EQ(cell(0)->reuseIdentifier(), "voucherCell");  // no share bar while picking
  // Row 1 is voucher 2, the one already chosen, so tapping it unchecks it and reports 0. Row 0
  // then becomes the choice and reports 1.
  ASSERT_TRUE(mztest::ui::selectRow(*list->tableView, IndexPath::forRow(1, 0)));
  ASSERT_TRUE(mztest::ui::selectRow(*list->tableView, IndexPath::forRow(0, 0)));
  EXPECT_EQ(reported, (std::vector<int>{0, 1}));
  EXPECT_FALSE(list->promocardsArray[1]->checked);
  EXPECT_TRUE(list->promocardsArray[0]->checked);
}

TEST(VoucherCellLook, TextsHintsAndColoursFollowTheVoucher) {
  auto v = std::make_shared<MZVoucherModel>();
  v->groupId = 3;
  v->name = "春季券";
  v->value = "10.00";
  v->orderPrice = "100.00";
  v->quantity = "10";
  v->stock = 2;
  v->fetchUserNum = 4;
  v->fetchNum = 6;
  v->useNum = 1;
  auto cell = std::make_shared<MZVoucherCell>(MZVoucherCell::kShareIdentifier);
  // Filling the cell also rewrites the model: value goes from 10.00 to 10 and orderPrice from
  // 100.00 to 100, so later readers of the same voucher find the short form.
  cell->setViewsByData(v);
  EXPECT_EQ(cell->priceLabel->text(), "10元");
  EXPECT_EQ(cell->orderPriceLabel->text(), "满100可用");
  EXPECT_EQ(v->value, "10");
  EXPECT_EQ(v->orderPrice, "100");
  EXPECT_EQ(cell->getNumLabel->text(), "4人/6次");
  EXPECT_EQ(cell->usedNumLabel->text(), "1张");
  // The hint shows up to a fifth of the quantity: 2 of 10 is just that, 3 is over.
  EXPECT_TRUE(MZVoucherCell::showsStockHint(*v));
  v->stock = 3;
  EXPECT_FALSE(MZVoucherCell::showsStockHint(*v));

  struct Case {
    const char* name;
    int groupId, status;
    bool card, expired;
    std::string rgb, text;
    platform::Color colour;
  };
  const auto accent = platform::Color::rgb255(255, 80, 80);
  // Without a groupId the card's state is ignored, so the new voucher has no text and the accent
  // colour. With one, status 2 means under review and grey, although a colour is set; status 0
  // means synced and takes the card's own colour, or the accent if there is none. An expired
  // voucher is grey.
  for (const auto& c : std::vector<Case>{
           {"new", 0, 2, true, false, "#63b359", "", accent},
           {"under review", 3, 2, true, false, "#63b359", "同步微信卡券(审核中)", platform::Color::rgb255(207, 207, 207)},
           {"synced", 3, 0, true, false, "#63b359", "已同步微信卡券", platform::Color::rgb255(0x63, 0xb3, 0x59)},
           {"synced without a colour", 3, 0, true, false, "", "已同步微信卡券", accent},
           {"expired", 3, 0, false, true, "", "", platform::Color::rgb255(207, 207, 207)},
       }) {
    SCOPED_TRACE(c.name);
    MZVoucherModel m;
    m.groupId = c.groupId;
    m.status = c.status;
    m.isWXCardOn = c.card;
    m.isExpired = c.expired;
    m.wxCardColorRGB = c.rgb;
    EXPECT_EQ(MZVoucherCell::wxCardText(m), c.text);
    EXPECT_EQ(MZVoucherCell::cardColor(m), c.colour);
  }
  EXPECT_EQ(MZVoucherController::rowHeight(414, false), 220.928);
  EXPECT_EQ(MZVoucherController::rowHeight(375, true), 226);
}

TEST_F(VoucherList, SharingHandsTheVoucherToTheSheetAndTheSendScreen) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 1));
  http->on("POST", gateway("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://t.example/1"}}}});
  open(0);
  ASSERT_EQ(cell(0)->reuseIdentifier(), "voucherListCell");
  ASSERT_TRUE(mztest::ui::tap(*cell(0)->shareButton));
  const auto& sheet = MZShareController::shareInstance().requests().back();
  EXPECT_EQ(sheet.title, "满100.00元立减10.00元");
  EXPECT_EQ(sheet.shortTitle, "快来领取优惠券: 券1");
  EXPECT_EQ(sheet.url, "http://m.example/c/1");
  EXPECT_EQ(sheet.sort, (std::vector<std::string>{"发送给客户", "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}));
  EXPECT_TRUE(sheet.hasHandler);
  // Closes the shared sheet so that it is not left open for the tests after this one.
  MZShareController::shareInstance().dismissWithAnimation(false);
}

// The stored conversations as the customers tab reads them when it shows again, newest first.
std::vector<std::shared_ptr<MZUserMessageModel>> storedConversations() {
  mztest::settle();
  std::vector<std::shared_ptr<MZUserMessageModel>> out;
  auto rows = CoreDataManager::sharedInstance()->fetchAllInfoWithEntity(
      UserMessage::kEntityName, platform::SortDescriptor{"created_time", false}, CoreDataManager::ContextPtr());
  if (!rows) return out;
  for (const auto& row : *rows) {
    if (auto model = UserMessage::convertMZUserMessageModel(*row)) out.push_back(*model);
  }
  return out;
}

TEST_F(VoucherList, AWeChatCustomerGetsAChatMessage) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 1));
  http->on("POST", "/mobile/api/send/message").json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 9}}}});
  // The conversations' store, as start-up declares it; another customer's conversation is the
  // newest until the voucher goes.
  MZChatStoreSupport::registerEntities();
  MZUserMessageModel older;
  older.uid = "u-0";
  older.register_type = "weixin";
  older.content = "你好";
  older.created_time = 100;
  // Recorded with created_time 100, so the conversation written by the sending sorts before it.
  CoreDataManagerUser::recordSentMessage(older, {});
  // The register_type of weixin is what selects the chat message; the customer in the next test,
  // with another type, gets the text to paste.
  open(2, [](MZVoucherController& l) {
    l.uid = "u-1";
    l.register_type = "weixin";
    l.user = std::make_shared<MZUserModel>();
    l.user->uid = "u-1";
    l.user->nickname = "陈小姐";
    l.user->fans_id = 501;
  });
  ASSERT_TRUE(mztest::ui::tap(*cell(0)->shareButton));
  mztest::settle();
  const auto sent = requestsTo("/mobile/api/send/message");
  ASSERT_EQ(sent.size(), 1u);
  // data is itself JSON as text and needs a parse of its own. content is the voucher's id, 1, as a
  // string.
  const auto message = json::parse(sent[0].parameters().at("data"));
  EXPECT_EQ(message["content"], "1");
  EXPECT_EQ(message["data_type"], "couponGroup");
  EXPECT_EQ(message["response_type"], "news");
  EXPECT_EQ(message["uid"], "u-1");
  EXPECT_EQ(toasts().back(), "发送成功");
  // The customers tab, read again from the store, shows this customer first, by name.
  const auto stored = storedConversations();
  ASSERT_EQ(stored.size(), 2u);
  // The reply holds no more than a message id, so the name and fans_id in the stored conversation
  // come from the user set on the list.
  EXPECT_EQ(stored[0]->uid, "u-1");
  EXPECT_EQ(stored[0]->nickname, "陈小姐");
  EXPECT_EQ(stored[0]->fans_id, 501);
  EXPECT_EQ(stored[1]->uid, "u-0");
}

TEST_F(VoucherList, AWebCustomerIsOfferedTheTextAndTakenToTheCustomersTab) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 1));
  http->on("POST", gateway("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://t.example/1"}}}});
  // This test replaces the fixture's nav: the flow ends on the second tab, so the root has to be a
  // tab bar with at least two screens.
  auto tabs = std::make_shared<platform::TabBarController>();
  tabs->setViewControllers({std::make_shared<platform::ViewController>(), std::make_shared<platform::ViewController>()});
  nav = platform::NavigationController::make(tabs);
  mztest::ui::showInWindow(nav);
  open(2, [](MZVoucherController& l) {
    l.uid = "u-2";
    l.register_type = "pelora";
  });
  ASSERT_TRUE(mztest::ui::tap(*cell(0)->shareButton));
  mztest::settle();
  EXPECT_EQ(alertMessage(), "该客户来自网页端，暂不支持图文信息发送，链接已经复制到客户对话框内，可随时发给客户");
  ASSERT_TRUE(mztest::ui::pressAlertButton("确认发送"));
  settle();
  EXPECT_EQ(platform::Pasteboard::general().string(), "【券1】满100.00元立减10.00元http://t.example/1");
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(VoucherList, TheEditorsReturnReloadsTheSegment) {
  http->on("POST", kUnstarted).json(voucherPage("promocards", 1, 1));
  open(0);
  ASSERT_TRUE(mztest::ui::selectRow(*list->tableView, IndexPath::forRow(0, 0)));
  settle();
  auto editor = std::dynamic_pointer_cast<MZVoucherDetailController>(top());
  ASSERT_TRUE(editor);
  // The editor gets the very object held by the list, not a copy.
  EXPECT_EQ(editor->voucher, list->promocardsArray[0]);
  // Calling the block by hand is the same as finishing an edit: the list takes the editor off the
  // stack and asks for the segment again, hence the second request.
  editor->voucherBlock();
  settle();
  EXPECT_EQ(top(), list);
  EXPECT_EQ(sentTo("mzv.ump.promocards.unstarted/1.0.0/get").size(), 2u);
}

}  // namespace
}  // namespace markettest
