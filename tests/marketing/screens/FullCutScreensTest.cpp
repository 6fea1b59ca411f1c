/*
 * Tests the full-cut promotion flow from the tabbed, paged list through the editor of one activity
 * to the tier settings and the voucher and gift choosers. Helpers build the gateway's JSON, and a
 * test registers replies before it opens a screen, because opening may already send a request;
 * settle() then lets replies and transitions through. The screens work on a shared model,
 * fullCutInfo, which the tests change directly and read back after a chooser has been used. A
 * successful save or delete leads back to the list, whose rows are checked together with the
 * requests sent. Rules that need no screen are checked through static functions.
 */
#include <gtest/gtest.h>

#include "marketing/screens/MZCreateFullCutController.h"
#include "marketing/screens/MZFullCutCell.h"
#include "marketing/screens/MZFullCutMarketController.h"
#include "marketing/screens/MZFullCutSettingController.h"
#include "marketing/screens/MZGiftController.h"
#include "marketing/screens/MZMarketProductController.h"
#include "marketing/screens/MZVoucherController.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/foundation/DateFormat.h"
#include "platform/kits/AnalyticsKit.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"
#include "ui/MZNotificationManager.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace markettest {
namespace {

using platform::IndexPath;
namespace ui = mztest::ui;
// The list picks one of these by useStatus: 0 asks for activities not yet started, 1 for ongoing
// ones and 2 for finished ones. The same numbers come out of listStateOf for a saved activity.
const std::string kUnstarted = gateway("mzv.ump.rewards.unstarted/1.0.0/get");
const std::string kOngoing = gateway("mzv.ump.rewards.ongoing/1.0.0/get");
const std::string kFinished = gateway("mzv.ump.rewards.finished/1.0.0/get");
const std::string kGet = gateway("mzv.ump.reward/1.0.0/get");
const std::string kAdd = gateway("mzv.ump.reward/1.0.0/add");
const std::string kUpdate = gateway("mzv.ump.reward/1.0.0/update");
const std::string kDelete = gateway("mzv.ump.reward/1.0.0/delete");
const std::string kGifts = gateway("mzv.ump.presents.ongoing/1.0.0/all");

// Entries of extra replace the defaults or are added to them, so a test names just the fields it
// is about. With nothing extra the tier takes a sum off and carries no free postage, points,
// voucher or gift.
json tierJson(double reach, double cut, json extra = json::object()) {
  json t = {{"reach_amount", reach}, {"is_postage_free", 0},  {"return_amount", cut}, {"give_point", 0},
            {"coupon_group_id", 0},  {"coupon_title", ""},    {"present_id", 0},      {"present_title", ""}};
  for (auto& [key, value] : extra.items()) t[key] = value;
  return t;
}

// Like tierJson, with extra written last over the defaults. An empty title becomes 活动 and the id,
// so activity(50) is 活动50. The dates carry seconds, which the editor drops when it shows them.
json activity(int id, const std::string& title = "", json extra = json::object()) {
  json a = {{"activity_id", id},
            {"title", title.empty() ? "活动" + std::to_string(id) : title},
            {"start_at", "2026-06-01 10:00:00"},
            {"end_at", "2026-06-30 10:00:00"},
            {"preference_type", "SINGLE"},
            {"range_type", "ALL"},
            {"preference_rules", {tierJson(100, 10)}}};
  for (auto& [key, value] : extra.items()) a[key] = value;
  return a;
}

// Ids run upwards from first: activityPage(50, 2) holds 50 and 51. Tests that await several pages
// give them separate ranges, so the ids in the list tell which reply was taken.
json activityPage(int first, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back(activity(first + i));
  return {{"response", {{"rewards", list}}}};
}

json gift(int id, const std::string& title, const char* price = "12.5", int num = 3) {
  return {{"present_id", id}, {"title", title}, {"item", {{"pic_url", ""}, {"price", price}, {"num", num}}}};
}

// Goes through what the shared kit has recorded so far. The exact counts expected below therefore
// need a kit that holds no creation events from an earlier test.
int createdEvents() {
  int count = 0;
  for (const auto& e : platform::AnalyticsKit::shared()->events())
    if (e.name == "create_promotion_success") ++count;
  return count;
}

// Cuts the time down to its minute, so the text can lie up to 59 seconds before t. The dates made
// with it keep hours away from now, where this cannot change the state.
std::string minuteText(platform::TimePoint t) {
  auto formatter = platform::DateFormatter::make("yyyy-MM-dd HH:mm");
  return (*formatter)->format(t);
}

class FullCutScreens : public MarketingScreensTest {
 protected:
  // Replies for the first page have to be registered before this call, because settle() lets the
  // list send its request and take the answer. The controller is kept in list, which ids() and
  // loadMoreEnabled() read, so neither can be used earlier.
  std::shared_ptr<MZFullCutMarketController> openList() {
    list = std::make_shared<MZFullCutMarketController>();
    push(list);
    settle();
    return list;
  }
  std::vector<std::int64_t> ids() const {
    std::vector<std::int64_t> out;
    for (const auto& a : list->fullCut_list) out.push_back(a.activity_id);
    return out;
  }
  bool loadMoreEnabled() { return list->list()->offersMore(); }
  std::shared_ptr<MZCreateFullCutController> editor() {
    return std::dynamic_pointer_cast<MZCreateFullCutController>(top());
  }
  std::shared_ptr<MZFullCutMarketController> list;
};

// --- the list

TEST_F(FullCutScreens, TheListPagesWhileAPageIsFull) {
  struct Case {
    int first, further;
    bool moreAfterFirst, moreAfterFurther;
  };
  // A page of 20 is full and makes the list offer another one. 19 ends the list at once, 20 and 20
  // leave it open, and 20 and 7 end it at 27 rows.
  for (const auto& c : std::vector<Case>{{19, 0, false, false}, {20, 20, true, true}, {20, 7, true, false}}) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.further));
    http->forgetRequests();
    // Each once() reply serves one request, in the order of registration, so page 1 and page 2 get
    // different rows from the same endpoint.
    http->on("POST", kUnstarted).once().json(activityPage(1, c.first));
    if (c.moreAfterFirst) http->on("POST", kUnstarted).once().json(activityPage(100, c.further));
    openList();
    EXPECT_EQ(list->title(), "满减满送");
    EXPECT_EQ(list->fullCut_list.size(), static_cast<std::size_t>(c.first));
    EXPECT_EQ(loadMoreEnabled(), c.moreAfterFirst);
    if (c.moreAfterFirst) {
      list->tryLoadMoreData();
      settle();
      EXPECT_EQ(list->fullCut_list.size(), static_cast<std::size_t>(c.first + c.further));
      EXPECT_EQ(loadMoreEnabled(), c.moreAfterFurther);
      const auto sent = requestsTo(kUnstarted);
      ASSERT_EQ(sent.size(), 2u);
      EXPECT_EQ(sent[1].parameters().at("page_no"), "2");  // the not-started tab pages too
      EXPECT_EQ(list->page(), 2);
    }
    ui::tapBack(*nav);
    settle();
  }
}

