// Every list screen that reads its list from the gateway, against the replies a hostile or broken
// gateway gives: a reply the screen cannot read says so ("服务器请求错误") and is never shown as an
// empty list, on a first read and over the rows shown, which stay; only a list that is really
// empty shows the empty text. One case per screen and reply, each in a fresh application.
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "app/MZAppStartup.h"
#include "account/MZTeamService.h"
#include "chat/MZQuickReplyService.h"
#include "customers/MZCustomerTagsService.h"
#include "finance/MZFinanceReplies.h"
#include "goods/MZProductService.h"
#include "goods/lists/MZTagService.h"
#include "orders/MZOrderService.h"
#include "shell/more/MZMoreService.h"
#include "shop/MZTeamCategoryService.h"
#include "brochures/MZBrochuresViewConrtoller.h"
#include "account/screens/MZAdminListViewController.h"
#include "cards/MZCardRecordController.h"
#include "cards/MZCustomerMemberController.h"
#include "cards/MZDoorShopListController.h"
#include "cards/MZMemberCardsController.h"
#include "customers/screens/MZContactPointListController.h"
#include "customers/screens/MZContactVoucherScreens.h"
#include "customers/screens/MZCustomerTagController.h"
#include "customers/screens/MZDistributorScreens.h"
#include "customers/screens/MZIntegralController.h"
#include "goods/MZProductFreightViewController.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "goods/lists/screens/MZProductListViewController.h"
#include "orders/screens/MZFansOrderViewController.h"
#include "orders/screens/MZOrderViewController.h"
#include "outlets/MZDoorShopSetController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZRankControllers.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/cards/CardsTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZListBinding.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using nlohmann::json;
namespace ui = mztest::ui;
using Screen = std::shared_ptr<platform::ViewController>;

std::string gw(const std::string& method) { return "/gw/oauthentry/" + method; }

// A list screen: where it reads its list, one row that maps, how a person opens it and asks it
// again, and the empty text it shows for an empty list (none: the kit's placeholder).
struct ListScreen {
  const char* name;
  const char* httpMethod;
  std::vector<std::string> paths;  // the gateway methods the first list is read from
  const char* key;
  json row;
  std::pair<const char*, const char*> storyboard;
  // Asks the list again as a person would; none where nothing asks a shown list again.
  std::function<void(const Screen&)> reload;
  const char* emptyText = nullptr;
  // What else the screen asks when it opens: method, gateway method, reply.
  std::vector<std::tuple<const char*, const char*, json>> around = {};
  // What the screen says for a list it could not have.
  const char* failure = "服务器请求错误";
  // What else the reply holds beside the list (a page's total), kept in every reply but a null
  // `response`.
  json beside = json::object();
  // Whom the screen is about (a customer), set before it is shown.
  std::function<void(const Screen&)> prepare = nullptr;
  // Whether a really empty list shows an empty text; a list with none ends quietly.
  bool showsEmpty = true;
  // The table rows one item of the list shows (a trade: its head, each goods line, its foot).
  long rowsPerItem = 1;
  // Where a screen holds several lists: how a person turns to this one once the screen is open,
  // and the view that holds this list's table and placeholder (none: the screen's).
  std::function<void(const Screen&)> turnTo = nullptr;
  std::function<std::shared_ptr<platform::View>(const Screen&)> listView = nullptr;
  // How a screen that no storyboard names is made (none: from its storyboard).
  std::function<Screen()> make = nullptr;
  // The rows the screen shows beside the list's (a choice it always offers).
  long rowsBeside = 0;
};

// A reply's row from a fixture of another subsystem's tests.
json fixtureRow(const char* file, const char* key) {
  std::ifstream in(std::filesystem::path(MZ_TEST_DATA_DIR) / ".." / file);
  return json::parse(in)["response"][key][0];
}

// A pull on the screen's list.
void pull(const Screen& screen) {
  auto table = ui::findFirst<platform::TableView>(screen->view());
  ASSERT_TRUE(table && table->refreshControl());
  table->refreshControl()->userTriggered();
}

