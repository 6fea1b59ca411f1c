// The records with their two tabs and the take and refund details: replies out of order, paging,
// refunds of both kinds and refused amounts, remark notifications, the profile and the card.
#include <gtest/gtest.h>

#include "cards/MZCardRecordCell.h"
#include "cards/MZCardRecordController.h"
#include "cards/MZCustomerMemberController.h"
#include "cards/MZGetCardDetailController.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardService.h"
#include "cards/MZQuitCardDetailController.h"
#include "customers/screens/MZContactInfoController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenText.h"
#include "tests/cards/CardScreensTestSupport.h"
#include "ui/PLAlertView.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
using Rows = std::vector<std::vector<std::string>>;
namespace ui = mztest::ui;

// Drives the records list, its row cell and the take and refund details with replies queued on a
// stubbed server, then checks the texts shown, the toasts and the requests sent. The detail tests
// go through the list first, so a change made in a detail can be looked for in the list's own
// logs. A reply has to be queued before the step that sends its request, and replies for the same
// path are used in the order they were queued. After a step that loads or shows something,
// settle() runs before the checks.
constexpr const char* kBase = "mzv.crm.user.info/1.0.0/base";

// The changes are laid over a complete customer, so a test names only the fields it is about. With
// the empty default remark the row reads "小明 | 中国 浙江 杭州", without brackets.
json fansInfo(json changes = json::object()) {
  return {{"response", {{"fans_info", overlay({{"avatar", "http://a/1"}, {"name", "小明"}, {"remark", ""}, {"country", "中国"},
                                              {"province", "浙江"}, {"city", "杭州"}},
                                             changes)}}}};
}

// Numbers the logs in sequence, so logs(buyLog, 21, 19) holds 21 to 39 and a row's nickname tells
// which page it came from. A function pointer carries no default arguments, hence the empty object
// passed by hand.
std::vector<json> logs(json (*make)(int, json), int from, int count) {
  std::vector<json> out;
  for (int i = 0; i < count; ++i) out.push_back(make(from + i, json::object()));
  return out;
}

class CardRecords : public CardScreenTest {
 protected:
  // The first page is requested on opening, so the reply for the take logs must already be queued.
  // The controller is kept in the fixture for the later checks.
  std::shared_ptr<MZCardRecordController> open() {
    records = MZMemberCardScreens::make<MZCardRecordController>();
    push(records);
    return records;
  }
  // A row holds either a take or a refund. Without a take the refund is dereferenced unchecked, so
  // a row with neither would crash here.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& r : records->recordsArray) out.push_back(r.buy ? r.buy->fans_nickname : r.refund->fans_nickname);
    return out;
  }
  std::shared_ptr<MZCardRecordController> records;
};