TEST_F(FullCutScreens, ATabLeftBehindDropsItsReplyAndFailuresKeepTheRows) {
  // The first tab's reply is held until the third tab has its rows, which makes it arrive for a
  // tab no longer shown.
  http->on("POST", kUnstarted).once().hold().json(activityPage(1, 3));
  http->on("POST", kFinished).once().json(activityPage(50, 2));
  openList();
  list->setScrollSeperateLocation(2);
  settle();
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{50, 51}));
  http->releaseHeld();
  settle();
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{50, 51}));  // the not-started page came too late
  EXPECT_EQ(list->useStatus, 2u);

  using Direction = platform::SwipeGestureRecognizer::Direction;
  http->forgetRequests();
  list->swipedAction(Direction::Left);  // nothing after the last tab
  settle();
  EXPECT_TRUE(http->requests().empty());

  http->on("POST", kOngoing).once().json({{"error_response", {{"code", 50000}, {"msg", "服务忙"}}}});
  list->swipedAction(Direction::Right);
  settle();
  EXPECT_EQ(list->useStatus, 1u);
  EXPECT_EQ(toasts().back(), "服务忙");
  EXPECT_FALSE(loadMoreEnabled());

  http->on("POST", kOngoing).once().json({{"response", {{"rewards", json::array()}}}});
  // Tab 1 is already the current one; choosing it again has to load it anew, and the empty reply
  // then brings up the hint in either of its wordings.
  list->setScrollSeperateLocation(1);
  settle();
  EXPECT_TRUE(list->fullCut_list.empty());
  EXPECT_TRUE(ui::findByText(list->view(), "活动哦～") || ui::findByText(list->view(), "没有任何活动哦～"));
}

