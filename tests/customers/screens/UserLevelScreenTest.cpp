// The user-level screen driven as a person would: pages with the stored first page, the level
// shown as its decile and the customer's ticked, the add dialog's checks, setting a customer's
// level with the hand-back to the profile, and a level chosen for nobody.
#include <gtest/gtest.h>

#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZUserLevelViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace inboxtest {
namespace {

namespace ui = mztest::ui;
using chattest::ChatTest;
using Levels = MZUserLevelViewController;

const std::string kLevels = "/gw/oauthentry/mzv.membercard.freecards/1.0.0/get";
const std::string kAdd = "/gw/oauthentry/mzv.membercard/1.0.0/add";
const std::string kSet = "/gw/oauthentry/mzv.membercard.fanslevel/1.0.0/set";
const std::string kSummary = "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary";
const std::string kSettings = "/gw/oauthentry/mzv.shop.weixin.setting/1.0.0/get";

// `count` levels from id `from`: "等级<id>" with level number id × 10.
json levels(int from, int count) {
  // Starts as an array so that a count of 0 gives an empty list and not null: levels(1, 0) means
  // "no levels", which the screen treats differently from a reply without the list. levels(21, 19)
  // gives ids 21 to 39.
  json cards = json::array();
  for (int id = from; id < from + count; ++id) cards.push_back({{"membercard_id", id}, {"name", "等级" + std::to_string(id)}, {"level_num", id * 10}});
  return {{"response", {{"membercards", cards}}}};
}

class UserLevelScreen : public InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    // A fixed size, set before a screen is made, keeps the layout the same from test to test.
    platform::Screen::main().setSize({320, 568});
    // Needed for the test that starts at the profile and opens the levels from its row.
    MZContactInfoController::registerScreens();
  }
  // The fields are set before the push because the first load starts when the screen is shown. Fan
  // 0, the default, stands for no customer, and `current` is the name of the level to tick.
  std::shared_ptr<Levels> open(std::int64_t fan = 0, std::string type = "weixin", std::string current = "") {
    auto screen = std::make_shared<Levels>();
    screen->fan_id = fan;
    screen->register_type = std::move(type);
    screen->level_name = std::move(current);
    push(screen);
    settle();
    return screen;
  }
  // Asks the data source for each row instead of reading the cells in view, so rows below the edge
  // of the screen are counted too. Label 1 holds the name and label 2 the value, giving "✓等级2=2"
  // for a ticked row. A cell without either label would crash here, as the casts are not checked.
  static std::vector<std::string> rows(Levels& screen) {
    std::vector<std::string> out;
    auto& table = *screen.tableView;
    for (long r = 0; r < table.numberOfRows(0); ++r) {
      auto cell = table.dataSource()->cellForRow(table, {0, r});
      auto name = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1));
      auto value = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(2));
      const bool ticked = cell->accessoryType() == platform::CellAccessory::Checkmark;
      out.push_back((ticked ? "✓" : "") + name->text() + "=" + value->text());
    }
    return out;
  }
  static bool loadMoreEnabled(Levels& screen) { return screen.list()->offersMore(); }
  // This screen puts the placeholder into its table, so the table is what its parent is compared
  // with.
  static bool placeholderShown(Levels& screen) {
    auto indicator = MZViewControllerLoader::sharedInstance().emptyIndicator();
    return indicator && indicator->superview() == screen.tableView;
  }
  // Lists the page numbers in the order they were asked, repeated and failed requests included, so
  // a test can see a retry as well as a request that should not have been made.
  std::vector<std::string> pagesAsked() {
    std::vector<std::string> out;
    for (const auto& r : http->requests()) {
      if (r.path == kLevels) out.push_back(r.parameters().at("page_no"));
    }
    return out;
  }
  // Fills the add dialog and presses "添加".
  static void add(const std::string& name, const std::string& value) {
    // Expects the dialog to be open already. An ASSERT that fails here ends just this helper and
    // not the test, so callers still check what came of it.
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->title, "添加用户等级");
    const auto fields = PLAlertView::shareInstance()->textFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->placeholder(), "请输入等级名称");
    EXPECT_EQ(fields[1]->placeholder(), "请输入等级值");
    // The second field takes a number the user should be able to read, so it must not be masked
    // like a password.
    EXPECT_FALSE(fields[1]->isSecureTextEntry());
    // An empty text means the field is left untouched, which is how the tests press the button
    // with a name missing.
    if (!name.empty()) {
      ASSERT_TRUE(ui::type(*fields[0], name));
    }
    if (!value.empty()) {
      ASSERT_TRUE(ui::type(*fields[1], value));
    }
    ASSERT_TRUE(ui::pressAlertButton("添加"));
    settle();
  }
};