// One of the goods lists (0 on sale, 1 sold out, 2 in the warehouse): its view, and a pull on it.
std::shared_ptr<platform::View> goodsView(const Screen& screen, long index) {
  auto goods = std::dynamic_pointer_cast<MZProductListViewController>(screen);
  return goods ? goods->productTableArray().at(static_cast<std::size_t>(index))->view() : nullptr;
}
ListScreen goodsList(const char* name, const char* method, long index) {
  const json emptyPage = {{"response", {{"total_results", 0}, {"items", json::array()}}}};
  std::vector<std::tuple<const char*, const char*, json>> around = {
      {"POST", "mzv.itemcategories.tags/1.0.0/getpage", {{"response", {{"total_results", 0}, {"tags", json::array()}}}}}};
  if (index != 0) around.emplace_back("POST", "mzv.items.onsale/1.0.0/get", emptyPage);
  ListScreen list{name, "POST", {method}, "items", fixtureRow("goods/lists/fixtures/goods-page.json", "items"),
                  {MZProductListViewController::kStoryboard, MZProductListViewController::kIdentifier},
                  [index](const Screen& s) {
                    auto table = ui::findFirst<platform::TableView>(goodsView(s, index));
                    ASSERT_TRUE(table && table->refreshControl());
                    table->refreshControl()->userTriggered();
                  },
                  nullptr, around, "服务器请求错误", {{"total_results", 1}}};
  if (index != 0) {
    list.turnTo = [index](const Screen& s) { std::dynamic_pointer_cast<MZProductListViewController>(s)->changeList(index); };
    list.listView = [index](const Screen& s) { return goodsView(s, index); };
  }
  return list;
}

// The freight choice of an item: the uniform fee always, the shop's templates below it.
ListScreen freightTemplates() {
  ListScreen list{"freight templates", "GET", {"trade.delivery.templates/1.0.0/get"}, "list",
                  fixtureRow("goods/fixtures/freight-templates.json", "list"), {"", ""}, pull,
                  MZProductFreightViewController::kNoTemplatesHint, {}, MZProductFreightViewController::kFailedText};
  list.make = [] { return std::make_shared<MZProductFreightViewController>(); };
  list.rowsBeside = 1;
  return list;
}

// The group cards read their figures leniently (a count that is no number shows as none), so the
// row holds its figures as texts and the "NaN" reply is not tried. They are read outside the list
// binding, again on each appearance.
ListScreen goodsGroups() {
  ListScreen list{"goods groups", "GET", {"mzv.itemcategories.tags/1.0.0/get"}, "tags",
                  {{"id", "1"}, {"name", "鞋"}, {"type", "0"}, {"item_num", "3"}, {"tag_url", "https://shop.example/t/1"}},
                  {MZGroupManagementViewController::kStoryboard, MZGroupManagementViewController::kIdentifier},
                  [](const Screen& s) { s->viewWillAppear(false); }, nullptr, {}, "服务器请求错误", {}, nullptr, false};
  return list;
}

// One state of a trade category (both by name), as the order list opens on it.
ListScreen orderStateList(const char* name, const char* category, const char* state) {
  const auto stateOf = [](const char* code, const char* title) { return json{{"code", code}, {"name", title}}; };
  const json categories = {
      {"response",
       {{"categories",
         {{{"code", "all"},
           {"name", "所有订单类型"},
           {"status", {stateOf("s0", "全部"), stateOf("s1", "待付款"), stateOf("s2", "待发货"), stateOf("s5", "已关闭")}}},
          {{"code", "right"}, {"name", "维权订单"}, {"status", {stateOf("r0", "处理中"), stateOf("r1", "已处理")}}}}}}}};
  return {name, "POST", {"mzv.trades.sold/1.0.0/get"}, "trades", fixtureRow("orders/fixtures/trades-page.json", "trades"),
          {MZOrderViewController::kStoryboard, MZOrderViewController::kIdentifier}, pull, nullptr,
          {{"POST", "mzv.tradecategories/1.0.0/get", categories}}, "服务器请求错误", {{"has_next", false}},
          [category = std::string(category), state = std::string(state)](const Screen& s) {
            auto orders = std::dynamic_pointer_cast<MZOrderViewController>(s);
            orders->defaultCategory = category;
            orders->defaultState = state;
          },
          true, 5};
}