TEST_F(FullCutScreens, TheCardShowsTheFirstTierAndCutsItsBenefitsAtTheEdge) {
  http->on("POST", kUnstarted)
      .json({{"response",
              {{"rewards",
                {activity(1, "满百", {{"start_at", "2015-06-01 10:00"},
                                       {"preference_rules",
                                        {tierJson(100, 10, {{"is_postage_free", 1}, {"present_id", 7},
                                                            {"present_title", "小熊"}})}}})}}}}});
  openList();
  auto cell = std::dynamic_pointer_cast<MZFullCutCell>(list->tableView->cellForRow(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->payMoneyLB->text(), "满100.00元");
  EXPECT_EQ(cell->timeStartLB->text(), "2015/06/01");
  // Points and voucher are 0 here and give no text, so the gift follows straight after the
  // postage.
  EXPECT_EQ(cell->contentArray, (std::vector<std::string>{"减10.00元", "免邮", "小熊"}));
  EXPECT_EQ(MZFullCutCell::formPicture(MZFullCutModel{}, 0), "form_single");
  // The kind of tiers picks the picture while an activity is not finished; state 2 gives
  // form_unused even to an activity with several tiers.
  MZFullCutModel multi;
  multi.promoteForm = "多级优惠";
  EXPECT_EQ(MZFullCutCell::formPicture(multi, 1), "form_multy");
  EXPECT_EQ(MZFullCutCell::formPicture(multi, 2), "form_unused");

  MZPreferentialModel all;
  all.cutPay = 5;
  all.isFreePost = true;
  all.giveScore = 30;
  all.giveTicketID = 9;
  all.giveTicketName = "券";
  all.giftID = 0;
  EXPECT_EQ(MZFullCutCell::benefitTexts(all), (std::vector<std::string>{"减5.00元", "免邮", "送30积分", "券"}));
  EXPECT_TRUE(MZFullCutCell::benefitTexts(MZPreferentialModel{}).empty());

  // Labels 10 apart; the first is cut to the row, a later one reaching the edge ends 2 before it.
  const auto wide = MZFullCutCell::benefitFrames({"一二三四五六七八九十一二三四五", "免邮"}, 100);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_DOUBLE_EQ(wide[0].width(), 100);
  // The third label would run over the edge at 150 and is cut to end at 148. Nothing fits after
  // it, so the fourth text gets no frame and three remain of four.
  const auto row = MZFullCutCell::benefitFrames({"免邮", "减10.00元", "一二三四五六七八九十", "免邮"}, 150);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_DOUBLE_EQ(row[1].x(), row[0].width() + 10);
  EXPECT_DOUBLE_EQ(row[2].x() + row[2].width(), 148);
}

// --- the editor

TEST_F(FullCutScreens, SaveChecksInTheirOrder) {
  // A model that passes the checks. Every case changes a fresh copy, so the failure found comes
  // from that change and not from an earlier case.
  auto base = [] {
    MZFullCutModel a;
    a.title = "满减";
    a.beginTime = "2026-06-01 10:00";
    a.endTime = "2026-06-30 10:00";
    a.promote_list[0].payMoney = 100;
    a.promote_list[0].cutPay = 10;
    return a;
  };
  struct Case {
    const char* what;
    std::function<void(MZFullCutModel&)> change;
    std::optional<std::string> failure;
  };
  // Two gaps at once show the order: with both dates empty the end is reported, and a second tier
  // with neither sum nor benefit is reported for its sum. A title of blanks and tabs counts as
  // empty, but 75 characters pass although the message speaks of 20. Free postage counts as a
  // benefit by itself.
  const std::vector<Case> cases = {
      {"sound", [](auto&) {}, std::nullopt},
      {"spaces only", [](auto& a) { a.title = " \t "; }, "活动名称必须在 1-20 个字内"},
      {"a long name is the platform's business", [](auto& a) { a.title = std::string(75, 'x'); }, std::nullopt},
      {"no times: the end first", [](auto& a) { a.beginTime = a.endTime = ""; }, "必须选择一个过期时间"},
      {"no start", [](auto& a) { a.beginTime = ""; }, "必须选择一个生效时间"},
      {"a second tier with nothing",
       [](auto& a) {
         a.promote_list.emplace_back();
         a.promote_list[1].payMoney = 200;
       },
       "请至少选择一种优惠方式"},
      {"a second tier reaching 0", [](auto& a) { a.promote_list.emplace_back(); }, "满减金额不能为空"},
      {"a gift that no longer exists",
       [](auto& a) {
         // An id without a name: with the reduction gone too, the tier offers nothing that counts.
         a.promote_list[0].cutPay = 0;
         a.promote_list[0].giftID = 7;
       },
       "请至少选择一种优惠方式"},
      {"free postage alone", [](auto& a) { a.promote_list[0].cutPay = 0, a.promote_list[0].isFreePost = true; },
       std::nullopt},
      {"chosen goods, none chosen", [](auto& a) { a.isAllProduct = false; }, "请选择活动商品"},
  };
  for (const auto& c : cases) {
    auto a = base();
    c.change(a);
    EXPECT_EQ(MZCreateFullCutController::checkEmptyPromote(a), c.failure) << c.what;
  }
}

TEST_F(FullCutScreens, TheSavedStateFollowsBothDates) {
  const auto now = platform::RunLoop::main().now();
  const auto hour = std::chrono::hours(1);
  struct Case {
    const char* what;
    platform::TimePoint start, end;
    unsigned state;
  };
  for (const auto& c : std::vector<Case>{{"starts tomorrow", now + 24 * hour, now + 48 * hour, 0},
                                         {"started", now - 2 * hour, now + 48 * hour, 1},
                                         {"ended too", now - 48 * hour, now - 2 * hour, 2}}) {
    MZFullCutModel a;
    a.beginTime = minuteText(c.start);
    // The end is given with seconds and the start without; both forms have to be read.
    a.endTime = minuteText(c.end) + ":00";
    EXPECT_EQ(MZCreateFullCutController::listStateOf(a, now), c.state) << c.what;
  }
}

TEST_F(FullCutScreens, ChangesAreFoundFieldByField) {
  MZFullCutModel before;
  // A new model already has one tier, which is why promote_list[0] can be changed below without
  // adding it. The goods list starts empty and gets one item to compare.
  before.product_list = {MZProductModel{}};
  before.product_list[0].num_iid = 11;
  struct Case {
    const char* what;
    std::function<void(MZFullCutModel&)> change;
    bool changed;
  };
  // A gift's name alone is no change, while the tier's points are. Goods are compared by num_iid:
  // 11 becoming 12 counts although the list still holds one item. A tier more makes the lists
  // differ in length.
  for (const auto& c : std::vector<Case>{
           {"nothing", [](auto&) {}, false},
           {"a tier's name only", [](auto& a) { a.promote_list[0].giftName = "x"; }, false},
           {"a tier's points", [](auto& a) { a.promote_list[0].giveScore = 5; }, true},
           {"the title", [](auto& a) { a.title = "t"; }, true},
           {"the range", [](auto& a) { a.isAllProduct = false; }, true},
           {"the form", [](auto& a) { a.promoteForm = "多级优惠"; }, true},
           {"another goods item", [](auto& a) { a.product_list[0].num_iid = 12; }, true},
           {"a tier more", [](auto& a) { a.promote_list.emplace_back(); }, true}}) {
    auto now = before;
    c.change(now);
    EXPECT_EQ(MZCreateFullCutController::checkIfUpdate(now, before), c.changed) << c.what;
  }
}

// The tiers' kind and the goods range read in the grey of the captions beside them, as the other
// values of the form: the darkest ink of a value is the darkest ink of its caption.
TEST_F(FullCutScreens, TheFormsValuesAreDrawnInTheCaptionsGrey) {
  http->on("POST", kUnstarted).json(activityPage(1, 1));
  openList();
  ASSERT_TRUE(ui::tap(*list->navigationItem().rightBarButtonItem()));
  settle();
  auto screen = editor();
  ASSERT_TRUE(screen);
  const auto picture = screen->view()->renderImage(2);
  // Finds the pixel with the least sum of red, green and blue inside the label. The box is
  // converted to the screen's view, because the picture covers that whole view, and doubled,
  // because it is drawn at two pixels per point. Glyph edges are blended with the background, so
  // the darkest pixel comes nearest to the text colour itself. The search starts at 3, the sum of
  // white, and a label without ink would give white.
  auto darkest = [&](platform::View& label) {
    const auto box = label.convertRect(label.bounds(), screen->view().get());
    double least = 3;
    platform::Color found = platform::Color::whiteColor();
    for (int x = static_cast<int>(box.minX() * 2); x < static_cast<int>(box.maxX() * 2); ++x)
      for (int y = static_cast<int>(box.minY() * 2); y < static_cast<int>(box.maxY() * 2); ++y) {
        const auto c = picture->pixel(x, y);
        if (c.red + c.green + c.blue < least) {
          least = c.red + c.green + c.blue;
          found = c;
        }
      }
    return found;
  };
  for (long row : {0L, 1L}) {
    SCOPED_TRACE(row);
    auto cell = screen->tableView->cellForRow(platform::IndexPath::forRow(row, 2));
    ASSERT_TRUE(cell);
    auto caption = cell->contentView()->viewWithTag(MZVoucherFormCells::kLabelTag);
    auto value = MZVoucherFormCells::valueOf(*cell);
    ASSERT_TRUE(caption && value);
    EXPECT_EQ(darkest(*value), darkest(*caption));
  }
}

TEST_F(FullCutScreens, ANewActivityIsSavedAndTheListShowsItsTab) {
  http->on("POST", kUnstarted).json(activityPage(1, 1));
  http->on("POST", kFinished).json(activityPage(90, 1));
  http->on("POST", kAdd).json({{"response", {{"is_success", true}}}});
  openList();
  ASSERT_TRUE(ui::tap(*list->navigationItem().rightBarButtonItem()));
  settle();
  auto screen = editor();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "新建满减满送");
  EXPECT_TRUE(screen->deleteBtn->isHidden());

  // The form is still blank; the title is the first thing checked, so its message comes up and
  // nothing is sent.
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  EXPECT_EQ(mztest::ui::visibleAlert()->title, "活动名称必须在 1-20 个字内");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));

  ASSERT_TRUE(ui::type(*screen->promoteTitleTF, "周末满减"));
  ASSERT_TRUE(ui::pressReturn(*screen->promoteTitleTF));
  const auto now = platform::RunLoop::main().now();
  // Saved with both dates already past: the finished tab shows it.
  screen->fullCutInfo->beginTime = minuteText(now - std::chrono::hours(72));
  screen->fullCutInfo->endTime = minuteText(now - std::chrono::hours(24));
  screen->fullCutInfo->promote_list[0].payMoney = 58.8;
  screen->fullCutInfo->promote_list[0].cutPay = 8;
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  settle();
  const auto sent = requestsTo(kAdd);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("title"), "周末满减");
  // One tier as comma-separated fields: 58.8 and 8 are written with two decimals, and the four
  // zeros are the benefits not given.
  EXPECT_EQ(sent[0].parameters().at("preference_rules"), "58.80,8.00,0,0,0,0");
  EXPECT_EQ(sent[0].parameters().count("activity_id"), 0u);
  EXPECT_EQ(createdEvents(), 1);
  EXPECT_EQ(top(), list);
  EXPECT_EQ(list->useStatus, 2u);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{90}));
}

