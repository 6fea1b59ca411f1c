/*
 * Drives the shop management hub: its table sections, the screens its rows and tool bar open, and
 * the prompt for a missing shop position. Opening the hub fetches a shop record and certification
 * rows; together they decide the sections, and the record also decides whether the prompt appears.
 * From the prompt the path leads to a map page in a web view, back through its bridge links and
 * into an update of the shop. Tests with several cases point net at a fresh script for each, and
 * the answers must be set before the hub is pushed.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/ui/AlertView.h"
#include "platform/web/WebView.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZReturnAddressController.h"
#include "shop/MZShopManagerController.h"
#include "shop/MZShopScreens.h"
#include "shop/TempletController.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "tests/web/BridgePage.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using shoptest::row;

// Short gateway names: shoptest::gateway turns them into the route to script, while sent takes
// them as they stand.
constexpr const char* kRecord = "mzv.shop/1.0.0/get";
constexpr const char* kUpdate = "mzv.shop/1.0.0/update";
constexpr const char* kRows = "xsm.shop.certificationinfo/1.0.0/get";

// A complete record of shop 7 without a position, since lat and lng are empty. Entries in fields
// overwrite or add single keys, so passing lat "1" changes the latitude and keeps the rest. The
// menu sits beside the shop in the answer, not inside it.
json record(const json& fields = json::object(), const json& menu = json::array()) {
  json shop = {{"sid", "7"},          {"name", "小店"},      {"business", "茶叶"}, {"contact_mobile", "13900000000"},
               {"contact_name", "林"}, {"contact_qq", "1"},   {"contact_weixin", "w"}, {"intro", "好茶"},
               {"logo", ""},           {"lat", ""},           {"lng", ""}};
  for (const auto& [key, value] : fields.items()) shop[key] = value;
  return {{"response", {{"shop", shop}, {"menu", menu}}}};
}

// groups is an array of arrays: each inner array becomes one table section, and its entries become
// the rows.
json rows(const json& groups) {
  return {{"response", {{"certificationinfo", groups}, {"total_certification_pass", 1}}}};
}

class ShopHubTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    MZShopScreens::registerScreens();
    MZShopCertificateScreens::registerScreens();
    MZReturnAddressController::registerScreens();
    TempletController::registerScreens();
    MZWebViewController::registerScreens();
    shoptest::registerStandIn("CreateCard", "doorShop");
    shoptest::registerStandIn("ShopManager", "adminList");
    shoptest::registerStandIn("ShopManager", "paySetting");
    shoptest::registerStandIn("ShopManager", "customerSetting");
  }
  // Opens the hub with a shop record (with a position unless said otherwise) and certification rows.
  void open(const json& shop = record({{"lat", "30.2"}, {"lng", "120.1"}}), const json& groups = json::array()) {
    (*net)->on("GET", shoptest::gateway(kRecord)).json(shop);
    (*net)->on("POST", shoptest::gateway(kRows)).json(rows(groups));
    hub = std::make_shared<MZShopManagerController>();
    nav->pushViewController(hub, false);
    settle();
  }
  void tap(long section, long item) {
    ASSERT_TRUE(ui::selectRow(*hub->tableView, {section, item}));
    settle();
  }
  long sections() { return hub->numberOfSections(*hub->tableView); }
  long rowsIn(long section) { return hub->numberOfRows(*hub->tableView, section); }
  std::shared_ptr<MZShopManagerController> hub;
};

// The sections run: shop rows, one fixed row, one section per group, then the settings. With three
// groups the settings are at 2 + 3 = 5 and the table has 6 sections. Section 0 has one row plus
// one for each menu entry, so two entries give 3.
TEST_F(ShopHubTest, SectionsFollowTheCertificationGroupsAndTheMenu) {
  struct Case {
    const char* name;
    json groups;
    json menu;
    long settingsSection;
    long shopRows;
  };
  const json aRow = row("企业认证", "goto_native:CERTIFICATION_COMPANY");
  const json menuRow = {{"tool_icon", ""}, {"tool_title", "公告"}, {"tool_value", "v"}, {"new_sign", 0},
                        {"tool_type", "goto_webview"}, {"tool_parameter", "{\"detail_url\":\"http://127.0.0.1:9/n\"}"}};
  const std::vector<Case> cases = {
      {"no certification, no menu", json::array(), json::array(), 2, 1},
      {"three groups", json::array({json::array({aRow}), json::array({aRow, aRow}), json::array()}), json::array(), 5, 1},
      {"two menu rows", json::array({json::array({aRow})}), json::array({menuRow, menuRow}), 3, 3},
      // A row that does not map leaves its group in place, empty.
      {"unmappable row", json::array({json::array({{{"tool_title", "坏"}}})}), json::array(), 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    net = &scripted;
    open(record({{"lat", "1"}}, c.menu), c.groups);
    EXPECT_EQ(sections(), c.settingsSection + 1);
    EXPECT_EQ(rowsIn(0), c.shopRows);
    EXPECT_EQ(rowsIn(1), 1);
    ASSERT_EQ(rowsIn(c.settingsSection), 5);
    // The last row may lie below the screen: scrolled into view as a person would.
    hub->tableView->scrollToRow({c.settingsSection, 4}, platform::TableScrollPosition::None);
    const auto titles = ui::visibleTexts(hub->tableView->cellForRow({c.settingsSection, 4}));
    EXPECT_NE(std::find(titles.begin(), titles.end(), "退货地址"), titles.end());
    nav->popToRootViewController(false);
    settle();
    // net has to leave scripted before the loop body ends and destroys it, so the hub is popped
    // and settled first, while its script still answers.
    net = &http;
  }
}

TEST_F(ShopHubTest, OnlyANewSignOfMinusOneShowsTheDot) {
  open(record({{"lat", "1"}}), json::array({json::array({row("a", "goto_native:CERTIFICATION_COMPANY", -1),
                                                          row("b", "goto_native:CERTIFICATION_COMPANY", 0),
                                                          row("c", "goto_native:CERTIFICATION_COMPANY", 1)})}));
  // The third argument of row is the sign. Values 0 and 1 hide the dot alike, so the sign does not
  // work as a plain on-off flag.
  const bool expected[] = {true, false, false};
  for (long i = 0; i < 3; ++i) {
    auto cell = std::dynamic_pointer_cast<MZShopManagerSettingCell>(hub->tableView->cellForRow({2, i}));
    ASSERT_TRUE(cell && cell->unreadPoint && cell->unreadPoint->circleView());
    EXPECT_EQ(!cell->unreadPoint->circleView()->isHidden(), expected[i]) << i;
  }
}

TEST_F(ShopHubTest, CertificationRowsOpenTheirScreensByKind) {
  struct Case {
    const char* kind;
    const char* mobile;
    const char* screenTitle;  // nothing opens when null
  };
  // The mobile number matters for some kinds and not for others: a failed personal certification
  // without one opens nothing, while the company and working results open without it.
  const std::vector<Case> cases = {
      {"CERTIFICATION_NOT_APPLY", "13900000000", "店铺认证"},
      {"CERTIFICATION_PERSON", "13900000000", "升级认证"},
      {"CERTIFICATION_STORE", "13900000000", "升级认证"},
      {"CERTIFICATION_COMPANY_NOT_PASS", "13900000000", "认证结果"},
      {"CERTIFICATION_PERSON_NOT_PASS", "13900000000", "认证结果"},
      {"CERTIFICATION_QUICK_NOT_PASS", "13900000000", "认证结果"},
      {"CERTIFICATION_PERSON_NOT_PASS", "", nullptr},
      {"CERTIFICATION_COMPANY", "", "店铺认证"},
      {"CERTIFICATION_WORKING", "", "店铺认证"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.mobile);
    mztest::ScriptedHttp scripted;
    net = &scripted;
    // The failure reasons read the state themselves.
    const bool reasons = std::string(c.kind).ends_with("NOT_PASS") && c.screenTitle;
    if (reasons)
      scripted->on("POST", shoptest::gateway(std::string(MZCertificateService::kGet.path)))
        .json({{"response", {{"certification", {{"type", 2}, {"status", -1}, {"check_result", json::object()}}}}}});
    open(record({{"lat", "1"}, {"contact_mobile", c.mobile}}),
         json::array({json::array({row("认证", std::string("goto_native:") + c.kind)})}));
    tap(2, 0);
    // The status is the kind with the goto_native: prefix removed. It and shouldReload are set
    // even when no screen opens.
    EXPECT_EQ(hub->verifyStatus, c.kind);
    EXPECT_TRUE(hub->shouldReload);
    if (!c.screenTitle) {
      EXPECT_EQ(top(), hub);
    } else {
      EXPECT_EQ(top()->title(), c.screenTitle);
    }
    // Three kinds share the title 店铺认证, so the title alone cannot tell the form from the result
    // page. The casts check the class, and the fields then separate kinds that share one, such as
    // type 1 for company and 0 for working.
    const std::string kind = c.kind;
    if (kind == "CERTIFICATION_NOT_APPLY") {
      auto form = std::dynamic_pointer_cast<VerifierViewController>(top());
      ASSERT_TRUE(form);
      EXPECT_EQ(form->connectNum, c.mobile);
      EXPECT_EQ(form->updateType, 2);
      EXPECT_TRUE(form->isLater);
      EXPECT_EQ(form->teamId, 7);
    } else if (kind == "CERTIFICATION_STORE" || kind == "CERTIFICATION_PERSON") {
      auto upgrade = std::dynamic_pointer_cast<MZUpgradeVerifyController>(top());
      ASSERT_TRUE(upgrade);
      EXPECT_EQ(upgrade->connectNum, c.mobile);
      EXPECT_EQ(upgrade->isNetCertification, kind == "CERTIFICATION_STORE");
    } else if (kind == "CERTIFICATION_COMPANY" || kind == "CERTIFICATION_WORKING") {
      auto result = std::dynamic_pointer_cast<MZCertifiedResultController>(top());
      ASSERT_TRUE(result);
      EXPECT_EQ(result->type, kind == "CERTIFICATION_COMPANY" ? 1 : 0);
    } else if (c.screenTitle) {
      auto reasons = std::dynamic_pointer_cast<MZFailedReasonController>(top());
      ASSERT_TRUE(reasons);
      EXPECT_EQ(reasons->connectNum(), c.mobile);
    }
    // Coming back asks for the rows again, and their answer clears the mark.
    const auto fetched = sent(kRows).size();
    nav->popToViewController(hub, false);
    settle();
    EXPECT_EQ(sent(kRows).size(), fetched + (c.screenTitle ? 1 : 0));
    nav->popToRootViewController(false);
    settle();
    net = &http;
  }
}

TEST_F(ShopHubTest, DecorationIsRefusedToCustomerServiceAndDoorShopsOpenForEveryLevel) {
  struct Case {
    std::int64_t gatewayLevel;
    bool paints;
  };
  // Level 2 is refused decoration and sees an alert, while 0 and 1 both reach the template
  // chooser. The door shop button is tapped at each of the three levels.
  for (const auto& c : {Case{2, false}, Case{0, true}, Case{1, true}}) {
    SCOPED_TRACE(c.gatewayLevel);
    mztest::ScriptedHttp scripted;
    net = &scripted;
    mztest::storeLevel(c.gatewayLevel);
    // The chooser lists the shop's templates when it appears.
    if (c.paints)
      scripted->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/get")).json({{"response", {{"templates", json::array()}}}});
    open();
    auto cell = hub->tableView->cellForRow({1, 0});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::tapButton("店铺装修", cell));
    settle();
    if (c.paints) {
      EXPECT_TRUE(std::dynamic_pointer_cast<TempletController>(top()));
      nav->popToViewController(hub, false);
      settle();
    } else {
      ASSERT_TRUE(ui::visibleAlert());
      EXPECT_EQ(ui::visibleAlert()->message, MZShopManagerController::kPaintRefused);
      ASSERT_TRUE(ui::pressAlertButton("确认"));
      EXPECT_EQ(top(), hub);
    }
    // The hub lays its rows again as it comes back: the row on screen now.
    cell = hub->tableView->cellForRow({1, 0});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::tapButton("门店管理", cell));
    settle();
    EXPECT_EQ(top()->title(), "doorShop");
    nav->popToRootViewController(false);
    settle();
    net = &http;
  }
}

TEST_F(ShopHubTest, TheSettingsRowsOpenTheirScreens) {
  http->on("POST", shoptest::gateway("mzv.trading.setting/1.0.0/get"))
      .json({{"response",
              {{"is_auto_cancel", false}, {"auto_cancel_minutes", 30}, {"is_auto_urge", false}, {"auto_urge_minutes", 10},
               {"is_send_pay_success", false}, {"is_send_when_deliver", false}, {"is_send_feedback", false}}}});
  http->on("POST", shoptest::gateway("mzv.shop.returnaddress/1.0.0/get")).json({{"response", json::object()}});
  open();
  const char* const titles[] = {"paySetting", "交易和物流通知", "customerSetting", "adminList", "退货地址"};
  for (long i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    tap(2, i);
    ASSERT_NE(top(), hub);
    EXPECT_EQ(top()->title(), titles[i]);
    nav->popToViewController(hub, false);
    settle();
  }
}

TEST_F(ShopHubTest, TheToolBarOpensTheCodeAndTheShareSheet) {
  open();
  // The share sheet shortens the shop's address.
  http->on("POST", shoptest::gateway("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://s/1"}}}});
  // The share controller is one shared instance and may hold earlier requests, so the check is for
  // one more, not for exactly one.
  const auto sharesBefore = MZShareController::shareInstance().requests().size();
  hub->toolBarAction(MZShopManagerController::kShareTag);
  const auto& requests = MZShareController::shareInstance().requests();
  ASSERT_EQ(requests.size(), sharesBefore + 1);
  const auto& share = requests.back();
  EXPECT_EQ(share.sort, (std::vector<std::string>{"微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "店铺二维码", "短信"}));
  EXPECT_EQ(share.title, "发现一家好店: shop");
  EXPECT_EQ(share.shortTitle, "好东西！看过来！");
  EXPECT_TRUE(share.hasHandler);
  hub->toolBarAction(MZShopManagerController::kQRTag);
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZShopQRViewController>(top()));
}

class ShopHubPromptTest : public ShopHubTest {
 protected:
  // Runs queued blocks before looking, since the prompt may still be waiting on the queue. An
  // alert with another title counts as no prompt.
  bool prompted() {
    platform::DispatchQueue::drainAll();
    settle();
    auto alert = ui::visibleAlert();
    if (!alert || alert->title != MZShopManagerController::kPromptTitle) return false;
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"稍后设置", "现在设置"}));
    EXPECT_TRUE(MZShopManagerController::locationAlert());
    return true;
  }
  // "现在设置" on the prompt: the map page, once it has loaded.
  std::shared_ptr<MZWebViewController> openMapPage() {
    (*net)->on("GET", "/v2/mzvapp/teamphysical").reply(200, "text/html; charset=utf-8", "<title>map</title>");
    if (!ui::pressAlertButton("现在设置")) return nullptr;
    settle();
    auto map = std::dynamic_pointer_cast<MZWebViewController>(top());
    if (map) mztest::runUntil([&] { return !map->webview()->isLoading(); });
    return map;
  }
};

TEST_F(ShopHubPromptTest, OnlyAnAdminOfAShopWithoutAPositionIsAsked) {
  struct Case {
    const char* name;
    json fields;
    std::int64_t gatewayLevel;
    bool asked;
  };
  const std::vector<Case> cases = {
      // The stored record answers first, so a case without a prompt comes before one with it.
      {"latitude only", {{"lat", "30.1"}, {"lng", ""}}, 1, false},
      {"customer service", {{"lat", ""}, {"lng", ""}}, 2, false},
      {"no position", {{"lat", ""}, {"lng", ""}}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    net = &scripted;
    // The prompt leaves a mark for the shop in the user defaults; if it stayed, an earlier case
    // could silence the next one.
    platform::UserDefaults::standard().remove(MZShopManagerController::promptKey(7));
    mztest::storeLevel(c.gatewayLevel);
    open(record(c.fields));
    EXPECT_EQ(prompted(), c.asked);
    if (c.asked) {
      ASSERT_TRUE(ui::pressAlertButton("稍后设置"));
    }
    EXPECT_FALSE(MZShopManagerController::locationAlert());
    nav->popToRootViewController(false);
    settle();
    net = &http;
  }
}

TEST_F(ShopHubPromptTest, ThePromptComesOnceADayPerShop) {
  open(record());
  ASSERT_TRUE(prompted());
  ASSERT_TRUE(ui::pressAlertButton("稍后设置"));
  // The mark records that the prompt was shown and on which day, here 20260101. A later check on
  // the same date finds it and stays quiet.
  const auto stored = platform::UserDefaults::standard().object(MZShopManagerController::promptKey(7));
  EXPECT_EQ(stored.value("isPopped", json()), 1);
  EXPECT_EQ(stored.value("date", json()), "20260101");
  // Again the same day (both answers of the record, stored and fresh): no prompt.
  hub->getShopInfo();
  EXPECT_FALSE(prompted());
  // The next day it comes back while the position is still missing.
  ui::advance(86400);
  hub->getShopInfo();
  EXPECT_TRUE(prompted());
  ASSERT_TRUE(ui::pressAlertButton("稍后设置"));
  const auto events = platform::AnalyticsKit::shared()->events();
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.name == "shop_location_guide_window"; }), 2);
}

TEST_F(ShopHubTest, ARecordWithoutARequiredKeyIsNoRecordAndTheDefaultError) {
  json reply = record();
  // A record that lacks one required key is dropped whole. The hub still shows one row in its
  // first section, so the table has to cope with an absent shopInfo.
  reply["response"]["shop"].erase("contact_weixin");
  open(reply);
  EXPECT_FALSE(hub->shopInfo);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器请求错误"}));
  EXPECT_EQ(hub->tableView->numberOfRows(0), 1);
}

TEST_F(ShopHubPromptTest, APlaceIsNeverSentForAShopIdThatNamesNoShop) {
  // Three ways for an id to name no shop: empty, zero and not a number. The prompt and the map
  // page still work, but the place is turned down before a request is made, with the default
  // error, a return to the hub and webController released.
  for (const char* sid : {"", "0", "七"}) {
    SCOPED_TRACE(sid);
    mztest::ScriptedHttp scripted;
    net = &scripted;
    platform::UserDefaults::standard().remove(MZShopManagerController::promptKey(7));
    open(record({{"sid", sid}}));
    ASSERT_TRUE(prompted());
    auto map = openMapPage();
    ASSERT_TRUE(map);
    map->webview()->receiveNavigation("pelorajs://putData?datatype=store_address&address=a&district=d&city=c&province=p"
                                      "&lat=31.3&lng=120.62",
                                      platform::WebViewNavigationType::Other);
    settle();
    EXPECT_TRUE(sent(kUpdate).empty());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器请求错误"}));
    EXPECT_EQ(top(), hub);
    EXPECT_FALSE(hub->webController);
    nav->popToRootViewController(false);
    settle();
    net = &http;
  }
}

TEST_F(ShopHubPromptTest, TheMapPagesPlaceUpdatesTheShopAndOpensItsInformation) {
  open(record());
  ASSERT_TRUE(prompted());
  auto map = openMapPage();
  ASSERT_TRUE(map);
  EXPECT_NE(map->url().find("teamphysical?type=create"), std::string::npos);
  EXPECT_NE(map->url().find("access_token=tok"), std::string::npos);
  // The bridge page must be installed before getData is sent, because the answer reaches it as a
  // data-ready event.
  ASSERT_TRUE(installBridgePage(*map->webview()));
  // The datatype in the link does not steer the answer: "anything" still yields the store address
  // with the shop's present coordinates, which are empty here.
  map->webview()->receiveNavigation("pelorajs://getData?datatype=anything", platform::WebViewNavigationType::Other);
  settle();
  const auto ready = dataReadyEvents(*map->webview());
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].first, "baidu_map_store_address");
  EXPECT_EQ(json::parse(ready[0].second), (json{{"lat", ""}, {"lng", ""}}));

  // A refusal leaves the map page and changes nothing.
  auto& update = http->on("POST", shoptest::gateway(kUpdate)).json({{"response", {{"is_success", false}}}});
  // The address is percent-encoded UTF-8 and has to arrive decoded, as 人民路1号, in the update
  // request.
  const char* place =
      "pelorajs://putData?datatype=store_address&address=%E4%BA%BA%E6%B0%91%E8%B7%AF1%E5%8F%B7&district=d&city=c"
      "&province=p&lat=31.3&lng=120.62";
  map->webview()->receiveNavigation(place, platform::WebViewNavigationType::Other);
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"更新失败"}));
  EXPECT_EQ(top(), hub);
  EXPECT_EQ(hub->shopInfo->text("lat"), "");

  // Index 1 is 现在设置, counted from 0 in the prompt's buttons. Calling the handler directly reopens
  // the map page without a new prompt, which would not come again on the same day.
  hub->alertViewClickedButtonAtIndex(*std::make_shared<platform::AlertView>("", ""), 1);
  settle();
  map = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(map);
  mztest::runUntil([&] { return !map->webview()->isLoading(); });
  update.json({{"response", {{"is_success", true}}}});
  map->webview()->receiveNavigation(place, platform::WebViewNavigationType::Other);
  settle();
  const auto sentUpdate = sent(kUpdate).back();
  EXPECT_EQ(sentUpdate.at("shop_id"), "7");
  EXPECT_EQ(sentUpdate.at("address"), "人民路1号");
  EXPECT_EQ(sentUpdate.at("area"), "d");
  EXPECT_EQ(sentUpdate.at("province"), "p");
  EXPECT_EQ(sentUpdate.at("lat"), "31.3");
  EXPECT_EQ(sentUpdate.at("lng"), "120.62");
  EXPECT_EQ(toasts(), (std::vector<std::string>{"更新成功"}));
  // The map page has left the stack and the shop information sits straight on the hub, so going
  // back from it does not show the map again.
  EXPECT_EQ(ui::navigationStack(*nav), (std::vector<std::string>{"root", "店铺管理", "店铺信息"}));
  const auto events = platform::AnalyticsKit::shared()->events();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.name == "shop_location_set_success"; }));
}

}  // namespace
