/*
 * Checks the shop list, a table with one section per company, both as opened from the More tab and
 * in the mode used right after signing in. Teams replies are scripted, and the tests read the
 * table, its headers, the toasts and the two places that keep the list, MZAccountShops and
 * MZTeamListCache. ShopListTest starts with shop 12 in the session, while tests that need a
 * session without a shop use SigninScreenTest directly. Cached data has to be saved before the
 * screen is made, because the screen shows it first and then replaces it with the gateway's list.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/MZTeamListCache.h"
#include "account/MZTeamResponse.h"
#include "account/MZTeamService.h"
#include "account/screens/MZEmptyTeamView.h"
#include "account/screens/MZTeamCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "account/MZAccountShops.h"
#include "tests/account/screens/SigninTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

using namespace signintest;
using platform::IndexPath;

// Shop names as the table shows them, section by section.
std::vector<std::vector<std::string>> rowsOf(platform::TableView& table) {
  // The layout pass comes first, so that the cells read below match the table's current data.
  table.layoutIfNeeded();
  std::vector<std::vector<std::string>> out;
  for (long s = 0; s < table.numberOfSections(); ++s) {
    out.emplace_back();
    for (long r = 0; r < table.numberOfRows(s); ++r) {
      auto cell = table.cellForRow({s, r});
      // A row without a cell still gets an entry, so the row count stays right and a comparison
      // fails at that row instead of shifting the ones after it.
      out.back().push_back(cell ? cell->textLabel()->text() : "(not visible)");
    }
  }
  return out;
}

// Parses a scripted reply into the models that the cache takes. A reply that does not parse fails
// the test but still returns an empty list, so the caller can run on.
std::vector<std::shared_ptr<MZCompanyModel>> companiesOf(const json& reply) {
  auto parsed = platform::fromJson<MZTeamResponse>(reply["response"]);
  EXPECT_TRUE(parsed) << parsed.error();
  return parsed ? parsed->list : std::vector<std::shared_ptr<MZCompanyModel>>{};
}

// Builds one company with numbered shops: a count of 30 gives ids 100 to 129 and names 店0 to 店29.
json manyShops(int count) {
  std::vector<json> shops;
  for (int i = 0; i < count; ++i) shops.push_back(shop(100 + i, "店" + std::to_string(i)));
  return teamsReply({company(1, "公司1", shops)});
}

// Shop 12 is among the shops of twoCompanies(), so the list opens outside signin mode and has a
// row to mark.
class ShopListTest : public SigninScreenTest {
 protected:
  void SetUp() override {
    SigninScreenTest::SetUp();
    signInWithShop(12);
  }
  // Saves a reply as the cached list and waits until that is done. The callback writes to the
  // local variable saved by reference, so settle() has to run it before this method returns.
  void cache(const json& reply) {
    const auto companies = companiesOf(reply);
    bool saved = false;
    MZTeamListCache::sharedInstance().cacheTeamlistWithTeamArray(
        companies, MZTeamService::teamListFromResponse(companies), {[&](const platform::Result<void>& done) {
                                                                      EXPECT_TRUE(done);
                                                                      saved = true;
                                                                    },
                                                                    "save"});
    mztest::settle();
    ASSERT_TRUE(saved);
  }
  bool hasEmptyView() const { return list->view()->viewWithTag(887766) != nullptr; }
  // Counts the cards among the direct subviews. hasEmptyView() stops at the first match and would
  // not notice a second card laid over it.
  int emptyViews() const {
    int n = 0;
    for (const auto& v : list->view()->subviews()) n += v->tag() == 887766;
    return n;
  }
  // Looks at the button's parent, because the button object can exist without being on screen.
  bool joinButtonShown() const { return list->footBtn->superview() == list->view(); }

  std::shared_ptr<MZTeamTableViewController> list;
};

TEST_F(ShopListTest, TheMoreTabShowsTheCachedListAtOnceThenTheGatewaysList) {
  // The shop given a 1 ends up last, although its id 91 lies between the others and it came second
  // in the reply. The other two are shown in ascending order, 90 before 92.
  cache(teamsReply({company(9, "公司9", {shop(92, "店铺92"), shop(91, "锁住的店", 1), shop(90, "店铺90")})}));
  // hold() keeps the reply back, which leaves time to look at the cached list before the gateway's
  // list replaces it.
  http->on("GET", kTeamsPath).json(twoCompanies()).hold();
  list = openFromMoreTab();
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->isNewLogin);
  EXPECT_EQ(rowsOf(*list->tableview()), (std::vector<std::vector<std::string>>{{"店铺90", "店铺92", "锁住的店"}}));
  EXPECT_EQ(list->companyArr.at(0)->company_name, "公司9");
  EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_FALSE(hudVisible());  // something is on screen already

  http->releaseHeld();
  settle();
  EXPECT_EQ(rowsOf(*list->tableview()), (std::vector<std::vector<std::string>>{{"店铺11", "店铺12"}, {"店铺21"}}));
  auto header = std::dynamic_pointer_cast<platform::Label>(list->viewForHeader(*list->tableview(), 1));
  EXPECT_EQ(header->text(), "   公司2");
  // The shop in force carries the check mark.
  EXPECT_EQ(list->tableview()->cellForRow({0, 1})->accessoryType(), platform::CellAccessory::Checkmark);
  // Row {0, 0} is 店铺11, not the shop signed in with, so it carries no mark.
  auto cell = list->tableview()->cellForRow({0, 0});
  EXPECT_EQ(cell->accessoryType(), platform::CellAccessory::None);
  cell->layoutIfNeeded();
  // The picture ends at 10 + 44 = 54, and the text starts 12 points further on, at 66.
  EXPECT_EQ(cell->imageView()->frame(), platform::Rect(10, 5.75, 44, 44));
  EXPECT_EQ(cell->textLabel()->frame().origin.x, 66);
  EXPECT_EQ(cell->textLabel()->frame().size.width, 170);
  EXPECT_EQ(cell->frame().size.height, 56);
  // The refresh reaches memory as well as the table: two sections, where the cached list had one
  // company.
  ASSERT_TRUE(MZAccountShops::sharedInstance().sections());
  EXPECT_EQ(MZAccountShops::sharedInstance().sections()->size(), 2u);
  EXPECT_EQ(MZTeamListCache::readCachedTeamList().total, 3u);
  EXPECT_TRUE(list->navigationItem().rightBarButtonItem());
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

// Built on SigninScreenTest, because ShopListTest would put shop 12 in the session and signin mode
// needs a session without a shop.
TEST_F(SigninScreenTest, InSigninModeTheListStartsFromMemoryAndMarksNoShop) {
  signIn("tok", std::nullopt);
  // Memory is emptied by hand, so the list has nothing to start with and has to show the progress
  // display until the reply comes.
  MZAccountShops::sharedInstance().keep({});
  http->on("GET", kTeamsPath).json(twoCompanies());
  auto made = platform::ScreenRegistry::shared().instantiate("Message", "teamlist");
  auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(*made);
  guide->presentViewController(platform::NavigationController::make(list), false);
  EXPECT_TRUE(list->isNewLogin);
  EXPECT_TRUE(list->companyArr.empty());
  EXPECT_TRUE(hudVisible());  // nothing to show yet
  EXPECT_FALSE(list->navigationItem().rightBarButtonItem());
  settle();
  EXPECT_FALSE(hudVisible());
  EXPECT_EQ(rowsOf(*list->tableview()).size(), 2u);
  // Shop 11 is in the list and now in the session too, yet no row may be marked: the mode chosen
  // when the list opened still holds after the reload.
  mztest::storeSession({{"prf_ti", 11}});
  list->tableview()->reloadData();
  for (auto& cell : list->tableview()->visibleCells()) EXPECT_EQ(cell->accessoryType(), platform::CellAccessory::None);
}

// A stored -1 still counts as a shop, though an unusable one, and keeps the list out of signin
// mode. No value at all, or -2, puts the list into it.
TEST_F(SigninScreenTest, SigninModeIsDecidedByTheShopTheSessionHolds) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> teamId;
    bool signinMode;
  };
  for (const auto& c : std::vector<Case>{{"no shop", std::nullopt, true},
                                         {"below -1", -2, true},
                                         {"unusable shop", -1, false},
                                         {"a shop", 11, false}}) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("GET", kTeamsPath).json(twoCompanies());
    // A missing shop is written as JSON null and not left out, so every case sets the key.
    mztest::storeSession({{"prf_ti", c.teamId ? nlohmann::json(*c.teamId) : nlohmann::json()}});
    auto list = std::make_shared<MZTeamTableViewController>();
    // Asking for the view loads the screen, which is enough to settle the mode; the list need not
    // be presented.
    list->view();
    mztest::settle();
    EXPECT_EQ(list->isNewLogin, c.signinMode);
  }
}

// Tries both sides of the limit: 29 shops hide the bar and 30 show it.
TEST_F(ShopListTest, TheSearchBarShowsFromThirtyShops) {
  for (int count : {29, 30}) {
    SCOPED_TRACE(count);
    mztest::ScriptedHttp scripted;
    scripted->on("GET", kTeamsPath).json(manyShops(count));
    list = std::make_shared<MZTeamTableViewController>();
    list->view();
    mztest::settle();
    auto bar = list->searchBar.lock();
    EXPECT_EQ(bar->isHidden(), count < 30);
    // The hidden bar remains the table's header with a height of 20, so some space stays free
    // above the first section.
    EXPECT_EQ(bar->frame().size.height, count < 30 ? 20 : 44);
    EXPECT_EQ(list->tableview()->tableHeaderView(), bar);
  }
}

TEST_F(ShopListTest, AnAccountWithoutCompaniesGetsTheEmptyCardOnce) {
  http->on("GET", kTeamsPath).json(teamsReply({}));
  list = openFromMoreTab();
  EXPECT_EQ(emptyViews(), 1);
  EXPECT_TRUE(joinButtonShown());
  EXPECT_FALSE(list->navigationItem().rightBarButtonItem());
  // Runs the refresh again with the same empty reply. The count after it shows that a second card
  // is not added to the first.
  list->needRefreshFromCreateShopVC();
  settle();
  EXPECT_EQ(emptyViews(), 1);

  // The card sits centred a little above the middle; its button is the green one.
  auto cardView = list->view()->viewWithTag(887766);
  const auto bounds = list->view()->bounds();
  const auto frame = cardView->frame();
  EXPECT_EQ(frame.origin.x, (bounds.size.width - frame.size.width) / 2);
  // The top edge lies three quarters of the card's height above the middle, so the card's centre
  // lies a quarter above it. In a view 480 high, a card 200 high starts at 240 - 150 = 90 and has
  // its centre at 190.
  EXPECT_EQ(frame.origin.y, bounds.size.height / 2 - frame.size.height * 3 / 4);
  auto create = std::dynamic_pointer_cast<MZEmptyTeamView>(cardView)->createBtn.lock();
  EXPECT_EQ(create->layer().cornerRadius(), 4);
  EXPECT_EQ(create->layer().borderWidth(), 0.5);
  EXPECT_EQ(create->layer().borderColor(), platform::Color::rgb255(61, 169, 0));
  EXPECT_EQ(list->footBtn->titleForState(platform::kStateNormal), "加入别人的店铺");
  EXPECT_EQ(list->footBtn->frame().size.height, 44);

  // The card's button opens the shop creation screen.
  auto card = list->view()->viewWithTag(887766);
  ASSERT_TRUE(mztest::ui::tapButton("创建店铺", card));
  settle();
  EXPECT_EQ(mztest::ui::topViewController()->title(), "创建店铺");
}

// The empty card depends on companies, not on shops. One company without shops gives a section
// with a header and no rows, and the right bar button is there.
TEST_F(ShopListTest, ACompanyWithoutShopsIsStillAList) {
  http->on("GET", kTeamsPath).json(teamsReply({company(5, "空公司", {})}));
  list = openFromMoreTab();
  EXPECT_FALSE(hasEmptyView());
  EXPECT_TRUE(list->navigationItem().rightBarButtonItem());
  EXPECT_EQ(list->tableview()->numberOfSections(), 1);
  EXPECT_EQ(list->tableview()->numberOfRows(0), 0);
  auto header = std::dynamic_pointer_cast<platform::Label>(list->viewForHeader(*list->tableview(), 0));
  EXPECT_EQ(header->text(), "   空公司");
}

// A thumbnail address is the logo's address plus a size suffix. An address that already has the
// suffix, or that starts with the static host's prefix, is left as it is.
TEST_F(ShopListTest, LogosAreAskedAsThumbnailsOnceOffTheStaticHost) {
  const std::string staticHost = MZKeyChainController::staticFileHostPrefix();
  struct Case {
    std::string logo;
    std::string loaded;
  };
  const std::vector<Case> cases = {
      {"http://img/a.png", "http://img/a.png!160x160.jpg"},
      {"http://img/a.png!160x160.jpg", "http://img/a.png!160x160.jpg"},
      {staticHost + "logo.png", staticHost + "logo.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logo);
    EXPECT_EQ(MZTeamTableViewController::thumbnailLogo(c.logo), c.loaded);
  }
  http->on("GET", kTeamsPath).json(teamsReply({company(1, "公司1", {shop(11, "店铺11", 0, "http://img/s.png")})}));
  list = openFromMoreTab();
  // The reload configures the cell again. The thumbnail address is written back to the model's
  // logo, so this second pass starts from an address that has the suffix already and must not add
  // another.
  list->tableview()->reloadData();
  list->tableview()->layoutIfNeeded();
  EXPECT_EQ(images->requests().back(), "http://img/s.png!160x160.jpg");
  EXPECT_EQ(list->companyArr[0]->team[0]->logo, "http://img/s.png!160x160.jpg");  // configured again: one suffix
}

TEST_F(ShopListTest, AFailedRefreshKeepsWhatIsShownAndTheCache) {
  // Saved once, before the loop. Each case makes a new screen that starts from this cache, so a
  // case that spoiled it would make the following ones fail too.
  cache(twoCompanies());
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> answer;
    const char* toast;
  };
  // The gateway's msg is passed on to the user. A reply with a total but no list counts as broken
  // and gets the same general text as a lost connection.
  const std::vector<Case> cases = {
      {"server",
       [](auto& s) {
         s.json({{"error_response", {{"code", 50000}, {"msg", "系统繁忙"}}}});
       },
       "系统繁忙"},
      {"broken list",
       [](auto& s) {
         s.json({{"response", {{"total", 1}}}});
       },
       "获取数据失败"},
      {"no connection", [](auto& s) { s.fail(platform::Error::kTimedOut, "slow"); }, "获取数据失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    c.answer(scripted->on("GET", kTeamsPath));
    list = std::make_shared<MZTeamTableViewController>();
    list->view();
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
    EXPECT_EQ(rowsOf(*list->tableview()), (std::vector<std::vector<std::string>>{{"店铺11", "店铺12"}, {"店铺21"}}));
    EXPECT_FALSE(list->tableview()->tableFooterView());
    EXPECT_EQ(MZTeamListCache::readCachedTeamList().total, 3u);
  }
}

// Typing alone sends nothing. The search button sends the keyword, and the results go to a table
// of their own, beside the main list.
TEST_F(ShopListTest, ASearchAsksTheGatewayOnlyWhenTheButtonIsPressed) {
  http->on("GET", kTeamsPath).json(manyShops(30));
  list = openFromMoreTab();
  auto bar = list->searchBar.lock();
  ASSERT_TRUE(mztest::ui::type(*bar->textField(), "店铺"));
  mztest::settle();
  // The one request is the loading of the list itself.
  EXPECT_EQ(http->requests().size(), 1u);

  {
    // The search is answered by a scripted gateway of its own, so request 0 here is the search and
    // not the loading of the list.
    mztest::ScriptedHttp scripted;
    scripted->on("GET", kTeamsPath).json(twoCompanies());
    ASSERT_TRUE(bar->tapSearch());
    mztest::settle();
    EXPECT_EQ(scripted->requests().at(0).parameters().at("keyword"), "店铺");
  }
  auto results = list->searchDisplayController()->searchResultsTableView();
  EXPECT_EQ(results->style(), platform::TableViewStyle::Grouped);
  EXPECT_EQ(rowsOf(*results), (std::vector<std::vector<std::string>>{{"店铺11", "店铺12"}, {"店铺21"}}));
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(list->viewForHeader(*results, 1))->text(), "   公司2");
  EXPECT_EQ(MZAccountShops::sharedInstance().sections()->at(0).size(), 30u);  // the main list stays

  {
    // An empty search result is reported by a toast and leaves no search items behind.
    mztest::ScriptedHttp scripted;
    scripted->on("GET", kTeamsPath).json(teamsReply({}));
    ASSERT_TRUE(bar->tapSearch());
    mztest::settle();
  }
  EXPECT_EQ(toasts(), (std::vector<std::string>{"没有任何结果"}));
  EXPECT_EQ(list->itemsArrayDataSource->getSearchListItemsCount(), 0);

  list->itemsArrayDataSource->setSearchSectionListItems({{}});
  ASSERT_TRUE(mztest::ui::eraseText(*bar->textField()));
  EXPECT_EQ(list->itemsArrayDataSource->getSearchListItemsCount(), 0);
}

// Typing on after a search: the first keyword's late reply must not replace the newer results.
TEST_F(ShopListTest, AnEarlierSearchAnsweringLateIsDropped) {
  http->on("GET", kTeamsPath).json(manyShops(30));
  list = openFromMoreTab();
  auto bar = list->searchBar.lock();
  mztest::ScriptedHttp scripted;
  // The first search takes this stub, which answers once and is held back. The second search falls
  // to the next stub and is answered at once, so the replies arrive in reverse order.
  scripted->on("GET", kTeamsPath).json(manyShops(2)).hold().once();
  scripted->on("GET", kTeamsPath).json(twoCompanies());
  ASSERT_TRUE(mztest::ui::type(*bar->textField(), "店"));
  ASSERT_TRUE(bar->tapSearch());
  // The text is added to what the field holds, so the second keyword is 店铺.
  ASSERT_TRUE(mztest::ui::type(*bar->textField(), "铺"));
  ASSERT_TRUE(bar->tapSearch());
  mztest::settle();
  // Had the late reply been used, the results would be one section with 店0 and 店1. The two
  // sections checked below show that it was dropped.
  scripted->releaseHeld();
  mztest::settle();
  ASSERT_EQ(scripted->requests().size(), 2u);
  EXPECT_EQ(scripted->requests().at(1).parameters().at("keyword"), "店铺");
  auto results = list->searchDisplayController()->searchResultsTableView();
  EXPECT_EQ(rowsOf(*results), (std::vector<std::vector<std::string>>{{"店铺11", "店铺12"}, {"店铺21"}}));
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(list->viewForHeader(*results, 1))->text(), "   公司2");
  // Even a dropped reply has to end its share of the network activity, or the indicator would stay
  // on.
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

// Leaving the list in signin mode means giving up the login, so the user is asked first. The test
// answers 取消 and then 确定 on the same screen.
TEST_F(SigninScreenTest, LeavingTheListAfterSigninSignsOutEvenWhenTheRequestFails) {
  signIn("tok", std::nullopt);
  http->on("GET", kTeamsPath).json(twoCompanies());
  auto made = platform::ScreenRegistry::shared().instantiate("Message", "teamlist");
  auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(*made);
  list->isNewLogin = true;
  guide->presentViewController(platform::NavigationController::make(list), false);
  settle();
  auto cancel = list->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(cancel);

  ASSERT_TRUE(mztest::ui::tap(*cancel));
  EXPECT_EQ(mztest::ui::visibleAlert()->message, "确定要返回登录吗?");
  ASSERT_TRUE(mztest::ui::pressAlertButton("取消"));
  settle();
  // After 取消 the session and the list have to be untouched, since the second tap goes on from
  // them.
  EXPECT_EQ(session()->token(), "tok");
  EXPECT_EQ(mztest::ui::topViewController(), list);

  // The request sent while leaving fails here. The shops in memory, the token and the list have to
  // be gone all the same, so signing out does not depend on the gateway's answer.
  http->on("POST", kPushDeletePath).fail(platform::Error::kCannotConnect, "offline");
  ASSERT_TRUE(mztest::ui::tap(*cancel));
  ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
  settle();
  EXPECT_FALSE(MZAccountShops::sharedInstance().sections());
  EXPECT_EQ(session()->token(), "");
  EXPECT_EQ(mztest::ui::topViewController(), guide);
  EXPECT_FALSE(hudVisible());
}

// Outside signin mode the left button closes the list without a question: the token stays and the
// main interface is on top again.
TEST_F(ShopListTest, TheMoreTabListClosesWithoutSigningOutAndTheJoinButtonNamesTheAccount) {
  http->on("GET", kTeamsPath).json(teamsReply({}));
  list = openFromMoreTab();
  ASSERT_TRUE(mztest::ui::tap(*list->footBtn));
  // The message ends with the number of the signed-in account, which a shop's administrator needs
  // in order to add the user.
  EXPECT_EQ(mztest::ui::visibleAlert()->message, "请联系相应店铺管理员添加你的帐号:13800000000");
  ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
  ASSERT_TRUE(mztest::ui::tap(*list->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_FALSE(mztest::ui::visibleAlert());
  EXPECT_TRUE(std::dynamic_pointer_cast<MainInterface>(mztest::ui::topViewController()));
  EXPECT_EQ(session()->token(), "tok");
}

}  // namespace
