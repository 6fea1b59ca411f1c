/*
 * Shows the More tab on a navigation stack and checks its rows, marks, banners, settings button
 * and the pages they open. open() scripts the answers, makes the screen and pushes it; the tests
 * then read its views or drive it by taps and appearance transitions. Most answers serve a single
 * request, so a test that makes the tab appear again first scripts another menu and notice answer.
 * Disappearing also matters, because that is when the menu is saved and the banners stop.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/more/MZMoreViewController.h"
#include "shell/more/MZShopSettingTableViewCell.h"
#include "tests/shell/more/MoreTestSupport.h"

namespace {

using nlohmann::json;
using moretest::chat;
using moretest::gw;
namespace ui = mztest::ui;

const std::string kMenu = gw("xsm.shop.moremenu/1.0.0/get");
const std::string kExhibitions = gw("xsm.shop.exhibitions/1.0.0/get");
const std::string kNotices = chat("notice/list");

// The detail text is "值" followed by the title, so a cell can be traced to its row. The
// created_time is the same for all rows, which lets a row fetched a second time match its read
// mark.
json row(const std::string& title, std::int64_t newSign, const std::string& icon = "http://img/i.png") {
  return {{"tool_icon", icon},
          {"tool_title", title},
          {"tool_value", "值" + title},
          {"new_sign", newSign},
          {"created_time", "c1"},
          {"tool_type", "goto_webview:page:web"},
          {"tool_parameter", "{\"detail_url\":\"http://127.0.0.1:8084/page\",\"required_keys\":[]}"}};
}
json exhibition(const std::string& pic, int clickEvent = 0) {
  return {{"item_pic", pic}, {"item_click_event", clickEvent}, {"h5_url", "http://127.0.0.1:8084/ad"}};
}
// Position decides the place: the first list goes above the menu, the second below it. Both groups
// are sent even when empty.
json banners(std::vector<json> header, std::vector<json> footer) {
  return {{"response", {{"exhibitions", json::array({header, footer})}}}};
}

class MoreScreenTest : public moretest::MoreTest {
 protected:
  // The tab as the tab bar makes it: the menu and banners are asked for at once; the menu again
  // and the notices when it appears.
  std::shared_ptr<MZMoreViewController> open(const json& menu, const json& exhibitions, const json& noticeList = json::array()) {
    http->on("POST", kMenu).json({{"response", {{"moremenu", menu}}}}).once();
    http->on("POST", kMenu).json({{"response", {{"moremenu", menu}}}}).once();
    http->on("POST", kExhibitions).json(exhibitions).once();
    http->on("GET", kNotices).json(moretest::ok(noticeList)).once();
    // Goes through the registry by storyboard and screen name, as the tab bar would, rather than
    // calling make().
    auto made = platform::ScreenRegistry::shared().instantiate("Tabbar", "more");
    EXPECT_TRUE(made);
    auto more = std::dynamic_pointer_cast<MZMoreViewController>(*made);
    // Pushing makes the screen appear, which sends the second menu request and the one for
    // notices; one settle() then delivers all four answers.
    push(more);
    settle();
    return more;
  }
  // Section 0 belongs to the user and shop rows, so the first menu group is section 1. The result
  // is null when the row has another kind of cell.
  static std::shared_ptr<MZShopSettingTableViewCell> menuCell(MZMoreViewController& more, long section, long r) {
    return std::dynamic_pointer_cast<MZShopSettingTableViewCell>(more.tableView->cellForRow({section, r}));
  }
  // A cell may have no unread point, or a point without a circle; both count as no dot, as does a
  // hidden circle.
  static bool dotShown(const MZShopSettingTableViewCell& cell) {
    return cell.unreadPoint && cell.unreadPoint->circleView() && !cell.unreadPoint->circleView()->isHidden();
  }
  static bool shows(const std::shared_ptr<platform::View>& view, const std::string& text) {
    auto texts = ui::visibleTexts(view);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

TEST_F(MoreScreenTest, WithoutAMenuOnlyTheUserAndShopRowsShow) {
  session()->saveUserAvatar(std::string("http://img/me.png"));
  auto more = open(json::array(), banners({}, {}));
  ASSERT_EQ(more->tableView->numberOfSections(), 1);
  ASSERT_EQ(more->tableView->numberOfRows(0), 2);
  auto user = std::dynamic_pointer_cast<MZSettingUserInfoTableViewCell>(more->tableView->cellForRow({0, 0}));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->userNameLbl->text(), "nick");
  EXPECT_EQ(user->userTelLbl->text(), "13800000000");
  EXPECT_EQ(more->tableView->rectForRow({0, 0}).height(), 80);
  auto shop = menuCell(*more, 0, 1);
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->textLbl->text(), "shop");
  EXPECT_EQ(shop->detailTextLabel()->text(), "切换店铺");
  // The shop row uses the same kind of cell as the menu rows but carries no mark.
  EXPECT_FALSE(shop->unreadPoint);
  // rfind with position 0 tests for a prefix, so anything appended to the avatar's address is
  // accepted.
  EXPECT_EQ(images->requests().at(0).rfind("http://img/me.png", 0), 0u);
  EXPECT_EQ(more->titleForTabbarNav(), "更多");
}

// Two groups plus the fixed section make 3 sections. The signs map as 3 to "3", 150 to "99+", -1
// to a dot and 0 to nothing.
TEST_F(MoreScreenTest, MenuRowsShowTheirNewMarks) {
  auto more = open(json::array({json::array({row("三", 3), row("多", 150), row("点", -1), row("无", 0, "")}),
                                json::array({row("二组", 0)})}),
                   banners({}, {}));
  ASSERT_EQ(more->tableView->numberOfSections(), 3);
  EXPECT_EQ(more->tableView->numberOfRows(1), 4);
  EXPECT_EQ(more->tableView->numberOfRows(2), 1);
  struct Case {
    long row;
    std::string number;  // "" for none
    bool dot;
  };
  // The expected row numbers follow the order of the first group above. Where no number is
  // expected, the dot check alone applies.
  for (const auto& c : std::vector<Case>{{0, "3", false}, {1, "99+", false}, {2, "", true}, {3, "", false}}) {
    SCOPED_TRACE(c.row);
    auto cell = menuCell(*more, 1, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(dotShown(*cell), c.dot);
    if (!c.number.empty()) {
      EXPECT_TRUE(shows(cell, c.number));
    }
  }
  EXPECT_EQ(menuCell(*more, 1, 0)->detailTextLabel()->text(), "值三");
  for (const auto& asked : images->requests()) EXPECT_EQ(asked, "http://img/i.png") << "the row without an icon loads nothing";
  EXPECT_FALSE(menuCell(*more, 1, 3)->iconView->image());
}

// The server goes on sending -1 for this row throughout, so the dot can stay off only because of
// the read mark kept for its title and time.
TEST_F(MoreScreenTest, TappingADottedRowClearsItForGoodAndRunsItsAction) {
  const json menu = json::array({json::array({row("点", -1)})});
  auto more = open(menu, banners({}, {}));
  // Scripted before the tap, because the row's action loads this page at once.
  http->on("GET", "/page").reply(200, "text/html", "<html></html>");
  ASSERT_TRUE(ui::selectRow(*more->tableView, {1, 0}));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top())) << "the row's page opens";
  // Back on the tab: the menu and the notices are asked for again.
  http->on("POST", kMenu).json({{"response", {{"moremenu", menu}}}}).once();
  http->on("GET", kNotices).json(moretest::ok()).once();
  // Popping the page makes the tab appear again, which uses the menu and notice answers just
  // scripted.
  nav->popViewController(false);
  settle();
  EXPECT_FALSE(dotShown(*menuCell(*more, 1, 0)));
  // The menu fetched again brings the same row, which stays read.
  http->on("POST", kMenu).json({{"response", {{"moremenu", menu}}}}).once();
  http->on("POST", kExhibitions).json(banners({}, {})).once();
  // An explicit refresh asks for the menu and the banners but not for the notices, hence the two
  // answers above.
  more->fetchNewData();
  settle();
  EXPECT_FALSE(dotShown(*menuCell(*more, 1, 0)));
}

TEST_F(MoreScreenTest, BannersFrameTheMenuAndOpenTheirPages) {
  auto more = open(json::array(), banners({exhibition("http://img/h1.png"), exhibition("http://img/h2.png", 1)},
                                          {exhibition("http://img/f.png")}));
  ASSERT_TRUE(more->headerAutoCarouseView);
  ASSERT_TRUE(more->footerAutoCarouseView);
  const double width = more->view()->bounds().width();
  // The header is a quarter of the width, rounded, plus 15: a view 375 wide gives 93.75, rounded
  // to 94, and a height of 109.
  EXPECT_EQ(more->tableView->tableHeaderView()->frame().height(), std::round(width * 0.25) + 15);
  EXPECT_EQ(more->tableView->tableFooterView(), more->footerAutoCarouseView);
  EXPECT_EQ(more->headerAutoCarouseView->imageUrlArray(), (std::vector<std::string>{"http://img/h1.png", "http://img/h2.png"}));
  // Made while the tab was on screen, the banners start moving the next time it appears.
  EXPECT_FALSE(more->headerAutoCarouseView->isTimerRunning());
  http->on("POST", kMenu).json({{"response", {{"moremenu", json::array()}}}}).once();
  http->on("GET", kNotices).json(moretest::ok()).once();
  // The pair with false plays the tab leaving the screen and the pair with true its return. Each
  // begin needs its end, and the return sends the requests scripted above.
  more->beginAppearanceTransition(false, false);
  more->endAppearanceTransition();
  EXPECT_FALSE(more->footerAutoCarouseView->isTimerRunning());
  more->beginAppearanceTransition(true, false);
  more->endAppearanceTransition();
  settle();
  EXPECT_TRUE(more->headerAutoCarouseView->isTimerRunning());
  EXPECT_TRUE(more->footerAutoCarouseView->isTimerRunning());
  http->on("GET", "/ad").reply(200, "text/html", "<html></html>");

  // Index 1 of the header is the picture made with click event 1.
  more->autoCarouselView(*more->headerAutoCarouseView, 1);
  settle();
  EXPECT_EQ(top(), more) << "a picture whose click event is not 0 opens nothing";
  // The carousel passed in tells which list the index belongs to: index 0 of the footer is f.png,
  // which does open its page.
  more->autoCarouselView(*more->footerAutoCarouseView, 0);
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
  // The banner's own address carries no token, so it was added on the way to the web page.
  EXPECT_NE(page->url().find("access_token=tok"), std::string::npos);
}

// The header view stays even without pictures, at the 15 points that are otherwise added to the
// picture's height.
TEST_F(MoreScreenTest, WithFooterBannersOnlyTheHeaderIsTheSpacer) {
  auto more = open(json::array(), banners({}, {exhibition("http://img/f.png")}));
  EXPECT_FALSE(more->headerAutoCarouseView);
  EXPECT_EQ(more->tableView->tableHeaderView()->frame().height(), 15);
}

TEST_F(MoreScreenTest, TheSettingsDotFollowsTheNewestNotices) {
  // Seven read notices with one unread at the end: a single unread one among the eight is enough
  // for the dot.
  auto unread = moretest::notices(9, 7, 1);
  unread.push_back(moretest::notice(1, 0));
  auto more = open(json::array(), banners({}, {}), unread);
  auto item = more->rightButtonsForTabbarNav().at(0);
  EXPECT_EQ(more->rightButtonsForTabbarNav().at(0), item) << "made once";
  // In the bar, as the main interface shows a tab's buttons.
  more->navigationItem().setRightBarButtonItems({item});
  // The bar has to lay out the button before its position in the window means anything.
  more->navigationController()->updateNavigationBar();
  EXPECT_FALSE(more->systemNoticeRedLB->isHidden());
  // The dot stands past the words' view, yet whole on the screen, the bar laying it 16 points in.
  const auto dot = more->systemNoticeRedLB->convertRectToWindow(more->systemNoticeRedLB->bounds());
  const auto words = item->customView()->convertRectToWindow(item->customView()->bounds());
  EXPECT_GT(dot.minX(), words.maxX());
  EXPECT_LE(dot.maxX(), more->navigationController()->view()->bounds().width());

  // Takes the tab off the screen and back with the given notice answer. Both answers are scripted
  // first, because the appearance itself sends the requests.
  auto reappear = [&](const json& reply) {
    http->on("POST", kMenu).json({{"response", {{"moremenu", json::array()}}}}).once();
    http->on("GET", kNotices).json(reply).once();
    more->beginAppearanceTransition(false, false);
    more->endAppearanceTransition();
    more->beginAppearanceTransition(true, false);
    more->endAppearanceTransition();
    settle();
  };
  // Reading the toasts also empties them, so the later check sees nothing but what the refusal
  // adds.
  toasts();
  reappear(moretest::ok());
  EXPECT_FALSE(more->systemNoticeRedLB->isHidden()) << "an empty list changes nothing";
  reappear(moretest::refused("通知读取失败"));
  EXPECT_FALSE(more->systemNoticeRedLB->isHidden());
  EXPECT_EQ(toasts(), (std::vector<std::string>{"通知读取失败"}));
  // All eight notices are read now, and this is the first answer that says so, hence the first to
  // hide the dot.
  reappear(moretest::ok(moretest::notices(9, 8, 1)));
  EXPECT_TRUE(more->systemNoticeRedLB->isHidden());

  // The settings screen asks for the notices and the version itself as soon as it opens.
  http->on("GET", kNotices).json(moretest::ok()).once();
  answerVersionCheck();
  ASSERT_TRUE(ui::tapButton("设置", item->customView()));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZSystemSettingViewController>(top()));
}

TEST_F(MoreScreenTest, AFailedMenuShowsTheOneSavedWhenTheTabLastDisappeared) {
  auto more = open(json::array({json::array({row("缓存", 0)})}), banners({}, {}));
  more->beginAppearanceTransition(false, false);
  more->endAppearanceTransition();  // saves
  // These failures are scripted without once(), since the new screen asks for its menu twice and
  // both requests must fail.
  http->on("POST", kMenu).json({{"error_response", {{"code", 50000}, {"msg", "忙"}}}});
  http->on("POST", kExhibitions).json({{"error_response", {{"code", 50000}, {"msg", "忙"}}}});
  http->on("GET", kNotices).json(moretest::ok());
  toasts();
  // A second controller shares no memory with the first, so the row it shows must have come from
  // the saved copy.
  auto again = MZMoreViewController::make();
  push(again);
  settle();
  ASSERT_EQ(again->tableView->numberOfSections(), 2);
  EXPECT_EQ(menuCell(*again, 1, 0)->textLbl->text(), "缓存");
  EXPECT_TRUE(toasts().empty()) << "the fallback is silent";
}

}  // namespace