TEST(UserLevelValues, ALevelNumberShowsAsItsDecile) {
  // The number is divided by ten, rounded up and held between 1 and 10: 11 gives 2, 20 still gives
  // 2, 91 gives 10, and 250 would give 25 but stops at 10. 0 and -5 are raised to 1.
  const std::vector<std::pair<std::int64_t, std::int32_t>> cases = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {91, 10},
                                                                    {99, 10}, {100, 10}, {250, 10}, {-5, 1}};
  for (const auto& [levelNum, shown] : cases) EXPECT_EQ(UserLevelViewModel::displayValue(levelNum), shown) << levelNum;
}

TEST(UserLevelValues, TheAddDialogRefusesBeforeSending) {
  struct Case {
    std::string name, value;
    std::optional<std::string> problem;
  };
  // With both fields empty the name is complained of first. 99999999999 does not fit in 32 bits
  // and must be refused like any other value above 10, while "10级" passes because its leading
  // number is 10.
  const std::vector<Case> cases = {
      {"", "3", "等级名称不能为空"},   {"", "", "等级名称不能为空"},         {"铜卡", "0", "请输入1到10的等级值"},
      {"铜卡", "11", "请输入1到10的等级值"}, {"铜卡", "-2", "请输入1到10的等级值"}, {"铜卡", "", "请输入1到10的等级值"},
      {"铜卡", "99999999999", "请输入1到10的等级值"}, {"铜卡", "3", std::nullopt}, {"铜卡", "10级", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Levels::addProblem(c.name, c.value), c.problem) << c.name << "/" << c.value;
  // Reading stops at the first character that is no digit, and a blank and a sign in front are
  // accepted. So -2 reaches the range check as a negative number instead of being taken for 2.
  EXPECT_EQ(Levels::leadingValue("10级"), 10);
  EXPECT_EQ(Levels::leadingValue(" -2"), -2);
}

TEST_F(UserLevelScreen, LevelsComePageByPageWithTheStoredFirstPageFirst) {
  // A full page is 20 levels and is the sign that more may follow; the 19 in the next reply are
  // one short and end the list.
  http->on("GET", kLevels).once().json(levels(1, 20));
  auto screen = open(501, "weixin", "等级2");
  EXPECT_EQ(screen->title(), "用户等级");
  auto shown = rows(*screen);
  ASSERT_EQ(shown.size(), 20u);
  EXPECT_EQ(shown[0], "等级1=1");
  EXPECT_EQ(shown[1], "✓等级2=2") << "the customer's level is ticked";
  // Row 10 holds id 11 with level number 110, which divided by ten is 11 and is held at 10.
  EXPECT_EQ(shown[10], "等级11=10") << "level number 110 shows as 10";
  EXPECT_TRUE(loadMoreEnabled(*screen)) << "a page of 20";
  EXPECT_EQ(screen->list()->loader()->page(), 1u);

  http->on("GET", kLevels).once().json(levels(21, 19));
  screen->loadMoreLevels();
  settle();
  EXPECT_EQ(rows(*screen).size(), 39u);
  EXPECT_FALSE(loadMoreEnabled(*screen)) << "a page of 19";
  EXPECT_EQ(screen->list()->loader()->page(), 2u);
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));

  // Opened again: the stored first page shows at once, without moving the page on; the server's
  // page replaces it.
  ui::tapBack(*nav);
  settle();
  // The reply is held back so that the stored page can be looked at before the server's page takes
  // its place.
  http->on("GET", kLevels).once().hold().json(levels(1, 3));
  auto again = open(501, "weixin", "等级2");
  EXPECT_EQ(rows(*again).size(), 20u) << "the stored page";
  // The stored rows do not count as a loaded page. Were this 1 already, the next load would ask
  // for page 2 and page 1 would never be refreshed.
  EXPECT_EQ(again->list()->loader()->page(), 0u);
  EXPECT_TRUE(loadMoreEnabled(*again));
  again->loadMoreLevels();
  settle();
  // The three are pages 1 and 2 from the first visit and page 1 from this one. The stored page
  // offers more, so without a guard the call above would have sent a fourth.
  EXPECT_EQ(pagesAsked().size(), 3u) << "no second request while page 1 still waits for the server";
  http->releaseHeld();
  settle();
  // Three rows and not 23: the server's page takes the place of the stored one and is not added to
  // it.
  EXPECT_EQ(rows(*again), (std::vector<std::string>{"等级1=1", "✓等级2=2", "等级3=3"}));
  EXPECT_EQ(again->list()->loader()->page(), 1u);
  EXPECT_FALSE(loadMoreEnabled(*again));
}

