// A customer's points driven as a person would: the total read (and read again after a failure,
// with no change offered meanwhile), points given and taken through the amount and reason
// filters, the new total handed on, and the history paged to its end with the detail of a change.
#include <gtest/gtest.h>

#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZContactPointListController.h"
#include "customers/screens/MZContactPointsViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace inboxtest {
namespace {

namespace ui = mztest::ui;
using chattest::ChatTest;
using Points = MZContactPointsViewController;
using History = MZContactPointListController;
using Detail = MZContactPointDetailController;
using platform::TextRange;

// Written out in full, so a screen that asks another path or version does not get the scripted
// reply.
const std::string kRead = "/gw/oauthentry/mzv.crm.point.user/1.0.0/get";
const std::string kGive = "/gw/oauthentry/mzv.crm.point.user/1.0.0/give";
const std::string kDetails = "/gw/oauthentry/mzv.crm.point.user.details/1.0.0/get";

json total(std::int64_t points) { return {{"response", {{"point", points}}}}; }

// `count` changes numbered from `from`; amounts cycle 3, 0, -5.
json changes(int from, int count) {
  // Made an array from the start, because a default json value is null: a count of 0 must give an
  // empty list.
  json details = json::array();
  const int amounts[] = {3, 0, -5};
  for (int i = from; i < from + count; ++i) {
    // The amount follows the change's number and not its place in the page: change 19 is the first
    // of changes(19, 20) and has amount 0, since 19 % 3 is 1.
    details.push_back({{"description", "变动" + std::to_string(i)}, {"amount", amounts[i % 3]}, {"operator", "店长"},
                       {"created_time", "2026-01-01 10:00:00"}});
  }
  return {{"response", {{"details", details}}}};
}

TEST(PointsFilters, TheAmountTakesAMinusOnlyAtTheStartAndTenCharacters) {
  struct Case {
    const char* name;
    std::string text;
    TextRange range;
    std::string typed;
    bool allowed;
  };
  // The range is where the typed text goes in and how many units it replaces. A minus passes as an
  // insertion at 0 but not as a replacement there, and a point passes inside a pasted number but
  // not alone. Nine characters and one more make the ten allowed; an eleventh is refused.
  const std::vector<Case> cases = {
      {"a minus at the start", "", {0, 0}, "-", true},
      {"a minus before digits", "5", {0, 0}, "-", true},
      {"a minus after a digit", "5", {1, 0}, "-", false},
      {"a minus replacing the first digit", "5", {0, 1}, "-", false},
      {"a digit after the minus", "-", {1, 0}, "5", true},
      {"a pasted fraction", "", {0, 0}, "2.5", true},
      {"a lone point", "2", {1, 0}, ".", false},
      {"a letter", "2", {1, 0}, "a", false},
      {"a deletion", "25", {1, 1}, "", true},
      {"the return key", "25", {2, 0}, "\n", true},
      {"the tenth character", "123456789", {9, 0}, "0", true},
      {"the eleventh character", "1234567890", {10, 0}, "1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Points::amountChangeAllowed(c.text, c.range, c.typed), c.allowed) << c.name;

  // Lengths count UTF-16 units, not bytes or visible characters. The Chinese character takes three
  // bytes but one unit, so 59 + 1 = 60 passes; the emoji is a surrogate pair, so 59 + 2 = 61 does
  // not.
  const std::string fiftyNine(59, 'a');
  EXPECT_TRUE(Points::reasonChangeAllowed(fiftyNine, {59, 0}, "字")) << "the 60th unit";
  EXPECT_FALSE(Points::reasonChangeAllowed(fiftyNine + "a", {60, 0}, "b")) << "the 61st unit";
  EXPECT_FALSE(Points::reasonChangeAllowed(fiftyNine, {59, 0}, "😀")) << "an emoji is two units";

  // The value is the whole number at the start of the text: a leading blank is skipped, reading
  // stops at the point, and a text without digits gives 0. A number too large for 64 bits stops at
  // INT64_MAX instead of wrapping round.
  const std::vector<std::pair<std::string, std::int64_t>> amounts = {
      {"50", 50}, {"-30", -30}, {"-", 0}, {"2.5", 2}, {" 7", 7}, {"", 0}, {"99999999999999999999", INT64_MAX}};
  for (const auto& [text, value] : amounts) EXPECT_EQ(Points::amountValue(text), value) << text;
}

TEST(PointsHistoryLayout, HeaderRowsAndDetailHeights) {
  // The header is cut into three runs, the words before the colon, the colon, and the rest, so
  // that each can have its own colour. A text without a colon stays one run.
  auto header = History::headerText("陈小姐的积分: 1280");
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[0].text, "陈小姐的积分");
  EXPECT_EQ(header[0].color, platform::Color::rgb255(80, 80, 80));
  EXPECT_EQ(header[1].text, ":");
  EXPECT_FALSE(header[1].color);
  EXPECT_EQ(header[2].text, " 1280") << "the balance with its leading blank is red";
  EXPECT_EQ(header[2].color, platform::Color::rgb255(255, 80, 80));
  EXPECT_EQ(History::headerText("a:b:c")[2].text, "b:c") << "split at the first colon";
  EXPECT_EQ(History::headerText("无冒号").size(), 1u);

  // The plus is added to gains alone; a loss brings its own minus and zero has no sign.
  EXPECT_EQ(MZContactPointCell::amountText(3), "+3");
  EXPECT_EQ(MZContactPointCell::amountText(0), "0");
  EXPECT_EQ(MZContactPointCell::amountText(-5), "-5");

  // 320 wide leaves 205 points; a CJK character is 14 wide in the 14-point font.
  const auto font = Detail::descFont();
  // The height starts at 95 and grows by 16 for each whole 205 points the text would take on a
  // single line: 196 adds nothing, 210 adds 16 for 111, and 518 adds 32 for 127. An empty text
  // keeps the 95.
  EXPECT_EQ(Detail::rowHeight(std::string(), font, 320), 95);
  std::string text;
  for (int i = 0; i < 14; ++i) text += "积";
  EXPECT_EQ(Detail::rowHeight(text, font, 320), 95) << "196 fits in 205";
  text += "积";
  EXPECT_EQ(Detail::rowHeight(text, font, 320), 111) << "210: one width more";
  for (int i = 15; i < 37; ++i) text += "积";
  EXPECT_EQ(Detail::rowHeight(text, font, 320), 127) << "518, about 2.5 widths";
}

class PointsScreen : public InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    // The size is set before a screen is built, so its layout does not depend on what an earlier
    // test left.
    platform::Screen::main().setSize({320, 568});
    MZContactInfoController::registerScreens();
  }
  // Opens the points screen for one customer. The reply is scripted before the push because the
  // screen reads the total as it appears, and settle lets that read finish before the test goes
  // on.
  std::shared_ptr<Points> open(json read) {
    http->on("GET", kRead).once().json(std::move(read));
    auto screen = std::make_shared<Points>();
    screen->fans_id = 501;
    // Held here as -7, yet the requests carry buyer_id 7: the sign is dropped on sending.
    screen->buyer_id = -7;
    screen->fans_name = "陈小姐";
    // Keeps each total in the order it is handed on, so a test can tell no call from a second call
    // with the same total.
    screen->updateBlock = [this](std::int64_t t) { handed.push_back(t); };
    push(screen);
    settle();
    return screen;
  }
  // Reads the newest request, so it has to be called before another one goes out. The access_token
  // is dropped to allow comparing the whole map.
  std::map<std::string, std::string> lastSent() {
    auto p = http->requests().back().parameters();
    p.erase("access_token");
    return p;
  }
  std::vector<std::int64_t> handed;
};