TEST_F(FullCutScreens, AnActivityIsLoadedChangedAndDeletedFromItsRow) {
  http->on("POST", kUnstarted).json(activityPage(1, 1));
  http->on("POST", kGet)
      .once()
      .json({{"response", {{"reward", activity(1, "春季", {{"range_type", "PART"},
                                                          {"specify_items", {{{"num_iid", 11}}, {{"num_iid", 12}}}}})}}}});
  // The first delete is answered with false and the second with true, so the screen meets both
  // outcomes in turn.
  http->on("POST", kDelete).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", kDelete).once().json({{"response", {{"is_success", true}}}});
  openList();
  ASSERT_TRUE(ui::selectRow(*list->tableView, IndexPath::forRow(0, 0)));
  settle();
  auto screen = editor();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "满减满送");
  EXPECT_EQ(screen->promoteTitleTF->text(), "春季");
  EXPECT_EQ(screen->timeStartTF->text(), "2026-06-01 10:00");
  EXPECT_EQ(screen->joinProductNumLB->text(), "共2件");
  EXPECT_FALSE(screen->deleteBtn->isHidden());

  // Unchanged: back closes at once; a tier's points changed: back asks.
  screen->fullCutInfo->promote_list[0].giveScore = 5;
  screen->backAction();
  EXPECT_EQ(alertMessage(), "您的修改还未保存，返回后将会丢失");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  screen->fullCutInfo->promote_list[0].giveScore = 0;

  ASSERT_TRUE(ui::tap(*screen->deleteBtn));
  EXPECT_EQ(alertMessage(), "确认要删除吗？");
  ASSERT_TRUE(ui::pressAlertButton("确认"));
  settle();
  EXPECT_EQ(top(), screen);  // neither error nor success: the screen stays
  ASSERT_TRUE(ui::tap(*screen->deleteBtn));
  ASSERT_TRUE(ui::pressAlertButton("确认"));
  settle();
  EXPECT_EQ(requestsTo(kDelete).back().parameters().at("activity_id"), "1");
  EXPECT_EQ(top(), list);
  // The stub for this tab would still answer with activity 1, so an empty list means the row was
  // taken out in place and not by loading again.
  EXPECT_TRUE(list->fullCut_list.empty());
  EXPECT_EQ(list->tableView->numberOfRows(0), 0);
}