TEST_F(CardRecords, TabsPageTheirOwnLogsAndOnlyTheLatestReplyLands) {
  // Twenty logs count as a full page, which is why the list goes on offering more; the 19 further
  // down end it.
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", logs(buyLog, 1, 20)));
  open();
  EXPECT_EQ(records->recordsArray.size(), 20u);
  EXPECT_TRUE(records->list()->offersMore());

  // A load-more still running when the tab changes, and back: its late page is not taken.
  http->on("POST", gateway(S::kBuyLogs.path)).once().hold().json(page("buy_logs", logs(buyLog, 21, 20)));
  // Held as well, so the switch to the refunds is overtaken by the switch back. Its three logs
  // would replace or join the takes if the late reply were accepted.
  http->on("POST", gateway(S::kRefundLogs.path)).once().hold().json(page("refund_logs", logs(refundLog, 1, 3)));
  // Queued behind the held second page on the same path, so the return to the first tab gets this
  // page at once while the older request still waits.
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", logs(buyLog, 1, 20)));
  // Triggered directly, because loadMore() would settle first and the test needs the load still
  // running when the tab changes.
  triggerInfiniteScrollingForPosition(*records->tableView, TrelInfiniteScrollingPositionBottom);
  records->selectTab(1);
  records->selectTab(0);
  settle();
  // Both overtaken replies arrive only now, after the reloaded first page is in place. Taking the
  // old second page would give 40 rows instead of 20.
  http->releaseHeld();
  settle();
  EXPECT_EQ(records->selectedTab(), 0);
  EXPECT_EQ(records->recordsArray.size(), 20u);
  EXPECT_EQ(names().front(), "客1");
  // This is the page to ask for next: one page has landed, so it is 2. A late page wrongly taken
  // would have moved it on and the next load would skip logs.
  EXPECT_EQ(records->pageIndex(), 2u);

  // 20 logs and these 19 make 39, and the short page tells the list that nothing follows.
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", logs(buyLog, 21, 19)));
  loadMore(*records->tableView);
  EXPECT_EQ(records->recordsArray.size(), 39u);
  EXPECT_FALSE(records->list()->offersMore());
  std::vector<std::string> pages;
  for (const auto& r : sentTo(S::kBuyLogs.path)) pages.push_back(sent(r).at("page_no"));
  // In order: the opening, the load that was overtaken, the reload on returning to the tab, and
  // the second page asked for again.
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "1", "2"}));
}

// The bar shows the tabs; the text display names the screen by its title, not its identifier.
TEST_F(CardRecords, TheScreenIsNamedByItsTitle) {
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", logs(buyLog, 1, 2)));
  open();
  EXPECT_EQ(platform::screen::ScreenText::capture().title, "会员卡记录");
  EXPECT_EQ(nav->navigationBar()->title(), "") << "the tabs stand in the title's place";
}

TEST_F(CardRecords, AnEmptyTabShowsThePlaceholderAndAFailureKeepsTheLogs) {
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", logs(buyLog, 1, 20)));
  // The opening uses up the reply above, so this refusal meets the load of the second page.
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(refused("记录服务繁忙"));
  http->on("POST", gateway(S::kRefundLogs.path)).once().json(page("refund_logs", {}));
  open();
  loadMore(*records->tableView);
  EXPECT_EQ(toasts(), std::vector<std::string>{"记录服务繁忙"});
  EXPECT_EQ(records->recordsArray.size(), 20u);
  // A refused page ends the offer of more, even though the last page received was full.
  EXPECT_FALSE(records->list()->offersMore());
  records->selectTab(1);
  settle();
  EXPECT_TRUE(records->recordsArray.empty());
  EXPECT_NE(ui::findByText(records->view(), "没有任何记录"), nullptr);
}

// Two things are checked apart: whether the cover is visible, which depends on the look and the
// kind of log, and its alpha, which depends on the kind alone.
TEST_F(CardRecords, RowsShowTheirStateAndCover) {
  const json pictured = {{"background_color_name", "C"}, {"background_color_value", "#ff5050"}, {"front_img_url", "http://p/1"}};
  const json coloured = {{"background_color_name", "C"}, {"background_color_value", "#ff5050"}};
  struct Case {
    const char* what;
    bool refund;
    json style;
    std::string state;
    bool cover;
    double alpha;
  };
  // A take is covered only when it has a picture, a refund as soon as it has a look. The nullptr
  // turns into a JSON null, so that log carries no look; its cover is hidden but still has the
  // alpha of its kind, 0.1 or 0.8.
  for (const auto& c : std::vector<Case>{{"pictured take", false, pictured, "已领取", true, 0.1},
                                         {"coloured take", false, coloured, "已领取", false, 0.1},
                                         {"take without a look", false, nullptr, "已领取", false, 0.1},
                                         {"coloured refund", true, coloured, "已退卡", true, 0.8},
                                         {"refund without a look", true, nullptr, "已退卡", false, 0.8}}) {
    // A new cell for each case, so nothing set for the previous log can carry over.
    MZCardRecordCell cell;
    cell.setFrame(platform::Rect(0, 0, 320, 90));
    if (c.refund) {
      cell.setViewsByRefundLog(std::make_shared<MZCardRefundLogModel>(
          *platform::fromJson<MZCardRefundLogModel>(refundLog(1, {{"membercard_style", c.style}}))));
    } else {
      cell.setViewsByBuyLog(
          std::make_shared<MZCardBuyLogModel>(*platform::fromJson<MZCardBuyLogModel>(buyLog(1, {{"membercard_style", c.style}}))));
    }
    // The cell stands in no view here, so the layout is run by hand.
    cell.layoutSubviews();
    EXPECT_EQ(cell.stateLabel->text(), c.state) << c.what;
    EXPECT_EQ(cell.blackMaskView->isHidden(), !c.cover) << c.what;
    EXPECT_EQ(cell.blackMaskView->alpha(), c.alpha) << c.what;
  }
}