TEST_F(PointsScreen, GivingAndTakingMovesTheTotalAndHandsItOn) {
  auto screen = open(total(100));
  EXPECT_EQ(screen->title(), "陈小姐的积分");
  EXPECT_EQ(lastSent(), (std::map<std::string, std::string>{{"fans_id", "501"}, {"buyer_id", "7"}}));
  EXPECT_EQ(screen->pointsLabel->text(), "100");
  EXPECT_TRUE(screen->giveButton->isEnabled());
  EXPECT_TRUE(screen->retryButton->isHidden());
  EXPECT_EQ(screen->tableView->dataSource()->titleForHeader(*screen->tableView, 0), "发放积分");

  // An empty amount asks for one and sends nothing.
  const auto asked = http->requests().size();
  ASSERT_TRUE(ui::tap(*screen->giveButton));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "积分不能为空");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_EQ(http->requests().size(), asked);

  // The minus only goes to the start, letters never.
  ASSERT_TRUE(ui::type(*screen->amountTextField, "-30"));
  // ui::type returns whether the field took the text. Both refusals must leave "-30" as it stood,
  // since that amount is sent next.
  EXPECT_FALSE(ui::type(*screen->amountTextField, "a"));
  EXPECT_FALSE(ui::type(*screen->amountTextField, "-"));
  EXPECT_EQ(screen->amountTextField->text(), "-30");
  ASSERT_TRUE(ui::type(*screen->reasonTextField, "退货扣回"));
  screen->notifySwitch->setOn(true);
  http->on("POST", kGive).once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*screen->giveButton));
  settle();
  EXPECT_EQ(lastSent(), (std::map<std::string, std::string>{
                            {"fans_id", "501"}, {"buyer_id", "7"}, {"amount", "-30"}, {"reason", "退货扣回"}, {"send_message", "1"}}));
  // The reply says just that the change succeeded. The screen works out the new total from the one
  // it knows: 100 - 30 = 70.
  EXPECT_EQ(screen->pointsLabel->text(), "70");
  EXPECT_EQ(handed, (std::vector<std::int64_t>{70}));
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"积分操作成功"}));
  EXPECT_EQ(screen->amountTextField->text(), "-30") << "the fields keep their texts";

  // Refused without an error, then a server error: the total stays.
  http->on("POST", kGive).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", kGive).once().json({{"error_response", {{"code", 50020}, {"msg", "积分不足"}}}});
  // The fields kept their texts, so both taps send -30 again. Had either counted as a success, the
  // total would have gone to 40.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ui::tap(*screen->giveButton));
    settle();
  }
  // The toasts add up over the test. A refusal without a message shows the general text, while a
  // server error shows its own.
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"积分操作成功", "服务器请求错误", "积分不足"}));
  EXPECT_EQ(screen->pointsLabel->text(), "70");
  EXPECT_EQ(handed.size(), 1u);

  // A lone minus gives 0; the switch off sends false.
  ASSERT_TRUE(ui::eraseText(*screen->amountTextField));
  // A lone minus is not an empty text, so it gets past the check for a missing amount and is read
  // as 0.
  ASSERT_TRUE(ui::type(*screen->amountTextField, "-"));
  screen->notifySwitch->setOn(false);
  http->on("POST", kGive).once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*screen->giveButton));
  settle();
  EXPECT_EQ(lastSent().at("amount"), "0");
  EXPECT_EQ(lastSent().at("send_message"), "0");
  // 70 + 0 is still 70, but the success is handed on all the same, hence the second entry.
  EXPECT_EQ(handed, (std::vector<std::int64_t>{70, 70}));
}