TEST_F(FullCutScreens, AnOpenedActivityShowsItsNameInTheTableAndSavesItsChange) {
  http->on("POST", kUnstarted).json(activityPage(1, 1));
  // Held so that the table is laid out with the name still unknown; the row must be filled when
  // the reply comes in later.
  http->on("POST", kGet).once().hold().json({{"response", {{"reward", activity(1, "春季")}}}});
  http->on("POST", kUpdate).once().json({{"response", {{"is_success", true}}}});
  openList();
  ASSERT_TRUE(ui::selectRow(*list->tableView, IndexPath::forRow(0, 0)));
  settle();  // the screen is shown, and laid out, before its activity arrives
  http->releaseHeld();
  settle();
  auto screen = editor();
  ASSERT_TRUE(screen);
  auto& table = *screen->tableView;
  // The row is asked of the data source, and its field is the one typed into, so the title found
  // in the request below proves that this field feeds the save.
  auto nameRow = table.dataSource()->cellForRow(table, IndexPath::forRow(0, 0));
  ASSERT_TRUE(nameRow) << "the name's row is there to see and to change";
  auto field = MZVoucherFormCells::fieldOf(*nameRow);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "春季");
  ui::eraseText(*field);
  ASSERT_TRUE(ui::type(*field, "春季大促"));
  ASSERT_TRUE(ui::pressReturn(*field));
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  settle();
  const auto sent = requestsTo(kUpdate);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("title"), "春季大促");
  EXPECT_EQ(sent[0].parameters().at("activity_id"), "1");
  EXPECT_EQ(MZNotificationManager::lastText(), "保存成功");
  EXPECT_EQ(top(), list);
  EXPECT_EQ(createdEvents(), 0) << "an update is no creation";
}