// As drawn: a refund lies under a grey cover, also once the row was selected, and a face is
// rounded at its top corners only.
TEST_F(CardRecords, ARefundsCoverIsGreyAndTheFacesFootIsSquare) {
  // The hex value #ff5050 is 255, 80, 80, the numbers used for the expected colours below.
  const json coloured = {{"background_color_name", "C"}, {"background_color_value", "#ff5050"}};
  // A cover at alpha 0.8 leaves a fifth of the face. Red becomes 0.8 * 158 + 0.2 * 255 = 177.4,
  // green and blue 0.8 * 158 + 0.2 * 80 = 142.4; the cases divide by 255 because rgb() takes
  // fractions.
  const auto blend = [](double cover, double face) { return 0.8 * cover + 0.2 * face; };
  struct Case {
    const char* what;
    bool refund;
    platform::Color face;
  };
  for (const auto& c : std::vector<Case>{
           {"coloured refund", true, platform::Color::rgb(blend(158, 255) / 255, blend(158, 80) / 255, blend(158, 80) / 255)},
           {"coloured take", false, platform::Color::rgb255(255, 80, 80)}}) {
    SCOPED_TRACE(c.what);
    // The white row behind the cell gives the cut corners a known colour to show through.
    auto row = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 90));
    row->setBackgroundColor(platform::Color::whiteColor());
    auto cell = std::make_shared<MZCardRecordCell>();
    cell->setFrame(row->bounds());
    row->addSubview(cell);
    if (c.refund) {
      cell->setViewsByRefundLog(std::make_shared<MZCardRefundLogModel>(
          *platform::fromJson<MZCardRefundLogModel>(refundLog(1, {{"membercard_style", coloured}}))));
    } else {
      cell->setViewsByBuyLog(
          std::make_shared<MZCardBuyLogModel>(*platform::fromJson<MZCardBuyLogModel>(buyLog(1, {{"membercard_style", coloured}}))));
    }
    // Selected and released before drawing, so a colour lost or changed by the selection would
    // show up in the pixels.
    cell->setSelected(true, false);
    cell->setSelected(false, false);
    cell->layoutSubviews();
    // Pixels are read from the row's image, so the face is converted to the row's coordinates. At
    // scale 1 a point is one pixel.
    const auto face = cell->bgImageView->convertRect(cell->bgImageView->bounds(), row.get());
    const auto image = row->renderImage(1);
    // A tolerance of 0.01 is about two and a half steps of 255, enough for a blend such as 177.4
    // being stored as a whole number.
    const auto near = [](platform::Color a, platform::Color b) {
      return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
    };
    const auto middle = image->pixel(static_cast<int>(face.maxX()) - 10, static_cast<int>(face.midY()));
    EXPECT_TRUE(near(middle, c.face)) << middle.red * 255 << "," << middle.green * 255 << "," << middle.blue * 255;
    // maxY is the first line below the face, so its last line of pixels is one less.
    EXPECT_TRUE(near(image->pixel(static_cast<int>(face.x()), static_cast<int>(face.maxY()) - 1), c.face)) << "the foot's corner";
    EXPECT_TRUE(near(image->pixel(static_cast<int>(face.x()), static_cast<int>(face.y())), platform::Color::whiteColor()))
        << "the rounded top corner";
  }
}