const std::vector<ListScreen>& screens() {
  static const std::vector<ListScreen> all = {
      {"brochures", "POST", {"mzv.ump.brochures/1.0.0/get"}, "brochures",
       {{"id", 1}, {"title", "册1"}, {"sub_title", "冬季"}, {"third_title", "立即抢购"}, {"goods_ids", {"11"}},
        {"create_time", "2026-12-01 10:00:00"}, {"show_type", 0}, {"show_title", "单列模式"}, {"url", "http://m.example/b/1"},
        {"background", 3}},
       {"MZBrochureList", "brochureVC"}, pull, "还没有宣传册"},
      {"customer tags", "GET", {"mzv.crm.tags/1.0.0/get"}, "tags",
       {{"id", 1}, {"name", "老客户"}, {"user_count", 5}, {"amount_limit", "0.00"}, {"trade_limit", 0}, {"points_limit", 0}},
       {"CustomerTag", "tag"}, pull},
      {"point rules", "GET", {"mzv.crm.pointrules/1.0.0/get"}, "rules",
       {{"id", 1}, {"name", "关注送积分"}, {"give_points", 10}, {"is_send_notice", 1}, {"trade_limit", 0}, {"fans_follow", 1},
        {"amount_limit", "0.00"}},
       {"CustomerIntegral", "integral"}, pull},
      {"member cards", "POST", {"mzv.membercards/1.0.0/get"}, "membercards", cardstest::card(1), {"MemberCard", "membercards"},
       [](const Screen& s) { std::dynamic_pointer_cast<MZMemberCardsController>(s)->initDataFromServer(); }},
      {"user levels", "GET", {"mzv.membercard.freecards/1.0.0/get"}, "membercards",
       {{"membercard_id", 1}, {"name", "等级1"}, {"level_num", 10}}, {"Contacts", "UserLevel"}, pull},
      {"full-cut activities", "POST", {"mzv.ump.rewards.unstarted/1.0.0/get"},
       "rewards",
       {{"activity_id", 1}, {"title", "活动1"}, {"start_at", "2026-06-01 10:00:00"}, {"end_at", "2026-06-30 10:00:00"},
        {"preference_type", "SINGLE"}, {"range_type", "ALL"},
        {"preference_rules", {{{"reach_amount", 100}, {"is_postage_free", 0}, {"return_amount", 10}, {"give_point", 0},
                               {"coupon_group_id", 0}, {"coupon_title", ""}, {"present_id", 0}, {"present_title", ""}}}}},
       {"FullMarket", "fullCut"}, pull, nullptr, {}, "获取数据失败"},
      // A failed first page of a segment takes the rows away (they may be another segment's), so
      // only first reads are tried here.
      {"vouchers", "POST", {"mzv.ump.promocards.unstarted/1.0.0/get"},
       "promocards",
       {{"group_id", 1}, {"title", "券1"}, {"value", "10.00"}, {"total", "100"}, {"stock", 50}, {"is_at_least", true},
        {"at_least", "100.00"}, {"status", 0}, {"fetch_url", "http://m.example/c/1"}},
       {"Market", "voucher"}, nullptr, nullptr,
       {{"POST", "xsm.account.authority/1.0.0/get",
         {{"response", {{"wish_permission", 0}, {"membercard_permission", 1}, {"tag_permission", 1}, {"point_permission", 1},
                        {"is_promocard_weixin_cansync", 0}, {"is_support_sellingcard", 1}}}}}}},
      {"card records", "POST", {"mzv.membercard.buylogs/1.0.0/get"}, "buy_logs", cardstest::buyLog(1),
       {MZCardRecordController::kStoryboard, MZCardRecordController::kIdentifier}, pull},
      {"card holders", "POST", {"mzv.users.weixin.followers/1.0.0/search"}, "users",
       {{"user_id", "1"}, {"nick", "会员1"}, {"province", "浙江"}, {"city", "杭州"}, {"avatar", "http://a/1"}},
       {MZCustomerMemberController::kStoryboard, MZCustomerMemberController::kIdentifier}, nullptr, nullptr, {},
       "服务器请求错误", {}, [](const Screen& s) { std::dynamic_pointer_cast<MZCustomerMemberController>(s)->setMemberId(5); }},
      {"card outlets", "POST", {"mzv.membercard.stores/1.0.0/get"}, "stores",
       {{"store_id", "1"}, {"name", "店1"}, {"phone2", "0571-1"}},
       {MZDoorShopListController::kStoryboard, MZDoorShopListController::kIdentifier}, pull},
      {"outlets", "GET", {"mzv.offlines/1.0.0/get"}, "list",
       {{"id", "1"}, {"store_id", "s1"}, {"name", "网点1"}, {"phone1", "0571"}, {"phone2", "87001234"}, {"area", "西湖区"},
        {"county_id", "330106"}, {"city", "杭州市"}, {"province", "浙江省"}, {"address", "文三路1号"},
        {"image", json::array()}, {"business_hours", ""}, {"business_hours_advanced", json::array()}, {"is_store", true},
        {"is_self_fetch", false}, {"description", "介绍"}, {"lng", "120.13"}, {"lat", "30.28"}},
       {MZDoorShopSetController::kStoryboard, MZDoorShopSetController::kIdentifier}, pull,
       MZDoorShopSetController::kEmptyTitle, {}, "服务器请求错误", {{"total_results", 1}}},
      {"staff", "POST", {"mzv.shop.admins/1.0.0/get"}, "admins",
       {{"avatar", ""}, {"account", "13800000001"}, {"account_id", 5}, {"level", 0}, {"nick_name", "店员"}, {"qq", ""},
        {"created", "2016-05-01"}, {"creater", "boss"}},
       {MZAdminListViewController::kStoryboard, MZAdminListViewController::kIdentifier}, pull, nullptr,
       {{"POST", "mzv.shop.admin/1.0.0/get",
         {{"response", {{"admin", {{"avatar", ""}, {"account", "13800000000"}, {"account_id", 1}, {"level", 1},
                                   {"nick_name", "me"}, {"qq", ""}, {"created", "2016-05-01"}, {"creater", "boss"}}}}}}}}},
      {"daily traffic", "POST", {"mzv.dashboard.flow/1.0.0/get"}, "daily_flow",
       {{"date_time", "2016-03-01"}, {"total_pv", "10"}, {"total_uv", 3}, {"detail_url", "http://m.example/day"}},
       {MZRankTableController::kStoryboard, MZRankFlowController::kIdentifier}, pull, nullptr, {}, "服务器请求错误", {},
       nullptr, false},
      {"a customer's points", "GET", {"mzv.crm.point.user.details/1.0.0/get"}, "details",
       {{"description", "签到"}, {"amount", 5}, {"operator", "系统"}, {"created_time", "2026-01-02"}},
       {MZContactPointListController::kStoryboard, MZContactPointListController::kIdentifier}, pull, nullptr, {},
       "获取数据失败", {}, [](const Screen& s) { std::dynamic_pointer_cast<MZContactPointListController>(s)->fans_id = 11; }},
      {"a customer's vouchers", "GET", {"mzv.ump.promocards.user/1.0.0/get"}, "details",
       {{"title", "满100减10"}, {"value", 10.5}, {"condition", "满100可用"}, {"is_invalid", false}, {"is_expired", false},
        {"start_at", "2026-01-01"}, {"end_at", "2026-12-31"}, {"is_used", false}},
       {MZContactVoucherController::kStoryboard, MZContactVoucherController::kIdentifier}, pull, nullptr, {},
       "服务器请求错误", {{"total_results", 1}},
       [](const Screen& s) { std::dynamic_pointer_cast<MZContactVoucherController>(s)->user.fans_id = 11; }},
      {"a customer's voucher uses", "GET", {"mzv.ump.promocard.user.uselogs/1.0.0/get"}, "details",
       {{"title", "券"}, {"value", 5}, {"used_at", "2026-03-01 10:00"}, {"used_in_order_no", "E1"}},
       {MZVoucherRecordController::kStoryboard, MZVoucherRecordController::kIdentifier}, pull, nullptr, {},
       "服务器请求错误", {{"total_results", 1}},
       [](const Screen& s) { std::dynamic_pointer_cast<MZVoucherRecordController>(s)->fans_id = 11; }},
      orderStateList("all trades, to pay", "所有订单类型", "待付款"),
      orderStateList("all trades, to send", "所有订单类型", "待发货"),
      orderStateList("all trades, closed", "所有订单类型", "已关闭"),
      orderStateList("disputed trades, in hand", "维权订单", "处理中"),
      goodsList("goods on sale", "mzv.items.onsale/1.0.0/get", 0),
      goodsList("goods sold out", "mzv.items.inventory/1.0.0/get", 1),
      goodsList("goods in the warehouse", "mzv.items.inventory/1.0.0/get", 2),
      freightTemplates(),
      {"a seller's levels", "POST", {"mzv.fenxiao.supplier.seller.level/1.0.0/get"}, "levels",
       {{"level_id", "1"}, {"level_name", "普通"}, {"discount", "9.5折"}, {"is_current", true}},
       {MZDistributorLevelController::kStoryboard, MZDistributorLevelController::kIdentifier}, pull, nullptr, {},
       "服务器请求错误", {}, [](const Screen& s) { std::dynamic_pointer_cast<MZDistributorLevelController>(s)->sellerMzvId = 3505; },
       false},
      goodsGroups(),
      {"a customer's orders", "POST", {"mzv.trades.sold/1.0.0/get"}, "trades",
       fixtureRow("orders/fixtures/trades-page.json", "trades"),
       {MZFansOrderViewController::kStoryboard, MZFansOrderViewController::kIdentifier}, pull, nullptr, {},
       "服务器请求错误", {},
       [](const Screen& s) { std::dynamic_pointer_cast<MZFansOrderViewController>(s)->fans_id = 11; }, true, 5},
  };
  return all;
}