TEST_F(FullCutScreens, AFailedLoadOffersNoSaveAndAFinishedActivityShowsTheMark) {
  http->on("POST", kGet).json({{"error_response", {{"code", 50000}, {"msg", "服务忙"}}}});
  auto screen = std::make_shared<MZCreateFullCutController>();
  // With an id the screen loads that activity when it opens, and useStaus 2 marks it as finished;
  // both are set before the push so that they are in place by then.
  screen->fullcut_id = 3;
  screen->useStaus = 2;
  push(screen);
  settle();
  EXPECT_EQ(toasts().back(), "服务忙");
  EXPECT_FALSE(screen->remindResetTimeLB->isHidden());
  ASSERT_TRUE(screen->overDueIV);
  EXPECT_FALSE(screen->overDueIV->isHidden());
  // The form was never filled, so a save would send blank values for activity 3. The tap must lead
  // to no request at all, neither an update nor an add.
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  settle();
  EXPECT_TRUE(requestsTo(kUpdate).empty());
  EXPECT_TRUE(requestsTo(kAdd).empty());
}

// --- the tiers

TEST_F(FullCutScreens, TiersAreAddedUpToFiveAndTheFormKeepsOne) {
  http->on("POST", kGifts).json({{"response", {{"presents", {gift(7, "小熊")}}}}});
  auto tiers = std::make_shared<MZFullCutSettingController>();
  tiers->fullCutInfo = std::make_shared<MZFullCutModel>();
  push(tiers);
  settle();
  EXPECT_EQ(tiers->title(), "优惠设置");
  // Section 0 holds the kind of promotion, and each tier has a section after it, tier n in section
  // n. The rows used in these tests are 0 for the amount to reach, 1 for postage, 3 for points, 4
  // for the voucher and 5 for the gift.
  EXPECT_EQ(tiers->tableView->numberOfSections(), 2);
  EXPECT_EQ(tiers->tableView->numberOfRows(1), 6);
  EXPECT_TRUE(tiers->addPromoteV->isHidden());

  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(0, 0)));
  ASSERT_TRUE(ui::pressAlertButton("多级优惠"));
  EXPECT_FALSE(tiers->addPromoteV->isHidden());
  // One tier plus four makes five, the limit, at which the view for adding goes away. Deleting one
  // brings it back.
  for (int i = 0; i < 4; ++i) tiers->addPromoteLevelAction();
  EXPECT_EQ(tiers->fullCutInfo->promote_list.size(), 5u);
  EXPECT_TRUE(tiers->addPromoteV->isHidden());
  // With several tiers a section gains a seventh row, row 6, which deletes its tier.
  EXPECT_EQ(tiers->tableView->numberOfRows(5), 7);
  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(6, 3)));  // deletes the third tier
  EXPECT_EQ(tiers->fullCutInfo->promote_list.size(), 4u);
  EXPECT_FALSE(tiers->addPromoteV->isHidden());

  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(0, 0)));
  // The ordinary kind has a single tier, so the other three are dropped here, not just hidden.
  ASSERT_TRUE(ui::pressAlertButton("普通优惠"));
  EXPECT_EQ(tiers->fullCutInfo->promote_list.size(), 1u);
  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(0, 0)));
  ASSERT_TRUE(ui::pressAlertButton("多级优惠"));
  EXPECT_EQ(tiers->fullCutInfo->promote_list.size(), 1u);  // removed tiers stay gone

  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(1, 1)));
  ASSERT_TRUE(ui::pressAlertButton("免运费"));
  EXPECT_TRUE(tiers->fullCutInfo->promote_list[0].isFreePost);
  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(1, 1)));
  ASSERT_TRUE(ui::pressAlertButton("不免运费"));
  EXPECT_FALSE(tiers->fullCutInfo->promote_list[0].isFreePost);
}