TEST_F(UserLevelScreen, AnEmptyListShowsThePlaceholderAndAFailureAToast) {
  http->on("GET", kLevels).once().json(levels(1, 0));
  auto screen = open();
  settle();
  EXPECT_TRUE(placeholderShown(*screen));
  // The indicator may be null, so that case is turned into an empty list and the comparison fails
  // with a message instead of crashing.
  EXPECT_EQ(MZViewControllerLoader::sharedInstance().emptyIndicator() ? ui::visibleTexts(MZViewControllerLoader::sharedInstance().emptyIndicator())
                                                                      : std::vector<std::string>{},
            (std::vector<std::string>{"按\"+\"添加一个用户等级"}));

  http->on("GET", kLevels).once().json(levels(1, 20));
  // Loads from page 1 again, this time with rows, so the placeholder must go. The full page also
  // lets loadMoreLevels ask for a second one.
  screen->loadLevels();
  settle();
  EXPECT_FALSE(placeholderShown(*screen));
  http->on("GET", kLevels).once().json({{"error_response", {{"code", 50001}, {"msg", "会员卡服务不可用"}}}});
  screen->loadMoreLevels();
  settle();
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"会员卡服务不可用"}));
  EXPECT_EQ(screen->list()->loader()->page(), 1u) << "a failed page is asked again";
  EXPECT_EQ(rows(*screen).size(), 20u);
  http->on("GET", kLevels).once().json(levels(21, 1));
  screen->loadMoreLevels();
  settle();
  // In order: opening the screen, the reload, the failed second page and its retry. Had the
  // failure moved the page on, the last would be 3 and the levels of page 2 would be missing.
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "1", "2", "2"}));
  EXPECT_EQ(rows(*screen).size(), 21u);
}

TEST_F(UserLevelScreen, APageWithoutItsListOfCardsChangesNothing) {
  http->on("GET", kLevels).once().json(levels(1, 20));
  auto screen = open(501, "weixin", "等级2");
  ASSERT_EQ(rows(*screen).size(), 20u);
  // The response is there but has no list of cards. An empty list would be a valid answer; this
  // one must neither clear the 20 rows nor count as page 2.
  http->on("GET", kLevels).once().json({{"response", json::object()}});
  screen->loadMoreLevels();
  settle();
  EXPECT_EQ(rows(*screen).size(), 20u) << "the rows stay";
  EXPECT_EQ(screen->list()->loader()->page(), 1u) << "the page is not taken";
  EXPECT_EQ(ChatTest::toasts, std::vector<std::string>{"服务器请求错误"}) << "no list is a failure said as one";
  EXPECT_FALSE(placeholderShown(*screen));
}

