/*
 * Drives action rows from their type string to what the user sees. The first tests work on plain
 * values: a type string becomes a kind, the parameter text becomes the record of that kind, and
 * JSON becomes rows or lists of rows. The fixture tests put a navigation stack in a window, let an
 * action start from its root screen, and then look at the top screen or the visible alert. They
 * share a local test server, a stored shop id and a token, all set up before an action runs,
 * because the opened addresses are built from them.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "platform/ui/NavigationController.h"
#include "service/MZServerConfig.h"
#include "service/MZServerCustomPageModel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"
#include "tests/support/ui/UIDriver.h"
#include "web/MZServerCustomModelActionTool.h"
#include "web/MZWebViewController.h"
#include "tests/support/SessionSupport.h"

namespace ui = mztest::ui;

namespace {

// Fields not set here keep their defaults. The default parameter "{}" parses but holds no keys, so
// a row relying on it fails for want of a required key or a record, not for unreadable text. Pass
// nullopt for a row with no parameter at all.
MZServerCustomPageModel row(std::optional<std::string> type, std::optional<std::string> parameter = "{}") {
  MZServerCustomPageModel r;
  r.tool_title = "T";
  r.tool_type = std::move(type);
  r.tool_parameter = std::move(parameter);
  return r;
}

}  // namespace

TEST(ServerActionKinds, EveryPrefixAndEndingGivesItsKind) {
  // Web and native types are matched by prefix and ending, and what lies between is ignored:
  // "goto_native:x:REWARD" is still REWARD, while "goto_webview:webpage" ends in "page" and has no
  // kind. Case counts, so "promocard" finds nothing. CERTIFICATION_COMPANY_NOT_PASS must not be
  // taken for CERTIFICATION_COMPANY, which a search anywhere in the text would allow. Alerts and
  // links need just their prefix.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {std::nullopt, std::nullopt},
      {"goto_webview:web", kMarketActionGoToWebViewWEB},
      {"goto_webview:anything:web", kMarketActionGoToWebViewWEB},
      {"goto_webview:webpage", std::nullopt},
      {"goto_webview:", std::nullopt},
      {"goto_native:PROMOCARD", kMarketActionGoToNativePROMOCARD},
      {"goto_native:x:REWARD", kMarketActionGoToNativeREWARD},
      {"goto_native:GIFT", kMarketActionGoToNativeGIFT},
      {"goto_native:PEERPAY", kMarketActionGoToNativePEERPAY},
      {"goto_native:WISH", kMarketActionGoToNativeWISH},
      {"goto_native:BROCHURE", kMarketActionGoToNativeBROCHURE},
      {"goto_native:CERTIFICATION_NOT_APPLY", kMarketActionGoToNativeCERTIFICATION_NOT_APPLY},
      {"goto_native:CERTIFICATION_COMPANY", kMarketActionGoToNativeCERTIFICATION_COMPANY},
      {"goto_native:CERTIFICATION_PERSON", kMarketActionGoToNativeCERTIFICATION_PERSON},
      {"goto_native:CERTIFICATION_WORKING", kMarketActionGoToNativeCERTIFICATION_WORKING},
      {"goto_native:CERTIFICATION_COMPANY_NOT_PASS", kMarketActionGoToNativeCERTIFICATION_COMPANY_NOT_PASS},
      {"goto_native:CERTIFICATION_PERSON_NOT_PASS", kMarketActionGoToNativeCERTIFICATION_PERSON_NOT_PASS},
      {"goto_native:CERTIFICATION_QUICK_NOT_PASS", kMarketActionGoToNativeCERTIFICATION_QUICK_NOT_PASS},
      {"goto_native:CERTIFICATION_STORE", kMarketActionGoToNativeCERTIFICATION_STORE},
      {"goto_native:trade_change_price", kOrderCellActionGoToNativeCHANGEPRICE},
      {"goto_native:trade_close", kOrderCellActionGoToNativeCLOSEORDER},
      {"goto_native:trade_memo", kOrderCellActionGoToNativeCOMMENT},
      {"goto_native:trade_send_goods", kOrderCellActionGoToNativeSENDGOODS},
      {"goto_native:SETTINGS", std::nullopt},
      {"goto_native:promocard", std::nullopt},
      {"alert:", kMarketActionAlert},
      {"alert:whatever", kMarketActionAlert},
      {"link:", kMarketActionLink},
      {"goto_webviewweb", std::nullopt},
      {"", std::nullopt},
      {"web", std::nullopt},
  };
  for (const auto& [type, kind] : cases) {
    // The printed "(absent)" tells the row without a type from the one whose type is an empty
    // string.
    EXPECT_EQ(row(type).getToolType(), kind) << type.value_or("(absent)");
  }
}

TEST(ServerActionKinds, ParametersMapIntoTheRecordOfTheKind) {
  // Flags arrive as numbers: has_share 1 reads as true, and the has_title left out here reads as
  // false instead of failing the record.
  const auto web = row("goto_webview:web", R"({"detail_url":"http://a/p","required_keys":["mzv_id"],"has_share":1})");
  // Kept in a variable because get_if returns a pointer into the variant, which has to live as
  // long as page is used.
  auto param = web.getToolParam();
  const auto* page = std::get_if<MZServerCustomGotoWebviewModel>(&param);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->detail_url, "http://a/p");
  EXPECT_TRUE(page->has_share);
  EXPECT_FALSE(page->has_title);

  auto alertParam = row("alert:", R"({"title":"t","message":"m","confirm":{"name":"","click":"back:"},
                                      "cancle":{"name":"No","click":""}})")
                        .getToolParam();
  const auto* alert = std::get_if<MZServerCustomAlertModel>(&alertParam);
  ASSERT_TRUE(alert);
  // An empty button name in the JSON becomes no name at all, which is how an alert can tell that a
  // button is to be left out.
  EXPECT_EQ(alert->confirm.name, std::nullopt);
  EXPECT_EQ(alert->cancle.name, "No");

  // Unreadable text, a missing required key, a kind without a record: none.
  for (const auto& r : {row("goto_webview:web", "{not json"), row("goto_webview:web", R"({"detail_url":"x"})"),
                        row("link:", R"({"url":"x"})"), row("goto_native:GIFT", R"({"detail_url":"x"})"),
                        row("goto_webview:web", "[1]"), row("link:", std::nullopt), row(std::nullopt)}) {
    // monostate is the variant's empty choice, so a failed mapping and a kind without a record
    // look the same to the caller.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.getToolParam())) << r.tool_type.value_or("") << " "
                                                                          << r.tool_parameter.value_or("");
  }
}

TEST(ServerActionKinds, ARowLackingARequiredFieldDoesNotMap) {
  // The empty tool_icon is deliberate: an empty string counts as present, so this row must map.
  nlohmann::json full = {{"tool_icon", ""}, {"tool_title", "T"}, {"tool_value", "v"}, {"new_sign", -1},
                         {"tool_type", "link:"}, {"tool_parameter", "{}"}};
  auto mapped = platform::fromJson<MZServerCustomPageModel>(full);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->tool_icon, "");
  // Writing the row out and reading it back must give an equal row, so no field may be lost or
  // renamed on the way.
  EXPECT_EQ(platform::fromJson<MZServerCustomPageModel>(mapped->toDictionary()).value(), *mapped);
  for (const char* key : {"tool_icon", "tool_title", "tool_value", "new_sign", "tool_type", "tool_parameter"}) {
    // A fresh copy for each key keeps exactly one field wrong at a time. The key is tried first as
    // missing and then as null, and both must fail the row.
    auto lacking = full;
    lacking.erase(key);
    EXPECT_FALSE(platform::fromJson<MZServerCustomPageModel>(lacking)) << key;
    lacking[key] = nullptr;
    EXPECT_FALSE(platform::fromJson<MZServerCustomPageModel>(lacking)) << key << " null";
  }
}

// A model holding a list of rows, as a trade holds its buttons.
struct RowHolder {
  std::vector<MZServerCustomPageModel> rows;
  static const platform::JsonModel<RowHolder>& jsonModel() {
    // The list itself is required, although single entries in it may be dropped. The static local
    // builds this description once, on first use.
    static const auto model = platform::JsonModel<RowHolder>("RowHolder").required("rows", &RowHolder::rows);
    return model;
  }
};

TEST(ServerActionKinds, AListOfRowsLeavesOutTheRowsThatDoNotMap) {
  auto good = [](const std::string& title) {
    return nlohmann::json{{"tool_icon", ""}, {"tool_title", title}, {"tool_value", ""}, {"new_sign", 0},
                          {"tool_type", "goto_native:trade_memo"}, {"tool_parameter", "{}"}};
  };
  auto noType = good("无动作");
  noType.erase("tool_type");
  auto noParameter = good("无参数");
  noParameter["tool_parameter"] = nullptr;
  // Six entries go in: two whole rows, one without a type, a number, a null, and one with a null
  // parameter. The two whole rows come out in their original order, and the bad ones do not fail
  // the holder.
  auto held = platform::fromJson<RowHolder>({{"rows", {good("发货"), noType, 7, nullptr, noParameter, good("备注")}}});
  ASSERT_TRUE(held) << held.error();
  ASSERT_EQ(held->rows.size(), 2u);
  EXPECT_EQ(held->rows[0].tool_title, "发货");
  EXPECT_EQ(held->rows[1].tool_title, "备注");
  EXPECT_EQ(platform::fromJson<RowHolder>(platform::toJson(*held)).value().rows, held->rows) << "written and read back";
  EXPECT_FALSE(platform::fromJson<RowHolder>({{"rows", "none"}})) << "a list that is no list still fails";
}

TEST(ServerActionKinds, RequiredKeysAppendWithAQuestionMarkOrAnAmpersand) {
  using W = MZServerCustomGotoWebviewModel;
  // The separator depends on whether the address already holds a question mark: none gives "?",
  // one gives "&".
  EXPECT_EQ(W::addRequiredKey("mzv_id", "7", "http://h/p"), "http://h/p?mzv_id=7");
  EXPECT_EQ(W::addRequiredKey("mzv_id", "7", "http://h/p?a=1"), "http://h/p?a=1&mzv_id=7");
  // The question mark is found even behind a "#", and the key goes at the very end of the text,
  // after the fragment.
  EXPECT_EQ(W::addRequiredKey("mzv_id", "7", "http://h/p#/x?y"), "http://h/p#/x?y&mzv_id=7");
  // A key that is already there is neither replaced nor skipped; the new pair is added behind it.
  EXPECT_EQ(W::addRequiredKey("mzv_id", "7", "http://h/p?mzv_id=1"), "http://h/p?mzv_id=1&mzv_id=7");
}

namespace {

// Members are built in the order written: navigation is made from root, so root has to come first.
// They are destroyed in reverse, so the server outlives the fixture's own hold on the screens.
struct ServerActions : ::testing::Test {
  mztest::TestPlatformServer server;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<platform::NavigationController> navigation = platform::NavigationController::make(root);

  void SetUp() override {
    MZWebViewController::registerScreens();
    // Changes one field in a copy of the current configuration and leaves the rest as it was. With
    // the web base on the test server, addresses there count as the platform's own.
    auto c = MZServerConfig::current();
    c.mobileWebBase = server.baseUrl();
    MZServerConfig::set(c);
    ui::showInWindow(navigation);
    // This 5 comes back as mzv_id=5 in the opened addresses, and the token set next as
    // access_token=tk.
    mztest::storeSession({{"prf_ti", 5}});
    MZKeyChainController::sharedInstance()->setToken("tk");
  }
  // Acts from the root screen, steps half a second, then reads the top screen. The result is null
  // when that is no web page, as after an alert or a row that does nothing, so callers expecting a
  // page must check it first.
  std::shared_ptr<MZWebViewController> run(const MZServerCustomPageModel& r) {
    MZServerCustomModelActionTool::actionFromVC(*root, r);
    ui::advance(0.5);
    auto page = std::dynamic_pointer_cast<MZWebViewController>(ui::topViewController());
    // A page still loading when the test ends would be torn down under its loader.
    if (page) mztest::runUntil([&] { return page->webview() && !page->webview()->isLoading(); });
    return page;
  }
  static std::string webParam(const std::string& url, const nlohmann::json& keys, nlohmann::json more = {}) {
    nlohmann::json p = {{"detail_url", url}, {"required_keys", keys}};
    // When the argument is left out, more is a null JSON value, and update throws on anything but
    // an object. Keys given in more replace those of the same name.
    if (more.is_object()) p.update(more);
    return p.dump();
  }
};

}  // namespace

TEST_F(ServerActions, WebRowsGetTheShopIdAndTokenOnlyOnPlatformHosts) {
  const std::string ours = server.baseUrl() + "/v2/tool";
  const std::string outside = "http://127.0.0.1:1/tool";
  struct Case {
    std::string url;
    nlohmann::json keys;
    std::string opened;
  };
  // The "token" key adds two parameters, the token and its type. Naming both "access_token" and
  // "token" still adds that pair once, and "other" adds nothing. The empty list is spelled
  // json::array() because bare braces would make a null.
  const std::vector<Case> cases = {
      {ours, {"mzv_id"}, ours + "?mzv_id=5"},
      {ours, {"token"}, ours + "?access_token=tk&access_token_type=oauth"},
      {ours, {"access_token", "token"}, ours + "?access_token=tk&access_token_type=oauth"},
      {ours, {"mzv_id", "access_token", "other"}, ours + "?mzv_id=5&access_token=tk&access_token_type=oauth"},
      {ours, nlohmann::json::array(), ours},
      {outside, {"mzv_id", "token"}, outside},
  };
  for (const auto& c : cases) {
    auto page = run(row("goto_webview:web", webParam(c.url, c.keys)));
    ASSERT_TRUE(page) << c.keys.dump();
    EXPECT_EQ(page->loadUrl(), c.opened) << c.keys.dump();
    EXPECT_TRUE(page->openJSBridge());
    // Without this, a later row that opened nothing would find the previous page on top and seem
    // to have worked.
    navigation->popToRootViewController(false);
  }
}

TEST_F(ServerActions, TitleAndShareFlagsConfigureThePage) {
  // has_title 1 lets webview_title through as the short share title, and has_share 1 puts one
  // button on the right of the bar.
  auto page = run(row("goto_webview:web", webParam(server.baseUrl() + "/p", nlohmann::json::array(),
                                                   {{"has_title", 1}, {"webview_title", "Short"}, {"has_share", 1}})));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->shareShortTitle, "Short");
  ASSERT_TRUE(page->staticRightBarButtonItemArray);
  EXPECT_EQ(page->staticRightBarButtonItemArray->size(), 1u);
  navigation->popToRootViewController(false);
  // The same title with has_title 0 is dropped, and without has_share there is no button array at
  // all, rather than an empty one.
  page = run(row("goto_webview:web", webParam(server.baseUrl() + "/p", nlohmann::json::array(),
                                              {{"has_title", 0}, {"webview_title", "Short"}})));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->shareShortTitle, std::nullopt);
  EXPECT_FALSE(page->staticRightBarButtonItemArray);
}

TEST_F(ServerActions, LinksOpenTheirAddressUnchanged) {
  const std::string ours = server.baseUrl() + "/v2/link";
  // A link needs no required_keys. Even on the platform's own host with a session stored, neither
  // shop id nor token is added.
  auto page = run(row("link:", nlohmann::json{{"detail_url", ours}}.dump()));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->loadUrl(), ours);
  EXPECT_TRUE(page->openJSBridge());
}

TEST_F(ServerActions, AlertsShowTheirButtonsAndOnlyClose) {
  struct Case {
    nlohmann::json confirm, cancle;
    std::vector<std::string> buttons;
  };
  // The confirm button comes before the cancel button, and one with an empty name is left out.
  // With both names empty, a single default button is shown, so the alert can still be closed.
  const std::vector<Case> cases = {
      {{{"name", "OK"}, {"click", "back:"}}, {{"name", "No"}, {"click", ""}}, {"OK", "No"}},
      {{{"name", "OK"}, {"click", "back:"}}, {{"name", ""}, {"click", ""}}, {"OK"}},
      {{{"name", ""}, {"click", ""}}, {{"name", ""}, {"click", ""}}, {"取消"}},
  };
  for (const auto& c : cases) {
    nlohmann::json p = {{"title", "ignored"}, {"message", "Hello"}, {"confirm", c.confirm}, {"cancle", c.cancle}};
    run(row("alert:", p.dump()));
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, "Hello");
    EXPECT_EQ(alert->buttons, c.buttons);
    // Presses the last button: "No", then "OK", then the default one. The second case is the
    // telling one, as its click value is "back:" and the alert still just closes over the root.
    EXPECT_TRUE(ui::pressAlertButton(c.buttons.back()));
    ui::advance(0.5);
    EXPECT_FALSE(ui::visibleAlert());
    EXPECT_EQ(ui::topViewController(), root);
  }
}

TEST_F(ServerActions, RowsWithoutAToolKindOrRecordDoNothing) {
  // The rows stop at different steps: a web type with the wrong ending has no kind, GIFT has a
  // kind but no record, one text is unreadable, the link and the alert lack required keys, and the
  // last has no type.
  for (const auto& r : {row("goto_webview:page", webParam(server.baseUrl() + "/p", nlohmann::json::array())),
                        row("goto_native:GIFT"), row("goto_webview:web", "{broken"), row("link:", "{}"),
                        row("alert:", R"({"message":"m"})"), row(std::nullopt)}) {
    run(r);
    EXPECT_EQ(ui::topViewController(), root) << r.tool_type.value_or("");
    EXPECT_FALSE(ui::visibleAlert());
  }
}

// The web page screen's own record road (a page's redirect button) is the action row's: the shop id
// and the token go only to the platform's own pages, with nothing installed at start-up.
TEST_F(ServerActions, ThePageRedirectButtonTakesTheSameSteps) {
  const std::string ours = server.baseUrl() + "/v2/tool";
  const std::string outside = "http://127.0.0.1:1/x";
  struct Case {
    std::string url;
    nlohmann::json keys;
    std::string opened;
  };
  const std::vector<Case> cases = {
      {outside, {"token"}, outside},
      {outside, {"mzv_id"}, outside},
      {ours, {"mzv_id"}, ours + "?mzv_id=5"},
      {ours, {"mzv_id", "token"}, ours + "?mzv_id=5&access_token=tk&access_token_type=oauth"},
  };
  for (const auto& c : cases) {
    // This road takes the record as JSON, with no row, type string or parameter text in between,
    // yet must open the same addresses as the web rows above.
    MZWebViewController::gotoWebViewFromVC(*root, {{"detail_url", c.url}, {"required_keys", c.keys}});
    ui::advance(0.5);
    auto page = std::dynamic_pointer_cast<MZWebViewController>(ui::topViewController());
    ASSERT_TRUE(page) << c.url << " " << c.keys.dump();
    // The same wait as in run(), repeated because that helper starts from a row. The page has
    // already been asserted, so it needs no null check here.
    mztest::runUntil([&] { return page->webview() && !page->webview()->isLoading(); });
    EXPECT_EQ(page->loadUrl(), c.opened) << c.keys.dump();
    navigation->popToRootViewController(false);
  }
}