TEST_F(FullCutScreens, AmountsAreTypedByTheRuleAndStoredOnLeaving) {
  http->on("POST", kGifts).json({{"response", {{"presents", json::array()}}}});
  auto tiers = std::make_shared<MZFullCutSettingController>();
  tiers->fullCutInfo = std::make_shared<MZFullCutModel>();
  tiers->fullCutInfo->promote_list[0].giftID = 4;
  push(tiers);
  settle();
  auto field = [&](long row) {
    auto cell = tiers->tableView->cellForRow(IndexPath::forRow(row, 1));
    return cell ? MZVoucherFormCells::fieldOf(*cell) : nullptr;
  };
  struct Case {
    long row;
    const char* typed;
    const char* shown;
  };
  // The text is checked as it is entered: a digit after a leading 0 is refused (05 stays 0), a
  // third decimal is refused (12.345 stays 12.34), and a point with nothing before it is refused
  // (.5 leaves 5). The cases run on the same tier, so each value left in row 0 replaces the one
  // before, and the 5 of the last one is what the model holds at the end.
  for (const auto& c : std::vector<Case>{{0, "05", "0"}, {0, "0.5", "0.5"}, {0, "12.345", "12.34"}, {0, ".5", "5"},
                                         {3, "12.5", "12.5"}}) {
    SCOPED_TRACE(c.typed);
    auto input = field(c.row);
    ASSERT_TRUE(input);
    ui::eraseText(*input);
    ui::type(*input, c.typed);
    EXPECT_EQ(input->text(), c.shown);
    input->resignFirstResponder();
  }
  EXPECT_DOUBLE_EQ(tiers->fullCutInfo->promote_list[0].payMoney, 5);
  EXPECT_EQ(tiers->fullCutInfo->promote_list[0].giveScore, 12);  // digits after the point dropped

  // A shop without gifts: the gift row answers with the alert and shows the gift as gone.
  auto giftCell = tiers->tableView->cellForRow(IndexPath::forRow(5, 1));
  ASSERT_TRUE(giftCell);
  EXPECT_EQ(MZVoucherFormCells::valueOf(*giftCell)->text(), "赠品已失效");
  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(5, 1)));
  const auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title.rfind("请至", 0), 0u);
  EXPECT_NE(alert->title.find("后台登录您的店铺"), std::string::npos);
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  auto voucherCell = tiers->tableView->cellForRow(IndexPath::forRow(4, 1));
  EXPECT_EQ(MZVoucherFormCells::valueOf(*voucherCell)->text(), "请注意优惠券有效期");
}