TEST_F(UserLevelScreen, AddingALevelChecksTheDialogThenReloadsFromPageOne) {
  http->on("GET", kLevels).once().json(levels(1, 2));
  auto screen = open();
  ASSERT_TRUE(ui::tap(*screen->addButton));
  add("", "3");
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "等级名称不能为空");
  EXPECT_EQ(ui::visibleAlert()->buttons, (std::vector<std::string>{"知道了"}));
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  // The values next to both ends of the allowed range, and a negative one. Each pass has to close
  // the warning, or the next tap on the add button would find it still open.
  for (const char* value : {"0", "11", "-2"}) {
    ASSERT_TRUE(ui::tap(*screen->addButton));
    add("铜卡", value);
    ASSERT_TRUE(ui::visibleAlert());
    EXPECT_EQ(ui::visibleAlert()->message, "请输入1到10的等级值") << value;
    ASSERT_TRUE(ui::pressAlertButton("知道了"));
  }
  EXPECT_EQ(http->requests().size(), 1u) << "only the first page was asked";

  // Added: page 1 again, where the new level takes its place.
  http->on("POST", kAdd).once().json({{"response", {{"is_success", true}, {"membercard_id", 3}}}});
  http->on("GET", kLevels).once().json(levels(1, 3));
  ASSERT_TRUE(ui::tap(*screen->addButton));
  add("铜卡", "3");
  // Request 0 is the first page, request 1 the added level and request 2 the reload that follows
  // it.
  auto sent = http->requests().at(1).parameters();
  EXPECT_EQ(sent.at("name"), "铜卡");
  // The dialog takes the value from 1 to 10 and the server gets it times ten. The 3 goes out as
  // 30, which displayValue turns back into 3.
  EXPECT_EQ(sent.at("level_num"), "30");
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(rows(*screen).size(), 3u);
  EXPECT_EQ(screen->list()->loader()->page(), 1u);

  // Refused without an error, then failed with the server's text: a toast each, the list kept.
  http->on("POST", kAdd).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", kAdd).once().json({{"error_response", {{"code", 50010}, {"msg", "等级已存在"}}}});
  // The two scripted replies are used up in order, the refusal without a text first and then the
  // server's error.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ui::tap(*screen->addButton));
    add("铜卡", "3");
  }
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"添加失败", "等级已存在"}));
  EXPECT_EQ(rows(*screen).size(), 3u);
  // Still the two reads from before: a level that was not added causes no reload.
  EXPECT_EQ(pagesAsked().size(), 2u);
}