TEST_F(PointsScreen, NoChangeIsOfferedUntilTheTotalIsRead) {
  auto screen = open({{"error_response", {{"code", 50001}, {"msg", "积分服务繁忙"}}}});
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"积分服务繁忙"}));
  EXPECT_EQ(screen->pointsLabel->text(), "--");
  // A flag of its own keeps a total that was not read apart from a real total of 0.
  EXPECT_FALSE(screen->pointsKnown);
  EXPECT_FALSE(screen->retryButton->isHidden());
  ASSERT_TRUE(ui::type(*screen->amountTextField, "50"));
  const auto asked = http->requests().size();
  EXPECT_FALSE(ui::tap(*screen->giveButton)) << "a change would report 50 as the customer's total";
  // Calls the action directly, past the disabled button: the action itself must also refuse while
  // the total is unknown.
  screen->giveAction();
  settle();
  EXPECT_EQ(http->requests().size(), asked);
  EXPECT_TRUE(handed.empty());

  // Read again: now the change adds to the real total.
  http->on("GET", kRead).once().json(total(1280));
  // The retry repeats the read. The 50 typed before is still in the field, so the change below
  // gives 1280 + 50 = 1330.
  ASSERT_TRUE(ui::tap(*screen->retryButton));
  settle();
  EXPECT_EQ(screen->pointsLabel->text(), "1280");
  EXPECT_TRUE(screen->retryButton->isHidden());
  http->on("POST", kGive).once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*screen->giveButton));
  settle();
  EXPECT_EQ(handed, (std::vector<std::int64_t>{1330}));
}