// A reply the list cannot read, built for a screen's list key and row.
struct Unreadable {
  const char* name;
  std::function<void(mztest::ScriptedHttp&, const ListScreen&, const std::string& path)> answer;
  // Whether the reply spoils the row's figures (nothing to spoil in a row without one).
  bool needsFigures = false;
};

// The reply's `response` without the list: what the screen's replies hold beside it.
json besideList(const ListScreen& screen) { return screen.beside.is_object() ? screen.beside : json::object(); }

json withList(const ListScreen& screen, json list) {
  json response = besideList(screen);
  response[screen.key] = std::move(list);
  return {{"response", std::move(response)}};
}

const std::vector<Unreadable>& unreadable() {
  const auto reply = [](std::function<json(const ListScreen&)> make) {
    return [make](mztest::ScriptedHttp& http, const ListScreen& screen, const std::string& path) {
      http->on(screen.httpMethod, path).once().json(make(screen));
    };
  };
  static const std::vector<Unreadable> all = {
      {"text", reply([](const ListScreen& s) { return withList(s, "没有"); })},
      {"null", reply([](const ListScreen& s) { return withList(s, nullptr); })},
      {"missing", reply([](const ListScreen& s) { return json{{"response", besideList(s)}}; })},
      {"object", reply([](const ListScreen& s) { return withList(s, s.row); })},
      {"null response", reply([](const ListScreen&) { return json{{"response", nullptr}}; })},
      {"NaN", reply([](const ListScreen& s) {
         json row = s.row;
         for (auto& [k, v] : row.items()) {
           if (v.is_number()) v = "NaN";
         }
         return withList(s, json::array({row}));
       }),
       true},
      {"HTTP 500", [](mztest::ScriptedHttp& http, const ListScreen& screen, const std::string& path) {
         http->on(screen.httpMethod, path).once().reply(500, "text/html", "<html>busy</html>");
       }},
      {"no connection", [](mztest::ScriptedHttp& http, const ListScreen& screen, const std::string& path) {
         http->on(screen.httpMethod, path).once().fail(-1004, "Could not connect to the server.");
       }},
  };
  return all;
}