TEST_F(FullCutScreens, AVoucherAndAGiftArePickedForATier) {
  http->on("POST", kGifts).json({{"response", {{"presents", {gift(7, "小熊"), gift(8, "茶则", "8", 20)}}}}});
  http->on("POST", gateway("mzv.ump.coupons.unfinished/1.0.0/all")).json(voucherPage("coupons", 31, 2));
  http->on("POST", gateway("xsm.account.authority/1.0.0/get")).json(permissions(false));
  auto tiers = std::make_shared<MZFullCutSettingController>();
  tiers->fullCutInfo = std::make_shared<MZFullCutModel>();
  push(tiers);
  settle();
  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(4, 1)));
  settle();
  auto vouchers = std::dynamic_pointer_cast<MZVoucherController>(top());
  ASSERT_TRUE(vouchers);
  EXPECT_EQ(vouchers->voucherViewType, 1);
  ASSERT_TRUE(ui::selectRow(*vouchers->tableView, IndexPath::forRow(1, 0)));
  settle();
  // Tapping the row is enough to hand over the voucher: ids start at 31, so row 1 is 32. The pop
  // below then returns to the tiers.
  EXPECT_EQ(tiers->fullCutInfo->promote_list[0].giveTicketID, 32);
  EXPECT_EQ(tiers->fullCutInfo->promote_list[0].giveTicketName, "券32");
  nav->popToViewController(tiers, false);
  settle();

  ASSERT_TRUE(ui::selectRow(*tiers->tableView, IndexPath::forRow(5, 1)));
  settle();
  auto gifts = std::dynamic_pointer_cast<MZGiftController>(top());
  ASSERT_TRUE(gifts);
  EXPECT_EQ(gifts->title(), "赠品列表");
  ASSERT_TRUE(ui::selectRow(*gifts->myTableview, IndexPath::forRow(1, 0)));
  // Unlike the voucher, a gift is just marked by the tap; confirming hands it over and closes the
  // chooser.
  gifts->confirmAction();
  settle();
  EXPECT_EQ(top(), tiers);
  EXPECT_EQ(tiers->fullCutInfo->promote_list[0].giftID, 8);
  EXPECT_EQ(tiers->fullCutInfo->promote_list[0].giftName, "茶则");
}

// --- the gift chooser

TEST_F(FullCutScreens, TheGiftChooserMarksOneOrNone) {
  http->on("POST", kGifts).json({{"response", {{"presents", {gift(6, "杯"), gift(7, "小熊"), gift(8, "茶则", "8", 20)}}}}});
  struct Case {
    const char* what;
    std::vector<long> taps;
    std::int64_t id;
    std::string name;
  };
  // Gift 7 sits in row 1 and starts out marked. A tap on the marked row takes the mark off, and a
  // tap elsewhere moves it, so {2, 2} goes from 7 to 8 and then to none; it does not fall back to
  // 7. No mark is handed over as id 0 with an empty name.
  for (const auto& c : std::vector<Case>{{"confirmed at once", {}, 7, "小熊"},
                                         {"the marked row unmarked", {1}, 0, ""},
                                         {"the mark moved", {2}, 8, "茶则"},
                                         {"moved and moved back off", {2, 2}, 0, ""}}) {
    SCOPED_TRACE(c.what);
    auto chooser = std::make_shared<MZGiftController>();
    chooser->giftId = 7;
    chooser->giftname = "小熊";
    // Empty until the block runs, which tells a chooser that reported no gift (0 and an empty
    // name) from one that did not call the block.
    std::optional<std::pair<std::int64_t, std::string>> handed;
    chooser->selectBlock = [&](std::int64_t id, const std::string& name) { handed = {id, name}; };
    push(chooser);
    settle();
    auto marked = [&](long row) {
      auto cell = std::dynamic_pointer_cast<MZGiftCell>(chooser->myTableview->cellForRow(IndexPath::forRow(row, 0)));
      return cell && cell->isSelected;
    };
    EXPECT_TRUE(marked(1));
    for (long row : c.taps) ASSERT_TRUE(ui::selectRow(*chooser->myTableview, IndexPath::forRow(row, 0)));
    if (!c.taps.empty() && c.id == 8) {
      EXPECT_FALSE(marked(1));  // only the chosen row carries the mark
      EXPECT_TRUE(marked(2));
    }
    chooser->confirmAction();
    settle();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->first, c.id);
    EXPECT_EQ(handed->second, c.name);
  }
  EXPECT_EQ(MZGiftCell::priceText(gift(1, "a", "12.5")), "￥12.50");
  EXPECT_EQ(MZGiftCell::quantityText(gift(1, "a", "1", 3)), "库存3件");
  // An entry without its item, or with a stock that is no number, reads as 0 instead of failing.
  EXPECT_EQ(MZGiftCell::priceText(json{{"title", "坏"}}), "￥0.00");
  EXPECT_EQ(MZGiftCell::quantityText(json{{"item", {{"num", "x"}}}}), "库存0件");
}

}  // namespace
}  // namespace markettest