// Adds the way from the list into a take's detail, and the taps and the amount entry made there.
class TakeDetail : public CardRecords {
 protected:
  // The system version belongs to the shared application and outlives a test, so a version set for
  // one sheet form must not reach the next test.
  void TearDown() override {
    platform::Application::shared().setSystemVersion("8.0");
    CardRecords::TearDown();
  }
  // Opens the records with one take and its detail.
  std::shared_ptr<MZGetCardDetailController> openTake(json take, json info = fansInfo()) {
    // Both replies are queued up front: the list asks for the first as it opens, the detail for
    // the customer once its row is selected.
    http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", {take}));
    http->on("POST", gateway(kBase)).once().json(std::move(info));
    open();
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a method that returns a value.
    EXPECT_TRUE(ui::selectRow(*records->tableView, platform::IndexPath::forRow(0, 0)));
    settle();
    // The cast gives null when another screen is on top, so callers wrap openTake() in ASSERT_TRUE
    // before they use the detail.
    detail = std::dynamic_pointer_cast<MZGetCardDetailController>(top());
    return detail;
  }
  // Takes the section first, while IndexPath::forRow takes the row first. A failed ASSERT leaves
  // only this helper, and the test itself goes on.
  void tapRow(long section, long row) {
    ASSERT_TRUE(ui::selectRow(*detail->tableView, platform::IndexPath::forRow(row, section)));
    settle();
  }
  // Needs the refund choice already open, as after tapRow(2, 0). It picks the refund with money,
  // then fills in and confirms the amount alert that follows.
  void amount(const std::string& typed) {
    ASSERT_TRUE(ui::pressAlertButton("退卡并退款"));
    settle();
    const auto& fields = PLAlertView::shareInstance()->textFields();
    ASSERT_FALSE(fields.empty());
    fields[0]->setText(typed);
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    settle();
  }
  std::shared_ptr<MZGetCardDetailController> detail;
};

TEST_F(TakeDetail, AnOpenTakeOffersTheRefundAClosedOneDoesNot) {
  struct Case {
    json changes;
    std::size_t sections;
  };
  // Being refunded or having expired is each enough to drop the third section, the one with the
  // refund row.
  for (const auto& c : std::vector<Case>{{json::object(), 3}, {{{"is_refund", 1}}, 2}, {{{"status", "已过期"}}, 2}}) {
    ASSERT_TRUE(openTake(buyLog(1, c.changes)));
    EXPECT_EQ(detail->title(), "领卡详情");
    const auto rows = rowTexts(*detail->tableView);
    ASSERT_EQ(rows.size(), c.sections) << c.changes;
    EXPECT_EQ(rows[0][0], "小明 | 中国 浙江 杭州");
    EXPECT_NE(rows[0][1].find("No1"), std::string::npos);
    EXPECT_EQ(rows[1], std::vector<std::string>{"会员卡详情"});
    if (c.sections == 3) {
      EXPECT_EQ(rows[2], std::vector<std::string>{"退卡"});
    }
    // Back to the root, so the next case opens new records and does not stack on this detail.
    nav->popToRootViewController(false);
  }
}