// The application as start-up wires it, signed in as an admin, with a navigation stack.
class ListScreenTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    http->on("POST", "/app/active").json(json::object());
    auto booted = MZAppStartup::configure(accounttest::testConfig());
    ASSERT_TRUE(booted) << booted.error();
    signIn();
    mztest::storeLevel(1);
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    showNavigationStack();
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }

  virtual const ListScreen& screen() const = 0;
  void answerAll(const std::function<void(const std::string&)>& answer) {
    for (const auto& path : screen().paths) answer(gw(path));
  }
  void answerList(json list) {
    answerAll([&](const std::string& path) { http->on(screen().httpMethod, path).once().json(withList(screen(), list)); });
  }
  void answer(const Unreadable& bad) {
    answerAll([&](const std::string& path) { bad.answer(http, screen(), path); });
  }
  Screen open() {
    for (const auto& [method, path, reply] : screen().around) http->on(method, gw(path)).json(reply);
    auto made = screen().make
                     ? platform::Result<Screen>(screen().make())
                     : platform::ScreenRegistry::shared().instantiate(screen().storyboard.first, screen().storyboard.second);
    EXPECT_TRUE(made) << screen().name;
    if (!made) return nullptr;
    if (screen().prepare) screen().prepare(*made);
    push(*made);
    settle();
    if (screen().turnTo) {
      screen().turnTo(*made);
      settle();
    }
    return *made;
  }
  // The rows of the screen's list as a person sees them (a list whose rows are sections counts
  // each).
  // Where the list shows: the screen, or the list's own view where the screen holds several.
  std::shared_ptr<platform::View> shownIn(const Screen& s) const { return screen().listView ? screen().listView(s) : s->view(); }
  long rowsShown(const Screen& s) const {
    auto table = ui::findFirst<platform::TableView>(shownIn(s));
    if (!table || table->isHidden()) return 0;
    long rows = 0;
    for (long section = 0; section < table->numberOfSections(); ++section) rows += table->numberOfRows(section);
    return rows - screen().rowsBeside;
  }
  bool emptyShown(const Screen& s) const {
    if (screen().emptyText) {
      for (const auto& text : ui::visibleTexts(shownIn(s))) {
        if (text.find(screen().emptyText) != std::string::npos) return true;
      }
      return false;
    }
    const auto over = shownIn(s);
    auto placeholder = MZViewControllerLoader::sharedInstance().emptyIndicator();
    for (auto v = placeholder; v; v = v->superview()) {
      if (v->isHidden()) return false;
      if (v == over) return true;
    }
    return false;
  }
};