TEST_F(UserLevelScreen, SettingACustomersLevelHandsItBackToTheProfile) {
  // The customer starts at level 2, so the change to level 3 further down can be seen in the
  // profile's own data.
  json summary = {{"response",
                   {{"coupon_num", 0},
                    {"fans_info", {{"fans_id", 501}, {"fans_type", 1}, {"buyer_id", 0}, {"is_follow", 1}, {"name", "陈小姐"}, {"telephone", ""},
                                   {"avatar", ""}, {"gender", 2}, {"trade_total", 0}, {"trade_count", 0}, {"total_amount", "0"}, {"remark", ""},
                                   {"country", ""}, {"province", ""}, {"city", ""}, {"points", 10}, {"follow_date", ""}, {"last_talk_date", ""}}},
                    {"fans_level", {{"level_id", 2}, {"level_name", "等级2"}}},
                    {"fans_tags", json::array()}}}};
  http->on("GET", kSummary).once().json(summary);
  http->on("POST", kSettings).once().json({{"response", {{"is_bind_weixin", true}, {"is_weixin_service", true}, {"is_weixin_unauthorized_service", false},
                                                         {"is_weixin_publisher", false}, {"is_weixin_unauthorized_publisher", false}}}});
  auto profile = std::make_shared<MZContactInfoController>();
  profile->setFans_id(501);
  profile->setFans_type(1);
  profile->uid = "buyer-501";
  push(profile);
  settle();

  // The level row opens the levels for this customer.
  http->on("GET", kLevels).once().json(levels(1, 3));
  // No id is typed in here: the profile hands over its customer, with fans type 1 becoming the
  // register type "weixin", and the current level's name, which is what gets ticked.
  ASSERT_TRUE(ui::selectRow(*profile->fansTableview, {0, 0}));
  settle();
  auto screen = std::dynamic_pointer_cast<Levels>(top());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->fan_id, 501);
  EXPECT_EQ(screen->register_type, "weixin");
  EXPECT_EQ(rows(*screen)[1], "✓等级2=2");

  // A failure keeps the screen, so another level can be tapped.
  http->on("GET", kSet).once().json({{"response", {{"is_success", false}}}});
  // Taps the third row, id 3, while the customer has level 2. The same row is tapped again after
  // the failure, so the failed request must not leave the screen blocked.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 2}));
  settle();
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"设置失败"}));
  EXPECT_EQ(top(), screen);

  http->on("GET", kSet).once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 2}));
  settle();
  // The last request being the one that set the level also shows that the profile did not ask the
  // server for its summary again; the new name and id below were handed back by the levels screen.
  auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent.at("user_id"), "501");
  EXPECT_EQ(sent.at("level_id"), "3");
  // A customer is named by exactly one of user_id and buyer_id, depending on the register type;
  // the next test covers the other.
  EXPECT_EQ(sent.count("buyer_id"), 0u);
  EXPECT_EQ(top(), profile) << "back at the profile";
  EXPECT_EQ(profile->fansSummary->fans_level->level_name, "等级3");
  EXPECT_EQ(profile->fansSummary->fans_level->level_id, 3);
}

TEST_F(UserLevelScreen, ABuyersLevelIsSetByBuyerIdAndNobodysGoesToTheHandler) {
  http->on("GET", kLevels).once().json(levels(1, 2));
  // The other register type makes the same fan_id go out as buyer_id. The screen was opened
  // without a profile beneath it, so a successful change has nowhere to be handed back to and the
  // screen stays.
  auto buyer = open(8504, "pelora");
  http->on("GET", kSet).once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::selectRow(*buyer->tableView, {0, 0}));
  settle();
  EXPECT_EQ(http->requests().back().parameters().at("buyer_id"), "8504");
  EXPECT_EQ(top(), buyer) << "no profile on the stack: nothing more happens";

  http->on("GET", kLevels).once().json(levels(1, 2));
  auto nobody = open();
  // Counted after the page has loaded, so that a request caused by the taps below would show as a
  // difference.
  const auto asked = http->requests().size();
  ASSERT_TRUE(ui::selectRow(*nobody->tableView, {0, 1}));
  settle();
  EXPECT_EQ(http->requests().size(), asked) << "without a customer or handler nothing happens";
  std::vector<std::pair<std::int64_t, std::string>> chosen;
  // With fan id 0 the choice goes to this handler as the level's id and name, 2 and "等级2" for the
  // second row. It sends nothing and does not close the screen; that is left to whoever set the
  // handler.
  nobody->completeBlock = [&](std::int64_t id, const std::string& name) { chosen.emplace_back(id, name); };
  ASSERT_TRUE(ui::selectRow(*nobody->tableView, {0, 1}));
  settle();
  EXPECT_EQ(chosen, (std::vector<std::pair<std::int64_t, std::string>>{{2, "等级2"}}));
  EXPECT_EQ(http->requests().size(), asked);
  EXPECT_EQ(top(), nobody);
}

}  // namespace
}  // namespace inboxtest
