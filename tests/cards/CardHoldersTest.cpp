// The holders list: by card or by tag, pages without repeated rows, the nickname search, failures
// that keep the rows and leave a retry open, and the profile a row opens.
#include <gtest/gtest.h>

#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardService.h"
#include "customers/screens/MZContactInfoController.h"
#include "platform/ui/ScreenText.h"
#include "tests/cards/CardScreensTestSupport.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
namespace ui = mztest::ui;

// Drives the holders list and its nickname search against replies queued for one service path, and
// checks the requests, rows, paging and toasts. user and users build those replies from plain
// numbers, so a nick such as 会员26 tells which reply a row came from. Pages and searches draw on
// the same queue in the order of the answerOnce calls, so a test queues them all before open,
// which sends the first request. Opening a row is followed as far as the profile screen it pushes.
json user(int id, json changes = json::object()) {
  return overlay({{"user_id", std::to_string(id)}, {"nick", "会员" + std::to_string(id)}, {"province", "浙江"},
                  {"city", "杭州"}, {"avatar", "http://a/" + std::to_string(id)}},
                 changes);
}

// Numbers the users upwards from the first: users(20, 7) holds 20 to 26. A count of 0 still sends
// an empty users list, which the screen takes as no holders, while a reply without that key is
// taken as a failure.
json users(int from, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back(user(from + i));
  return {{"response", {{"users", list}}}};
}

class CardHolders : public CardScreenTest {
 protected:
  // Kind 0 searches by card id, the other kinds used here by tag id. Id, type and title are set
  // before the push, because opening already sends the first request.
  std::shared_ptr<MZCustomerMemberController> open(std::int32_t kind, std::int32_t id = 5) {
    screen = MZMemberCardScreens::make<MZCustomerMemberController>();
    screen->setMemberId(id);
    screen->setType(kind);
    screen->setTheTitle(kind == 0 ? "会员人数" : "老客户");
    push(screen);
    return screen;
  }
  void answerOnce(json reply) { http->on("POST", gateway(S::kFansSearch.path)).once().json(std::move(reply)); }
  // Reads the loader's items and not the cells, so rows outside the visible part are included. A
  // user without a nick gives an empty string.
  std::vector<std::string> nicks() const {
    std::vector<std::string> out;
    for (const auto& u : screen->loader()->items()) out.push_back(u.value("nick", ""));
    return out;
  }
  // Asks the table's own data source, so it counts what the table shows and not what the loader
  // holds.
  long shownRows() { return screen->tableView->dataSource()->numberOfRows(*screen->tableView, 0); }
  std::shared_ptr<MZCustomerMemberController> screen;
};

// The same id 9 has to go out as membercard_id for kind 0 and as tag_id for kinds 1 and 3.
TEST_F(CardHolders, ACardAsksItsHoldersATagItsCustomers) {
  struct Case {
    std::int32_t kind;
    const char* key;
  };
  for (const auto& c : std::vector<Case>{{0, "membercard_id"}, {1, "tag_id"}, {3, "tag_id"}}) {
    answerOnce(users(1, 2));
    open(c.kind, 9);
    const auto asked = sentTo(S::kFansSearch.path);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(sent(asked.back()).at(c.key), "9") << c.kind;
    EXPECT_EQ(shownRows(), 2);
    nav->popToRootViewController(false);
    // Empties the request log, so that the next round's last request cannot be one left over from
    // this round.
    http->forgetRequests();
  }
}

// The first page brings users 1 to 20, the second request fails, and its retry brings 20 to 26.
// User 20 is already listed, so 20 + 7 - 1 = 26 rows remain. The failure does not move the page
// on, hence the pages 1, 2, 2.
TEST_F(CardHolders, PagesAppendWithoutRepeatsAndFailuresKeepTheRowsForARetry) {
  answerOnce(users(1, 20));
  answerOnce({{"error_response", {{"code", 50001}, {"msg", "粉丝服务繁忙"}}}});
  json next = users(20, 7);  // repeats user 20
  answerOnce(next);
  open(0);
  EXPECT_TRUE(screen->list()->offersMore());
  loadMore(*screen->tableView);
  EXPECT_EQ(toasts(), std::vector<std::string>{"粉丝服务繁忙"});
  EXPECT_EQ(shownRows(), 20);
  EXPECT_TRUE(screen->list()->offersMore());
  loadMore(*screen->tableView);  // the same page again
  EXPECT_EQ(shownRows(), 26);
  EXPECT_EQ(nicks().back(), "会员26");
  // A page of 7 ends the list, while the page of 20 did not.
  EXPECT_FALSE(screen->list()->offersMore());
  std::vector<std::string> pages;
  for (const auto& r : sentTo(S::kFansSearch.path)) pages.push_back(sent(r).at("page_no"));
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "2"}));
}