TEST_F(TakeDetail, TheCustomerIsAskedByFanOrBuyerAndOpensTheProfile) {
  struct Case {
    std::int64_t type;
    const char* key;
    const char* value;
    std::optional<std::int32_t> fan, buyer;
  };
  // Types 1 and 9 ask by the fan and keep the sign; type 2 asks by the buyer without it. A
  // buyer_id of "-77" is thus sent as "77", yet the profile is given -77.
  for (const auto& c : std::vector<Case>{{1, "fans_id", "-3", -3, std::nullopt},
                                         {9, "fans_id", "-3", -3, std::nullopt},
                                         {2, "buyer_id", "77", std::nullopt, -77}}) {
    // Earlier cases asked for their customers too; clearing them makes the first recorded request
    // this case's own.
    http->forgetRequests();
    ASSERT_TRUE(openTake(buyLog(3, {{"fans_type", c.type}, {"buyer_id", "-77"}}), fansInfo({{"name", ""}})));
    EXPECT_EQ(sent(sentTo(kBase).at(0)).at(c.key), c.value) << c.type;
    // Has to come before the tap, because the profile starts loading when it opens. Which replies
    // are queued depends on the buyer, 0 when there is none, and the type.
    stubProfileLoads(c.buyer.value_or(0), static_cast<std::int32_t>(c.type));
    tapRow(0, 0);
    auto profile = std::dynamic_pointer_cast<MZContactInfoController>(top());
    ASSERT_TRUE(profile);
    // value_or(0) on both sides makes an id that is absent equal to one that is zero.
    EXPECT_EQ(profile->fans_id.value_or(0), c.fan.value_or(0));
    EXPECT_EQ(profile->buyer_id.value_or(0), c.buyer.value_or(0));
    EXPECT_EQ(profile->fans_type, c.type);
    EXPECT_EQ(profile->fans_name, "客3");  // no name came: the take's nickname
    nav->popToRootViewController(false);
  }
}

TEST_F(TakeDetail, RemarksFollowTheNotificationForThisCustomerOnly) {
  ASSERT_TRUE(openTake(buyLog(4)));  // fans_id "-4"
  auto& center = platform::NotificationCenter::defaultCenter();
  // The notification carries the id without its sign: 4 stands for the take's "-4", so 5 is
  // another customer and changes nothing.
  center.post("fansRemarkUpdated", nullptr, {{"fansid", 5}, {"remark", "别人"}});
  EXPECT_EQ(rowTexts(*detail->tableView)[0][0], "小明 | 中国 浙江 杭州");
  center.post("fansRemarkUpdated", nullptr, {{"fansid", 4}, {"remark", "老客户"}});
  // Read straight after the post with no settle(), so the remark must be in place by the time
  // post() returns.
  EXPECT_EQ(rowTexts(*detail->tableView)[0][0], "小明 (老客户) | 中国 浙江 杭州");
  // An empty remark removes the brackets too, not just the words between them.
  center.post("fansRemarkUpdated", nullptr, {{"fansid", 4}, {"remark", ""}});
  EXPECT_EQ(rowTexts(*detail->tableView)[0][0], "小明 | 中国 浙江 杭州");
}

TEST_F(TakeDetail, TheCardIsLoadedOnceAndAFailureIsExplained) {
  http->on("POST", gateway(S::kDetail.path)).once().json(refused("会员卡不存在"));
  // A reply that succeeds but holds no card also counts as a failure. It brings no message of its
  // own, so the alert shows the fixed text, while a refusal shows the server's.
  http->on("POST", gateway(S::kDetail.path)).once().json({{"response", json::object()}});
  http->on("POST", gateway(S::kDetail.path)).once().json({{"response", {{"membercard", timedCard(5)}}}});
  ASSERT_TRUE(openTake(buyLog(1)));
  for (const char* message : {"会员卡不存在", "获取失败，请重试"}) {
    tapRow(1, 0);
    const auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, message);
    ASSERT_TRUE(ui::pressAlertButton("知道了"));
    settle();
    EXPECT_EQ(top(), detail);
  }
  // The first round uses the third reply and the second round has none left, so the card must come
  // from the detail itself.
  for (int i = 0; i < 2; ++i) {
    tapRow(1, 0);
    auto card = std::dynamic_pointer_cast<MZMemberCardDetailController>(top());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->memberCard->membercard_id, 5);
    ASSERT_TRUE(ui::tapBack(*nav));
    settle();
  }
  // Two failures and one success make three requests. A failure is not kept, so the next tap asks
  // again; the loaded card is.
  EXPECT_EQ(sentTo(S::kDetail.path).size(), 3u);
  EXPECT_EQ(sent(sentTo(S::kDetail.path).back()).at("membercard_id"), "5");
}