TEST_F(PointsScreen, TheHistoryPagesToItsEndAndOpensAChange) {
  auto screen = open(total(1280));
  http->on("GET", kDetails).once().json(changes(0, 19));
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  settle();
  auto history = std::dynamic_pointer_cast<History>(top());
  ASSERT_TRUE(history);
  EXPECT_EQ(history->title(), "积分明细");
  // Taken over from the points screen, whose total was read as 1280; the details reply holds no
  // balance.
  EXPECT_EQ(history->pointCount, 1280);
  EXPECT_EQ(history->quantityLabel->text(), "陈小姐的积分: 1280");
  auto sent = lastSent();
  EXPECT_EQ(sent, (std::map<std::string, std::string>{{"fans_id", "501"}, {"buyer_id", "7"}, {"page_no", "1"}, {"page_size", "20"}}));
  // Looked up again at each use, so a check sees the view the table has at that moment.
  auto more = [&] { return infiniteScrollingViewForPosition(*history->pointsTableView, TrelInfiniteScrollingPositionBottom); };
  // Paging goes on from 19 rows and stops at 18, so the limit is one row below the page_size of 20
  // and a page need not be full to be followed by another.
  EXPECT_TRUE(more()->enabled()) << "19 rows: more may follow";
  // This is the next page to ask for, not the last one loaded.
  EXPECT_EQ(history->pageIndex(), 2);

  // Row 1 holds change 1, whose amount is 0 because 1 % 3 is 1. It is written without a sign but
  // still in red.
  auto cell = std::dynamic_pointer_cast<MZContactPointCell>(history->pointsTableView->dataSource()->cellForRow(*history->pointsTableView, {0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel->text(), "变动1");
  EXPECT_EQ(cell->quantityLabel->text(), "0");
  EXPECT_EQ(cell->quantityLabel->textColor(), platform::Color::rgb255(255, 80, 80));

  // The numbering goes on after changes 0 to 18 of the first page.
  http->on("GET", kDetails).once().json(changes(19, 20));
  more()->triggerRefresh();
  settle();
  EXPECT_EQ(lastSent().at("page_no"), "2");
  EXPECT_TRUE(more()->enabled());
  http->on("GET", kDetails).once().json(changes(39, 18));
  more()->triggerRefresh();
  settle();
  EXPECT_EQ(lastSent().at("page_no"), "3");
  // 19 + 20 + 18 rows: each page is added to the ones before it.
  EXPECT_EQ(history->pointList().size(), 57u);
  EXPECT_FALSE(more()->enabled()) << "a page of 18 is the last";
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());

  ASSERT_TRUE(ui::selectRow(*history->pointsTableView, {0, 0}));
  settle();
  auto detail = std::dynamic_pointer_cast<Detail>(top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "积分详情");
  EXPECT_EQ(detail->quantityLabel->text(), "+3");
  EXPECT_EQ(detail->descLabel->text(), "变动0");
  EXPECT_EQ(detail->ownerLabel->text(), "店长");
  EXPECT_EQ(detail->tableView->delegate()->heightForRow(*detail->tableView, {0, 0}), 44.0);
  // Row 2 holds the description. "变动0" is short, so it gets the smallest height of 95, while row 0
  // has a fixed 44.
  EXPECT_EQ(detail->tableView->delegate()->heightForRow(*detail->tableView, {0, 2}), 95.0);
}

TEST_F(PointsScreen, AnEmptyOrFailedHistory) {
  auto screen = open(total(0));
  http->on("GET", kDetails).once().json(changes(0, 0));
  screen->showHistory();
  settle();
  auto empty = std::dynamic_pointer_cast<History>(top());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->quantityHostLabel->isHidden());
  // The loader shares one indicator between screens, so its superview shows whether it was put on
  // this history's table.
  auto indicator = MZViewControllerLoader::sharedInstance().emptyIndicator();
  ASSERT_TRUE(indicator && indicator->superview() == empty->pointsTableView);
  EXPECT_EQ(ui::visibleTexts(indicator), (std::vector<std::string>{"没有任何积分明细哦～"}));
  // Back on the points screen, the next showHistory opens a new history with a paging state of its
  // own.
  ui::tapBack(*nav);
  settle();

  // A failed later page: its toast, the rows kept, no more pages for this screen.
  http->on("GET", kDetails).once().json(changes(0, 20));
  screen->showHistory();
  settle();
  auto history = std::dynamic_pointer_cast<History>(top());
  ASSERT_TRUE(history);
  // The transport itself fails here, so there is no server message and the toast shows the general
  // text.
  http->on("GET", kDetails).once().fail(platform::Error::kTimedOut);
  auto more = infiniteScrollingViewForPosition(*history->pointsTableView, TrelInfiniteScrollingPositionBottom);
  more->triggerRefresh();
  settle();
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"获取数据失败"}));
  EXPECT_EQ(history->pointList().size(), 20u);
  EXPECT_FALSE(more->enabled());
  EXPECT_EQ(history->pageIndex(), 2) << "the failed page was not counted";
}