// The first reply lacks users and counts as a failure: a toast, no placeholder, and more is still
// offered. The retry gets a truly empty list, and only then does the placeholder appear. It asks
// for page 1 again, since no page has arrived yet.
TEST_F(CardHolders, AFailedFirstPageIsNoEmptyListAndCanBeAskedAgain) {
  answerOnce({{"response", {{"total", 0}}}});
  answerOnce(users(1, 0));
  open(0);
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  EXPECT_EQ(ui::findByText(screen->view(), "没有任何会员"), nullptr);
  EXPECT_TRUE(screen->list()->offersMore());
  loadMore(*screen->tableView);
  EXPECT_NE(ui::findByText(screen->view(), "没有任何会员"), nullptr);
  EXPECT_FALSE(screen->list()->offersMore());
  EXPECT_EQ(sent(sentTo(S::kFansSearch.path).back()).at("page_no"), "1");
}

// A null part is dropped together with the space, so a lone city or province has no stray blank,
// and two nulls give an empty text.
TEST_F(CardHolders, TheRegionLineShowsWhatIsKnown) {
  struct Case {
    json changes;
    std::string region;
  };
  for (const auto& c : std::vector<Case>{{json::object(), "浙江 杭州"},
                                         {{{"province", nullptr}}, "杭州"},
                                         {{{"city", nullptr}}, "浙江"},
                                         {{{"city", nullptr}, {"province", nullptr}}, ""}}) {
    EXPECT_EQ(MZCustomerMemberController::regionText(user(1, c.changes)), c.region) << c.changes;
  }
}

// The queue serves the opening page and then three searches: two results, none, and an error.
TEST_F(CardHolders, TheSearchAsksFiftyByNicknameAndSaysWhatWentWrong) {
  answerOnce(users(1, 3));
  answerOnce(users(50, 2));
  answerOnce(users(1, 0));
  answerOnce({{"error_response", {{"code", 50001}, {"msg", "粉丝服务繁忙"}}}});
  open(0);
  screen->searchStringForResult("会员5");
  settle();
  const auto asked = sent(sentTo(S::kFansSearch.path).back());
  EXPECT_EQ(asked.at("nickname"), "会员5");
  EXPECT_EQ(asked.at("page_size"), "50");
  EXPECT_EQ(asked.at("page_no"), "1");
  auto results = screen->searchDisplay->searchResultsTableView();
  // Two, from users(50, 2); the three rows of the opening page are not counted among the results.
  EXPECT_EQ(screen->contactsArrayDataSource->getSearchListItemsCount(), 2);
  screen->searchStringForResult("无人");
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"没有找到任何会员"});
  screen->searchStringForResult("出错");
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"粉丝服务繁忙"});
  EXPECT_EQ(screen->contactsArrayDataSource->getSearchListItemsCount(), 2);  // the results stay
  (void)results;
}

// A search hides the navigation bar: the field moves down out of the status bar's strip whole, its
// results lie below it, and 取消 brings the bar back with the field below it.
TEST_F(CardHolders, TheSearchFieldLiesBelowTheStatusBarWhileTheBarIsHidden) {
  answerOnce(users(1, 3));
  answerOnce(users(50, 12));
  open(0);
  // The navigation bar starts where the status bar's strip ends. The value is taken before the
  // search hides the bar and is then the top expected of the field.
  const double statusBar = ui::windowTop(*nav->navigationBar());
  // At 0 there would be no strip, and the check on the field's position would prove nothing.
  ASSERT_GT(statusBar, 0);
  auto field = screen->searchBar->textField();
  ASSERT_TRUE(ui::type(*field, "会员"));
  settle();
  ASSERT_TRUE(ui::pressReturn(*field));
  settle();
  ASSERT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(ui::windowTop(*screen->searchBar), statusBar);
  auto results = screen->searchDisplay->searchResultsTableView();
  EXPECT_EQ(ui::windowTop(*results), ui::windowBottom(*screen->searchBar));
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  // Each warning the capture gives becomes a failure of its own, with the screen's text added to
  // help find it.
  for (const auto& warning : shown.warnings) ADD_FAILURE() << warning << "\n" << shown.text();
  EXPECT_NE(shown.text().find("会员50"), std::string::npos) << shown.text();
  EXPECT_NE(shown.text().find("取消"), std::string::npos) << shown.text();

  ASSERT_TRUE(ui::tapButton("取消"));
  settle();
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_EQ(ui::windowTop(*screen->searchBar), ui::windowBottom(*nav->navigationBar()));
  EXPECT_EQ(ui::windowTop(*screen->tableView), ui::windowBottom(*screen->searchBar));
}

// Row 1 of users 41 and 42 is user 42. The reply carries the id as text, and the profile must
// receive it as a number.
TEST_F(CardHolders, ARowOpensTheProfileOfAFan) {
  answerOnce(users(41, 2));
  stubProfileLoads(0, 1);
  open(0);
  ASSERT_TRUE(ui::selectRow(*screen->tableView, platform::IndexPath::forRow(1, 0)));
  settle();
  auto profile = std::dynamic_pointer_cast<MZContactInfoController>(top());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->fans_id, 42);
  EXPECT_EQ(profile->fans_type, 1);
  EXPECT_EQ(profile->fans_name, "会员42");
  EXPECT_EQ(profile->fans_avatar, "http://a/42");
}

}  // namespace
}  // namespace cardstest