TEST_F(TakeDetail, TheRefundChoiceComesInTheFormOfTheSystem) {
  struct Case {
    const char* version;
    int canRefund;
    std::string message;
    std::vector<std::string> buttons;
  };
  // With can_refund 0 the choice with money is missing and the heading explains why; the version
  // must change neither the text nor the set of buttons.
  for (const auto& c : std::vector<Case>{
           {"9.0", 1, "退款方式", {"仅退卡，不退款", "退卡并退款", "取消"}},
           {"9.0", 0, "该会员卡暂不支持在线退款，请协商后人工退款", {"仅退卡，不退款", "取消"}},
           {"8.0", 1, "退款方式", {"仅退卡，不退款", "退卡并退款", "取消"}},
           {"8.0", 0, "该会员卡暂不支持在线退款，请协商后人工退款", {"仅退卡，不退款", "取消"}}}) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.canRefund));
    platform::Application::shared().setSystemVersion(c.version);
    ASSERT_TRUE(openTake(buyLog(1, {{"can_refund", c.canRefund}})));
    tapRow(2, 0);
    const auto sheet = ui::visibleAlert();
    ASSERT_TRUE(sheet);
    // The text may stand in the title or in the message, so whichever is filled is compared, the
    // title first.
    EXPECT_EQ(sheet->title.empty() ? sheet->message : sheet->title, c.message);
    // Sorted copies are compared, so the order of the buttons does not matter here.
    auto buttons = sheet->buttons;
    std::sort(buttons.begin(), buttons.end());
    auto expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    ASSERT_TRUE(ui::pressAlertButton("取消"));
    settle();
    nav->popToRootViewController(false);
  }
  // All four cases were cancelled, and none of them may have sent a refund.
  EXPECT_TRUE(sentTo(S::kRefund.path).empty());
}

TEST_F(TakeDetail, ACardOnlyRefundClosesTheTakeHereAndInTheRecords) {
  // The first reply arrives but says the refund was not done, so the take must stay open with its
  // three sections; the second reply closes it.
  http->on("POST", gateway(S::kRefund.path)).once().json(success(false));
  http->on("POST", gateway(S::kRefund.path)).once().json(success(true));
  ASSERT_TRUE(openTake(buyLog(6)));
  tapRow(2, 0);
  ASSERT_TRUE(ui::pressAlertButton("仅退卡，不退款"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"退卡失败"});
  EXPECT_EQ(rowTexts(*detail->tableView).size(), 3u);
  tapRow(2, 0);
  ASSERT_TRUE(ui::pressAlertButton("仅退卡，不退款"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"退卡成功"});
  EXPECT_EQ(rowTexts(*detail->tableView).size(), 2u);
  // The list's own log is marked without being loaded again, so the take is closed there as well.
  EXPECT_EQ(records->recordsArray[0].buy->is_refund, 1);
  const auto asked = sent(sentTo(S::kRefund.path).back());
  // Type 1 returns the card alone and always goes with amount 0 here; type 2, in the next test,
  // carries the typed amount.
  EXPECT_EQ(asked.at("refund_type"), "1");
  EXPECT_EQ(asked.at("refund_amt"), "0");
  EXPECT_EQ(asked.at("take_id"), "t6");
  EXPECT_EQ(asked.at("admin_id"), "42");
}