TEST_F(PointsScreen, TheProfilesPointsOpenForItsCustomerAndTakeTheNewTotal) {
  json info = {{"fans_id", 501}, {"fans_type", 1}, {"buyer_id", 0}, {"is_follow", 1}, {"name", "陈小姐"}, {"telephone", ""},
               {"avatar", ""}, {"gender", 2}, {"trade_total", 0}, {"trade_count", 0}, {"total_amount", "0"}, {"remark", ""},
               {"country", ""}, {"province", ""}, {"city", ""}, {"points", 100}, {"follow_date", ""}, {"last_talk_date", ""}};
  // The profile needs both the customer's summary and the shop's settings, so both replies are in
  // place before the push.
  http->on("GET", "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary").once().json(
      {{"response", {{"coupon_num", 0}, {"fans_info", info}, {"fans_tags", json::array()}}}});
  http->on("POST", "/gw/oauthentry/mzv.shop.weixin.setting/1.0.0/get").once().json(
      {{"response", {{"is_bind_weixin", true}, {"is_weixin_service", true}, {"is_weixin_unauthorized_service", false},
                     {"is_weixin_publisher", false}, {"is_weixin_unauthorized_publisher", false}}}});
  auto profile = std::make_shared<MZContactInfoController>();
  profile->setFans_id(501);
  profile->setFans_type(1);
  profile->uid = "buyer-501";
  push(profile);
  settle();
  EXPECT_EQ(profile->pointsLabel->text(), "100");

  // The points screen reads the total for itself instead of trusting the profile's number, so this
  // reply must be scripted before the tap opens it.
  http->on("GET", kRead).once().json(total(100));
  ASSERT_TRUE(ui::tapView(*profile->pointsLabel));
  settle();
  auto points = std::dynamic_pointer_cast<Points>(top());
  ASSERT_TRUE(points);
  EXPECT_EQ(points->fans_id, 501);
  EXPECT_EQ(points->buyer_id, 0);
  EXPECT_EQ(points->fans_name, "陈小姐");
  ASSERT_TRUE(ui::type(*points->amountTextField, "25"));
  http->on("POST", kGive).once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*points->giveButton));
  settle();
  // No second summary is scripted, so 125 comes from the total handed on: 100 + 25. It has to
  // reach both the label and the summary the profile keeps, or the two would disagree.
  EXPECT_EQ(profile->pointsLabel->text(), "125");
  EXPECT_EQ(profile->fansSummary->fans_info->points, 125);
}

}  // namespace
}  // namespace inboxtest