class UnreadableLists : public ListScreenTest, public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
 protected:
  const ListScreen& screen() const override { return screens().at(std::get<0>(GetParam())); }
  const Unreadable& reply() const { return unreadable().at(std::get<1>(GetParam())); }
};

TEST_P(UnreadableLists, SayItFailedAndKeepWhatWasShown) {
  if (reply().needsFigures && !std::any_of(screen().row.begin(), screen().row.end(), [](const json& v) { return v.is_number(); }))
    GTEST_SKIP() << "the row holds no figure";
  answer(reply());
  auto shown = open();
  ASSERT_TRUE(shown);
  EXPECT_EQ(toasts(), std::vector<std::string>{screen().failure}) << "a first read that failed says so";
  EXPECT_FALSE(emptyShown(shown)) << "and is no empty list";
  EXPECT_EQ(rowsShown(shown), 0);
  // A list without a pull says on the screen that it could not be read, and a tap asks again.
  const bool said = !ui::findFirst<platform::TableView>(shownIn(shown))->refreshControl();
  EXPECT_EQ(static_cast<bool>(ui::findByText(shownIn(shown), MZListBindingBase::kFailedNotice)), said);
  if (said) {
    answerList(json::array({screen().row}));
    ASSERT_TRUE(ui::tapButton(MZListBindingBase::kFailedNotice, shownIn(shown)));
    settle();
    EXPECT_EQ(rowsShown(shown), screen().rowsPerItem) << "the tap read the list";
    EXPECT_FALSE(ui::findByText(shownIn(shown), MZListBindingBase::kFailedNotice));
  }
  if (!screen().reload) return;

  answerList(json::array({screen().row}));
  screen().reload(shown);
  settle();
  ASSERT_EQ(rowsShown(shown), screen().rowsPerItem);
  answer(reply());
  screen().reload(shown);
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{screen().failure});
  EXPECT_EQ(rowsShown(shown), screen().rowsPerItem) << "the rows shown stay";
  EXPECT_FALSE(emptyShown(shown));
}