TEST_F(TakeDetail, AMoneyRefundSendsOnlyAnAmountUpToThePricePaid) {
  struct Case {
    const char* typed;
    std::string toast;
    bool sent;
  };
  // Without once() this refusal answers every refund in the loop. The take therefore stays open
  // and the same detail serves all the cases.
  http->on("POST", gateway(S::kRefund.path)).json(refused("退款渠道繁忙"));
  ASSERT_TRUE(openTake(buyLog(7, {{"price", "20.00"}})));
  // The price is the highest amount allowed: 20 against "20.00" is sent, 20.01 is stopped. Empty
  // text, letters, a second point and zero are stopped before the price is looked at.
  for (const auto& c : std::vector<Case>{{"", "请输入正确的退卡金额", false},
                                         {"abc", "请输入正确的退卡金额", false},
                                         {"1.2.3", "请输入正确的退卡金额", false},
                                         {"0", "请输入正确的退卡金额", false},
                                         {"20.01", "退卡金额不能高于20.00元", false},
                                         {"20", "退款渠道繁忙", true},
                                         {"12.5", "退款渠道繁忙", true}}) {
    SCOPED_TRACE(c.typed);
    http->forgetRequests();
    tapRow(2, 0);
    amount(c.typed);
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    // Requests were cleared at the start of the case, so the count is 0 or 1 for this amount
    // alone.
    const auto refunds = sentTo(S::kRefund.path);
    ASSERT_EQ(refunds.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(sent(refunds[0]).at("refund_type"), "2");
      // Compared as numbers, so "20" and "20.00" count as the same amount.
      EXPECT_DOUBLE_EQ(std::stod(sent(refunds[0]).at("refund_amt")), std::stod(c.typed));
    }
  }
  EXPECT_EQ(rowTexts(*detail->tableView).size(), 3u);
}

TEST_F(TakeDetail, ARefundShowsItsStaffAndATrimmedRemark) {
  http->on("POST", gateway(S::kRefundLogs.path)).once().json(page("refund_logs", {refundLog(2)}));
  // The records open on the takes, so that tab needs a reply even though only the refund matters.
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", {}));
  http->on("POST", gateway(kBase)).json(fansInfo({{"remark", "  常客\t"}}));
  open();
  records->selectTab(1);
  settle();
  ASSERT_TRUE(ui::selectRow(*records->tableView, platform::IndexPath::forRow(0, 0)));
  settle();
  auto refund = std::dynamic_pointer_cast<MZQuitCardDetailController>(top());
  ASSERT_TRUE(refund);
  EXPECT_EQ(refund->title(), "退卡详情");
  // A refund asks for its customer by the buyer's id, and the remark notification further down
  // matches the same number, 82.
  EXPECT_EQ(sent(sentTo(kBase).back()).at("buyer_id"), "82");
  const auto rows = rowTexts(*refund->tableView);
  ASSERT_EQ(rows.size(), 3u);
  // The blanks before and the tab after the remark are gone, while the rest of the row is as for a
  // take.
  EXPECT_EQ(rows[0][0], "小明 (常客) | 中国 浙江 杭州");
  EXPECT_NE(rows[0][1].find("已退卡"), std::string::npos);
  EXPECT_NE(rows[0][1].find("10.00"), std::string::npos);
  EXPECT_EQ(rows[1], std::vector<std::string>{"店长 | 13800000000"});
  EXPECT_EQ(rows[2], std::vector<std::string>{"会员卡详情"});
  // The staff and record rows do nothing.
  ASSERT_TRUE(ui::selectRow(*refund->tableView, platform::IndexPath::forRow(0, 1)));
  settle();
  EXPECT_EQ(top(), refund);
  // A remark of one blank is trimmed to nothing and treated as empty, so the brackets disappear.
  platform::NotificationCenter::defaultCenter().post("fansRemarkUpdated", nullptr, {{"fansid", 82}, {"remark", " "}});
  EXPECT_EQ(rowTexts(*refund->tableView)[0][0], "小明 | 中国 浙江 杭州");
}

}  // namespace
}  // namespace cardstest
