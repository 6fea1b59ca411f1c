/*
 * Checks the bridge between web pages and native code in both directions, together with the text
 * coding it relies on. Inbound, an address goes into parseJSBridgeWithURL, and both its result and
 * the lines written by a recording delegate are compared. Outbound, data goes through a web view
 * and is read back from the events its page received, which needs the page loaded and the page's
 * bridge object installed first. The registered user agent is static state, shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/RunLoop.h"
#include "tests/web/BridgePage.h"
#include "web/PLSelvaneWebManager.h"
#include "web/PLURLCoder.h"

namespace {

// Writes every call it receives as one line.
class Calls : public PLSelvaneWebManagerDelegate {
 public:
  // Calls stand in order of arrival and are compared as a whole list, so a missing, an extra and a
  // reordered call each fail.
  std::vector<std::string> lines;
  // An absent url is written as "(none)" to keep it apart from an empty one. dump() writes object
  // keys in alphabetical order, so the expected params follow that order and not the order of the
  // query.
  void gotoWebPageWithPageName(const std::string& page, const std::optional<std::string>& url,
                               const nlohmann::json& params) override {
    lines.push_back("web " + page + " " + url.value_or("(none)") + " " + params.dump());
  }
  void gotoNativeWithPageName(const std::string& page, const nlohmann::json& params) override {
    lines.push_back("native " + page + " " + params.dump());
  }
  void getDataFromNativeWithDataType(const std::string& type, const nlohmann::json& params) override {
    lines.push_back("get " + type + " " + params.dump());
  }
  void setDataToNativeWithDataType(const std::string& type, const nlohmann::json& data) override {
    lines.push_back("put " + type + " " + data.dump());
  }
  void doAction(const std::string& action, const nlohmann::json& params) override {
    lines.push_back("do " + action + " " + params.dump());
  }
  void configNavigationItem(const NavigationItemConfigModel& m) override {
    lines.push_back("nav " + m.action + " " + m.title.value_or("(none)") + " " + m.icon_url.value_or("(none)"));
  }
  // The height is a floating-point value, so 44 comes out as "44.000000"; -1 marks a bar without a
  // height.
  void configBottombar(const BottomBarConfigModel& m) override {
    lines.push_back("bar " + std::to_string(m.items.size()) + " " + std::to_string(m.height.value_or(-1)));
  }
  void configOtherNative(const std::string& type, const nlohmann::json& params) override {
    lines.push_back("other " + type + " " + params.dump());
  }
};

}  // namespace

TEST(PLSelvaneWebManagerTest, BridgeURLsReachTheirDelegateOperations) {
  // bridged is the result of the parse. It is true for a known command even when its arguments are
  // unusable and no call follows.
  struct Case {
    std::string url;
    bool bridged;
    std::vector<std::string> calls;
  };
  // A bad element is dropped alone and the rest of the list still runs: these ten elements give
  // four calls. The second bottom bar has no height and one item without an action, and the whole
  // bar is dropped, not just that item. A type with no operation of its own goes to
  // configOtherNative, with "type" taken out of its params.
  const std::string configs = PLURLCoder::encodeString(R"([
      {"type":"nav_item_right","title":"Go","action":"page_reload"},
      {"type":"nav_item_right","title":"skipped, no action"},
      {"type":"nav_item_right","icon_url":"http://i/x.png","action":"page_share","x":1},
      {"type":"nav_item_right","action":"page_redirect","action_parameters":"not an object"},
      {"type":"bottom_bar","height":44,"items":[{"action":"a"},{"action":"b"}]},
      {"type":"bottom_bar","items":[{"action":"a"},{"title":"no action"}]},
      {"type":"tab_hint","text":"hi"}, {"type":""}, 7, {"title":"no type"}])");
  // A configuration whose "x" nests `levels` deep inside the list and its element.
  auto nested = [](std::size_t levels) {
    // With levels = 2 this gives [{"type":"tab_hint","x":[[]]}], which is 4 levels deep.
    return R"([{"type":"tab_hint","x":)" + std::string(levels, '[') + std::string(levels, ']') + "}]";
  };
  // The list and its element use up two levels, so an "x" of this depth lands exactly on the limit
  // and is delivered. One level more yields no call, though the address still counts as a bridge
  // message.
  const std::size_t deepest = platform::kMaximumJsonDepth - 2;
  // Rules the rows pin down: a fragment stays part of the last value, so "back#top" is not "back";
  // a plus sign stays a plus; a value that does not decode becomes empty; a name without "=" is
  // dropped; "k=v=w" splits at the first "="; of two equal names the last wins. An empty action or
  // an empty putData type makes no call, while an empty getData type does. Scheme and command are
  // matched by exact case, and the "//" is required.
  const std::vector<Case> cases = {
      {"pelorajs://doAction?action=back", true, {"do back {}"}},
      {"pelorajs://doAction?action=back#top", true, {"do back#top {}"}},
      {"pelorajs://doAction?action=share&title=a%2Bb&desc=a+b&bad=%E4%B8", true,
       {R"(do share {"bad":"","desc":"a+b","title":"a+b"})"}},
      {"pelorajs://doAction?action=x&alone&k=v=w&k2=1&k2=2", true, {R"(do x {"k":"v=w","k2":"2"})"}},
      {"pelorajs://doAction?action=", true, {}},
      {"pelorajs://doAction", true, {}},
      {"pelorajs://getData?datatype=", true, {"get  {}"}},
      {"pelorajs://getData?datatype=userInfo&cb=f", true, {R"(get userInfo {"cb":"f"})"}},
      {"pelorajs://putData?datatype=&pageAction=reloadCurrentPage", true, {}},
      {"pelorajs://putData?datatype=notice&pageAction=reloadCurrentPage", true,
       {R"(put notice {"pageAction":"reloadCurrentPage"})"}},
      {"pelorajs://gotoWebview?page=detail&url=http%3A%2F%2Fh%2Fp%3Fa%3D1&id=3", true, {R"(web detail http://h/p?a=1 {"id":"3"})"}},
      {"pelorajs://gotoWebview?page=detail", true, {"web detail (none) {}"}},
      {"pelorajs://gotoWebview?url=x", true, {}},
      {"pelorajs://gotoNative?page=cashier_manage&from=web", true, {R"(native cashier_manage {"from":"web"})"}},
      {"pelorajs://configNative?configs=" + configs, true,
       {"nav page_reload Go (none)", "nav page_share (none) http://i/x.png", "bar 2 44.000000",
        R"(other tab_hint {"text":"hi"})"}},
      {"pelorajs://configNative?configs=%7Bbroken", true, {}},
      {"pelorajs://configNative?configs=" + PLURLCoder::encodeString(nested(deepest)), true,
       {R"(other tab_hint {"x":)" + std::string(deepest, '[') + std::string(deepest, ']') + "}"}},
      {"pelorajs://configNative?configs=" + PLURLCoder::encodeString(nested(deepest + 1)), true, {}},
      {"pelorajs://configNative?configs=" + PLURLCoder::encodeString(nested(200000)), true, {}},
      {"pelorajs://configNative?configs=%7B%22type%22%3A%22nav_item_right%22%7D", true, {}},
      {"pelorajs://somethingElse?action=back", false, {}},
      {"pelorajs://doaction?action=back", false, {}},
      {"PeloraJS://doAction?action=back", false, {}},
      {"myshop://doAction?action=back", true, {"do back {}"}},
      {"other://doAction?action=back", false, {}},
      {"http://127.0.0.1/doAction?action=back", false, {}},
      {"pelorajs:doAction?action=back", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // A new bridge for each row keeps schemes and delegates from carrying over to the next one.
    PLSelvaneWebManager bridge;
    bridge.addAppSchemeToManager("myshop");
    auto calls = std::make_shared<Calls>();
    bridge.setDelegate(calls);
    // The 200000-level row encodes to over a million characters, so failure messages show just the
    // start of the address.
    const std::string shown = c.url.substr(0, 120);
    EXPECT_EQ(bridge.parseJSBridgeWithURL(c.url), c.bridged) << shown;
    EXPECT_EQ(calls->lines, c.calls) << shown;
  }
}

TEST(PLSelvaneWebManagerTest, WithoutADelegateAKnownCommandIsStillABridgeMessage) {
  PLSelvaneWebManager bridge;
  EXPECT_TRUE(bridge.parseJSBridgeWithURL(std::string("pelorajs://doAction?action=back")));
  EXPECT_FALSE(bridge.parseJSBridgeWithRequest(std::nullopt));
  auto calls = std::make_shared<Calls>();
  bridge.setDelegate(calls);
  calls.reset();  // held weakly: a gone delegate is no delegate
  EXPECT_TRUE(bridge.parseJSBridgeWithURL(std::string("pelorajs://doAction?action=back")));
  // No app scheme was added to this bridge, so "myshop" is foreign here although the table above
  // accepts it.
  EXPECT_FALSE(bridge.parseJSBridgeWithURL(std::string("myshop://doAction?action=back")));
}

TEST(PLSelvaneWebManagerTest, DataReachesThePageAsEscapedJsonTextWhateverItHolds) {
  auto view = std::make_shared<platform::WebView>();
  view->loadHTMLString("<title>p</title>", "http://127.0.0.1/p");
  // The page load has to be through before the bridge object is installed, because a new document
  // starts with a fresh window.
  platform::RunLoop::main().runPending();
  ASSERT_TRUE(installBridgePage(*view));
  PLSelvaneWebManager bridge;
  // Each value would break a naively quoted script: quotes and a backslash, U+2028, which older
  // JavaScript treats as a line end inside a string, a text that closes the call and runs its own
  // statement, and a plain newline.
  const nlohmann::json data = {{"nick_name", "O'Brien \"Bob\"\\ two words\xe2\x80\xa8next"},
                               {"note", "');window.hacked=1;('"},
                               {"line", "a\nb"}};
  bridge.setDataToWebview(view.get(), std::string("userInfoReady"), data);
  bridge.setDataToWebview(view.get(), std::string("it's"), {{"a", 1}});
  const auto events = dataReadyEvents(*view);
  ASSERT_EQ(events.size(), 2u);
  const auto& [type, text] = events[0];
  EXPECT_EQ(type, "userInfoReady");
  // The newline in "line" must arrive as the two characters of its JSON escape, not as a raw line
  // break.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(text), data);
  EXPECT_NE(text.find("two words"), std::string::npos);
  EXPECT_EQ(events[1].first, "it's");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("String(window.hacked)"), "undefined");

  // Nothing is sent without a type, without data or with data that is not JSON text.
  bridge.setDataToWebview(view.get(), std::nullopt, {{"a", 1}});
  bridge.setDataToWebview(view.get(), std::string(), {{"a", 1}});
  bridge.setDataToWebview(view.get(), std::string("t"), nullptr);
  // These bytes are not valid UTF-8, and dump() throws on such text by default, so the failure has
  // to be handled before anything reaches the page.
  bridge.setDataToWebview(view.get(), std::string("t"), {{"bad", "\xff\xfe"}});
  bridge.setDataToWebview(nullptr, std::string("t"), {{"a", 1}});
  EXPECT_EQ(dataReadyEvents(*view).size(), 2u);

  bridge.callIsReadyForPeLoraJSBridgeWithWebView(view.get());
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("window.isReadyForPeLoraJSBridge"), "1.1");
}

TEST(PLSelvaneWebManagerTest, TheRegisteredAgentIsThePlatformAgentFollowedByNameAndVersion) {
  EXPECT_FALSE(PLSelvaneWebManager::setUserAgentWithAppName("", "1"));
  EXPECT_FALSE(PLSelvaneWebManager::setUserAgentWithAppName("app", ""));
  // Both refused calls must leave the agent alone. This also needs a process in which no agent was
  // registered earlier.
  EXPECT_EQ(platform::WebView::userAgent(), platform::WebView::platformUserAgent());
  EXPECT_TRUE(PLSelvaneWebManager::setUserAgentWithAppName("app", "4.0"));
  // Name and version are joined with nothing between them, and no space is put before the name.
  EXPECT_EQ(platform::WebView::userAgent(), platform::WebView::platformUserAgent() + "app4.0");
  // The kept platform agent is the plain one, not the one registered since.
  EXPECT_TRUE(PLSelvaneWebManager::setUserAgentWithAppName("b", "2"));
  EXPECT_EQ(platform::WebView::userAgent(), platform::WebView::platformUserAgent() + "b2");
}

TEST(PLURLCoderTest, EncodesEveryReservedCharacterAndDecodesOnlyValidText) {
  // Only letters, digits and "~-._" stay as they are; other text is escaped byte by byte, so one
  // Chinese character becomes three escapes.
  EXPECT_EQ(PLURLCoder::encodeString("a b!*'();:@&=+$,/?%#[]~-._中"),
            "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~-._%E4%B8%AD");
  EXPECT_EQ(PLURLCoder::decodeString("a%20b+c%E4%B8%AD"), "a b+c中");
  // Two of a character's three bytes are not valid UTF-8, and the whole result is empty rather
  // than cut short.
  EXPECT_EQ(PLURLCoder::decodeString("%E4%B8"), "");
  EXPECT_EQ(PLURLCoder::decodeString("%C0%AF"), "");  // an overlong "/"
  EXPECT_EQ(PLURLCoder::decodeString("%zz"), "");
  EXPECT_EQ(PLURLCoder::decodeString("100%"), "");
}