class EmptyLists : public ListScreenTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  const ListScreen& screen() const override { return screens().at(GetParam()); }
};

TEST_P(EmptyLists, AloneShowTheEmptyText) {
  answerList(json::array());
  auto shown = open();
  ASSERT_TRUE(shown);
  EXPECT_EQ(toasts(), std::vector<std::string>{});
  EXPECT_EQ(emptyShown(shown), screen().showsEmpty);
  EXPECT_EQ(rowsShown(shown), 0);
}

// A test name from a case's words.
std::string caseName(std::string words) {
  for (auto& c : words) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return words;
}

INSTANTIATE_TEST_SUITE_P(EveryListScreen, UnreadableLists,
                         ::testing::Combine(::testing::Range<std::size_t>(0, screens().size()),
                                            ::testing::Range<std::size_t>(0, unreadable().size())),
                         [](const auto& info) {
                           return caseName(std::string(screens().at(std::get<0>(info.param)).name) + "_" +
                                           unreadable().at(std::get<1>(info.param)).name);
                         });

// The lists read for a chooser or a menu rather than shown as a list screen: the reader of each
// takes an unreadable list for a failure and only an empty one for none.
TEST(UnreadableListReaders, FailAndOnlyAnEmptyListReadsAsNone) {
  const json absent = "absent";  // the list's key left out
  // The reply around the list, as the server sends it.
  const auto under = [absent](const char* key, json beside = json::object()) {
    return [key, beside, absent](const json& list) {
      json response = beside;
      if (list != absent) response[key] = list;
      return json{{"response", response}};
    };
  };
  const auto ok = [](const auto& read) { return static_cast<bool>(read); };
  struct Reader {
    const char* name;
    std::function<json(const json& list)> reply;
    std::function<bool(const json& reply)> reads;
  };
  const std::vector<Reader> readers = {
      {"goods categories", under("categories"), [&](const json& r) { return ok(MZProductService::categoriesFromReply(r)); }},
      {"trade categories", under("categories"), [&](const json& r) { return ok(MZOrderService::categoriesFromReply(r)); }},
      {"close reasons", under("close_reasons"), [&](const json& r) { return ok(MZOrderService::closeReasonsFromReply(r)); }},
      {"a shop's customer tags", under("tags"), [&](const json& r) { return ok(MZCustomerTagsService::tagsFromReply(r)); }},
      {"a page of goods groups", under("tags", {{"total_results", 0}}),
       [&](const json& r) { return ok(MZTagService::pageFromReply(r)); }},
      {"shops", under("list", {{"total", 0}}), [&](const json& r) { return ok(MZTeamService::teamResponseFromReply(r)); }},
      {"shop categories", [absent](const json& list) { return list == absent ? json::object() : json{{"response", list}}; },
       [&](const json& r) { return ok(MZTeamCategoryService::categoriesFromReply(r)); }},
      {"quick replies", [absent](const json& list) { return list == absent ? json::object() : json{{"data", list}}; },
       [&](const json& r) { return ok(MZQuickReplyService::listFromReply(r)); }},
      {"More tab exhibitions", under("exhibitions"), [&](const json& r) { return ok(MZMoreService::exhibitionsFromReply(r)); }},
      {"More tab menu", under("moremenu"), [&](const json& r) { return ok(MZMoreService::menuFromReply(r)); }},
      {"withdrawal accounts", under("bank"), [&](const json& r) { return ok(MZFinanceReplies::cardList(r)); }},
  };
  const std::vector<std::pair<const char*, json>> lists = {
      {"missing", absent}, {"null", nullptr}, {"text", "没有"}, {"object", {{"id", 1}}}, {"number", 3}};
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    EXPECT_TRUE(reader.reads(reader.reply(json::array()))) << "an empty list is none";
    for (const auto& [name, list] : lists) EXPECT_FALSE(reader.reads(reader.reply(list))) << name;
    EXPECT_FALSE(reader.reads(json{{"response", nullptr}})) << "null response";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryListScreen, EmptyLists, ::testing::Range<std::size_t>(0, screens().size()),
                         [](const auto& info) { return caseName(screens().at(info.param).name); });

}  // namespace
