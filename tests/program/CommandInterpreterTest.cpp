#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "account/MZKeyChainController.h"
#include "account/screens/MZSigninViewController.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/LocationKit.h"
#include "platform/kits/StartupKits.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Button.h"
#include "program/MZCommandInterpreter.h"
#include "program/MZIdleLoop.h"
#include "program/MZProgram.h"
#include "shell/delegate/MZAppDelegate.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/shell/ShellCalls.h"
#include "tests/account/screens/SigninTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "account/MZPushRegistration.h"

namespace {

using namespace signintest;
using Outcome = MZCommandInterpreter::Outcome;

const json kTokens = {{"access_token", "new-token"}, {"refresh_token", "new-refresh"}, {"expires_in", 604800}};

json accountReply() {
  return {{"response",
           {{"account",
             {{"account", "9001"},
              {"admin_id", "42"},
              {"avatar", ""},
              {"gender", 1},
              {"mobile", "13800000000"},
              {"nick_name", "小明"},
              {"qq", ""},
              {"weixin_id", ""},
              {"words", ""}}}}}};
}

// The sign-in screen over the guide, as a person at the terminal finds it after launch.
class CommandInterpreterTest : public SigninScreenTest {
 protected:
  void SetUp() override {
    SigninScreenTest::SetUp();
    auto made = platform::ScreenRegistry::shared().instantiate(MZSigninViewController::kStoryboard,
                                                               MZSigninViewController::kIdentifier);
    ASSERT_TRUE(made);
    guide->presentViewController(platform::NavigationController::make(*made), false);
    settle();
  }
  // Runs each line; every one must succeed.
  void run(std::initializer_list<const char*> lines) {
    for (const auto* line : lines) {
      auto ran = interpreter.run(line);
      ASSERT_TRUE(ran) << line << ": " << ran.error().message;
    }
  }
  std::string failureOf(const std::string& line) {
    auto ran = interpreter.run(line);
    EXPECT_FALSE(ran) << line;
    return ran ? std::string() : ran.error().message;
  }

  std::ostringstream out;
  MZCommandInterpreter interpreter{out};
};

TEST_F(CommandInterpreterTest, APersonSignsInByTypingCommandsAndSeesTheShopList) {
  http->on("POST", kTokenPath).json(kTokens);
  http->on("POST", kPushDeletePath).json(success());
  http->on("POST", kAccountPath).json(accountReply());
  http->on("GET", kTeamsPath).json(twoCompanies());

  interpreter.showScreen();
  const std::string signin = out.str();
  EXPECT_EQ(signin, "== 登录 ==\n<< 登录 >>\n[1 field: (手机号)]\n[2 field: (密码)]\n[3 登录]\n[4 忘记密码？]\n");

  run({"type 1 13800000000", "type 2 secret12", "tap 登录"});
  const auto token = http->requests().at(0);
  EXPECT_EQ(token.path, kTokenPath);
  EXPECT_EQ(token.parameters().at("username"), "13800000000");
  EXPECT_EQ(token.parameters().at("password"), "secret12");

  run({"wait while 登录 5", "wait until 店铺21 5", "expect 公司1"});
  const auto list = interpreter.screen().text();
  EXPECT_NE(list.find("# 公司1\n"), std::string::npos) << list;
  EXPECT_NE(list.find("店铺11"), std::string::npos) << list;
  // The list's "添加" comes once the shops have loaded, and reaches the bar at once.
  EXPECT_NE(list.find("[1 取消]  << 选择店铺 >>  [2 添加]\n# 公司1\n- [3 店铺11]\n- [4 店铺12]\n# 公司2\n- [5 店铺21]\n"), std::string::npos) << list;
  EXPECT_NE(out.str().find("(busy)"), std::string::npos) << "the HUD while the shops load: " << out.str();
}

TEST_F(CommandInterpreterTest, AnAlertIsShownWithItsButtonsAndPressedByTitle) {
  run({"tap 登录"});
  interpreter.showScreen();
  EXPECT_NE(out.str().find("alert: 帐号不能为空\n  ["), std::string::npos) << out.str();
  EXPECT_NE(failureOf("press 取消").find("buttons: \"好的\""), std::string::npos);
  run({"press 好的"});
  interpreter.showScreen();
  EXPECT_EQ(interpreter.screen().text().find("alert:"), std::string::npos);
  EXPECT_TRUE(http->requests().empty());
}

// A screen that came to rest is shown again without another rest while nothing touched or changed
// it and nothing is due to; anything that may change it (a command, a view changed, a timer due
// within the rest, posted work) gets the whole rest, in which what was due has run.
TEST_F(CommandInterpreterTest, AScreenStillSinceItRestedIsShownWithoutAnotherRest) {
  auto& loop = platform::RunLoop::main();
  bool ran = false;
  platform::Timer timer;
  const auto schedule = [&](platform::Duration in) { timer = loop.schedule(in, [&] { ran = true; }); };
  struct Case {
    const char* name;
    std::function<void()> between;
    bool rests;  // and what was due ran in it
  };
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"a timer due after the rest", [&] { schedule(MZIdleLoop::kQuietTime * 3); }, false},
      {"a timer due within the rest", [&] { schedule(MZIdleLoop::kQuietTime / 2); }, true},
      {"posted work", [&] { loop.post([&] { ran = true; }); }, true},
      {"a view changed",
       [&] {
         platform::screen::topViewController()->view()->addSubview(std::make_shared<platform::Label>(platform::Rect(0, 300, 100, 20)));
         ran = true;
       },
       true},
      {"a command", [&] { ran = bool(interpreter.run("expect 登录")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interpreter.showScreen();
    ran = false;
    c.between();
    const auto before = loop.now();
    interpreter.showScreen();
    EXPECT_EQ(loop.now() - before, c.rests ? platform::Duration(MZIdleLoop::kQuietTime) : platform::Duration(0));
    EXPECT_EQ(ran, c.rests);
    timer.invalidate();
  }
}

// A control in sight that no command can reach is named after the screen, once per print.
TEST_F(CommandInterpreterTest, AControlNoCommandCanReachIsNamedAfterTheScreen) {
  interpreter.showScreen();
  EXPECT_EQ(out.str().find("warning:"), std::string::npos) << out.str();
  auto top = platform::screen::topViewController();
  ASSERT_TRUE(top);
  // A text that is only read takes no part in the numbering, so a control laid in it is out of reach.
  auto note = std::make_shared<platform::TextView>(platform::Rect(20, 400, 280, 60));
  note->setEditable(false);
  note->setText("注册即表示同意协议");
  auto agree = std::make_shared<platform::Control>(platform::Rect(0, 0, 40, 40));
  agree->addAction(platform::kTouchUpInside, [](platform::Control&) {});
  note->addSubview(agree);
  top->view()->addSubview(note);
  interpreter.showScreen();
  EXPECT_NE(out.str().find("注册即表示同意协议\nwarning: unreachable: Control \"\" in 登录\n"), std::string::npos)
      << out.str();
}

// A control under a shade is seen but does not act: a command naming it says so, and `refused`
// lets a script show it, failing when the command goes through after all.
TEST_F(CommandInterpreterTest, ACoveredControlIsRefusedWithTheReason) {
  auto top = platform::screen::topViewController();
  ASSERT_TRUE(top);
  auto shade = std::make_shared<platform::View>(top->view()->bounds());
  shade->setBackgroundColor(platform::Color::black().withAlpha(0.4));
  top->view()->addSubview(shade);
  EXPECT_NE(failureOf("tap 登录").find("\"登录\" is covered by what lies over it and does not act"), std::string::npos)
      << failureOf("tap 登录");
  run({"refused tap 登录"});
  EXPECT_NE(out.str().find("refused: \"登录\" is covered by what lies over it and does not act"), std::string::npos) << out.str();
  EXPECT_NE(failureOf("refused").find("usage: refused <command>"), std::string::npos);

  shade->removeFromSuperview();
  EXPECT_NE(failureOf("refused expect 登录").find("\"expect 登录\" was not refused"), std::string::npos);
}

// A clear view laid over a button takes its touch, as on the phone: the button reads without a
// number and a command naming it is refused with what took the touch.
TEST_F(CommandInterpreterTest, AClearViewOverAButtonTakesItsTouch) {
  auto top = platform::screen::topViewController();
  ASSERT_TRUE(top);
  interpreter.showScreen();
  const auto* signin = interpreter.screen().find("登录");
  ASSERT_TRUE(signin);
  auto button = signin->view.lock();
  auto clear = std::make_shared<platform::View>(button->convertRect(button->bounds(), top->view().get()));
  top->view()->addSubview(clear);
  interpreter.showScreen();
  EXPECT_NE(out.str().find("\n[登录]\n"), std::string::npos) << out.str();
  EXPECT_NE(failureOf("tap 登录").find("[登录] is covered by View and does not act"), std::string::npos) << failureOf("tap 登录");
  EXPECT_TRUE(http->requests().empty());
}

// `back` goes through the hit test like a tap: under an alert view or an alert controller the
// screen does not close, nor is the alert's own 取消 pressed for it.
TEST_F(CommandInterpreterTest, BackUnderAnAlertIsRefused) {
  run({"tap 登录"});
  interpreter.showScreen();
  ASSERT_NE(out.str().find("alert: 帐号不能为空"), std::string::npos) << out.str();
  EXPECT_NE(failureOf("back").find("is covered by"), std::string::npos) << failureOf("back");
  run({"press 好的"});
  interpreter.showScreen();
  EXPECT_TRUE(interpreter.screen().find("登录")) << interpreter.screen().text();

  auto question = std::make_shared<platform::AlertController>("", "确定放弃编辑吗？", platform::AlertController::Style::Alert);
  question->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  platform::screen::topViewController()->presentViewController(question, false);
  settle();
  EXPECT_NE(failureOf("back").find("is covered by"), std::string::npos) << failureOf("back");
  interpreter.showScreen();
  EXPECT_NE(interpreter.screen().text().find("alert: 确定放弃编辑吗？"), std::string::npos) << interpreter.screen().text();
}

TEST_F(CommandInterpreterTest, CommandsThatCannotBeDoneSayWhyAndNameTheScreen) {
  struct Case {
    const char* line;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"tap 注册新店", "nothing on screen is \"注册新店\"; screen \"登录\"; elements: \"1 field: (手机号)\", \"2 field: (密码)\", \"3 登录\""},
      {"tap 99", "nothing on screen is \"99\""},
      {"type 登录 abc", "takes no text"},
      {"expect 店铺11", "\"店铺11\" is not on screen; screen \"登录\"; elements: "},
      {"wait until 店铺11 0.5", "\"店铺11\" did not show; screen \"登录\"; elements: "},
      {"wait while 登录 0.5", "\"登录\" is still on screen; screen \"登录\"; elements: "},
      {"wait soon", "\"soon\" is not a number of seconds"},
      {"press 好的", "no alert is showing"},
      {"swipe 1", "is not a row"},
      {"pick 1 一月", "is not a picker"},
      {"more", "there is no list on screen"},
      {"more right", "there is no list on screen"},
      {"more 注册新店 left", "no list on screen holds \"注册新店\"; screen \"登录\""},
      {"push [1]", "usage: push <JSON object>"},
      {"push {\"uri\":", "usage: push <JSON object>"},
      {"type 1 \"open", "a quote is not closed"},
      {"fly away", "unknown command \"fly\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NE(failureOf(c.line).find(c.says), std::string::npos) << failureOf(c.line);
  }
  // A payload nested past the bound is refused where the text is read, as a reply would be.
  const std::string deep = "push {\"uri\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_NE(failureOf(deep).find("usage: push <JSON object> (at most 512 levels deep)"), std::string::npos);
  platform::Application::shared().endEditing();
  EXPECT_NE(failureOf("return").find("no field has the keyboard"), std::string::npos);
  auto ran = interpreter.run("quit");
  ASSERT_TRUE(ran);
  EXPECT_EQ(*ran, Outcome::Quit);
}

// `more down` moves a list by what shows between its insets and what lies over its foot: a line
// that lay under the bar at its foot comes into view, none is passed over, and the way back up
// shows the first again. The bar is the list's inset, or a bar of buttons laid over the list.
TEST_F(CommandInterpreterTest, MoreDownShowsWhatLayUnderTheBarAtTheFoot) {
  struct Case {
    const char* name;
    bool barOverTheList;
  };
  for (const auto& c : {Case{"an inset at the foot", false}, Case{"a bar laid over the foot", true}}) {
    SCOPED_TRACE(c.name);
    auto top = platform::screen::topViewController();
    ASSERT_TRUE(top);
    const platform::Rect area = top->view()->bounds();
    auto list = std::make_shared<platform::ScrollView>(area);
    constexpr double kBar = 49;
    const platform::EdgeInsets inset{64, 0, c.barOverTheList ? 0 : kBar, 0};
    list->setContentSize({area.width(), area.height() * 4});
    list->setContentInset(inset);
    list->setContentOffset({0, -inset.top});
    const double seen = area.height() - inset.top - kBar;
    auto line = [&list](const std::string& text, double y) {
      auto label = std::make_shared<platform::Label>(platform::Rect(15, y, 200, 20));
      label->setText(text);
      list->addSubview(label);
      return label;
    };
    line("第一行", 0);
    auto underBar = line("压在底栏下", seen + 10);  // in view up to the bar's top edge, under the bar
    top->view()->addSubview(list);
    std::shared_ptr<platform::View> bar;
    if (c.barOverTheList) {
      bar = std::make_shared<platform::View>(platform::Rect(0, area.height() - kBar, area.width(), kBar));
      bar->setBackgroundColor(platform::Color::white(0.97));
      top->view()->addSubview(bar);
    }
    auto inView = [&](const platform::View& v) {
      const double from = list->contentOffset().y + inset.top, to = list->contentOffset().y + area.height() - kBar;
      return v.frame().minY() >= from && v.frame().maxY() <= to;
    };
    ASSERT_FALSE(inView(*underBar));
    run({"more 第一行 down"});
    EXPECT_EQ(list->contentOffset().y, -inset.top + seen);
    EXPECT_TRUE(inView(*underBar)) << list->contentOffset().y;
    run({"more 压在底栏下 up"});
    EXPECT_EQ(list->contentOffset().y, -inset.top);
    list->removeFromSuperview();
    if (bar) bar->removeFromSuperview();
  }
}

// A list ending above a bar clips what lies past its foot: a button there (a table's footer, a
// form's foot) is out of view, counted with the rows, and a command naming it is refused until
// `more` brings it up.
TEST_F(CommandInterpreterTest, AButtonPastAListsFootIsReachedThroughMore) {
  struct Case {
    const char* name;
    bool table;
  };
  for (const auto& c : {Case{"a table's footer", true}, Case{"a form's foot", false}}) {
    SCOPED_TRACE(c.name);
    auto top = platform::screen::topViewController();
    ASSERT_TRUE(top);
    const double width = top->view()->bounds().width();
    auto bar = std::make_shared<platform::View>(platform::Rect(0, 450, width, 60));
    bar->setBackgroundColor(platform::Color::white(0.97));
    top->view()->addSubview(bar);
    auto foot = std::make_shared<platform::View>(platform::Rect(0, 0, width, 300));
    auto note = std::make_shared<platform::Label>(platform::Rect(15, 10, 200, 20));
    note->setText("说明文字");
    foot->addSubview(note);
    int submitted = 0;
    auto submit = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 240, width - 30, 44));
    submit->setTitle("提交");
    submit->addAction(platform::kTouchUpInside, [&submitted](platform::Control&) { ++submitted; });
    foot->addSubview(submit);
    std::shared_ptr<platform::ScrollView> list;
    if (c.table) {
      auto table = std::make_shared<platform::TableView>(platform::Rect(0, 300, width, 150));
      table->setTableFooterView(foot);
      table->setClipsToBounds(true);
      list = table;
    } else {
      list = std::make_shared<platform::ScrollView>(platform::Rect(0, 300, width, 150));
      list->setClipsToBounds(true);
      list->setContentSize({width, 300});
      list->addSubview(foot);
    }
    top->view()->addSubview(list);
    list->layoutIfNeeded();
    interpreter.showScreen();
    const auto shown = interpreter.screen().text();
    EXPECT_NE(shown.find("说明文字"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(1 more rows out of view)"), std::string::npos) << shown;
    EXPECT_NE(failureOf("tap 提交").find("\"提交\" lies past the end of its list, out of view: `more` scrolls to it"), std::string::npos);
    EXPECT_EQ(submitted, 0);
    run({"more", "tap 提交"});
    EXPECT_EQ(submitted, 1);
    list->removeFromSuperview();
    bar->removeFromSuperview();
  }
}

// `help` and the commands come from one table: every command it lists runs (it may fail for want
// of its arguments, never as unknown), the ones joined by "|" each in its own right.
TEST_F(CommandInterpreterTest, EveryCommandHelpListsIsKnown) {
  std::istringstream help(MZCommandInterpreter::help());
  std::string line;
  std::vector<std::string> listed;
  while (std::getline(help, line)) {
    // A command's line starts with two blanks; the line saying what it does, with more.
    if (line.rfind("  ", 0) != 0 || line.rfind("   ", 0) == 0) continue;
    std::istringstream words(line);
    std::string word;
    bool next = true;
    while (words >> word) {
      if (next) listed.push_back(word);
      // An entry ends at a gap of two blanks; "a | b" lists two commands.
      const auto at = static_cast<std::size_t>(words.tellg());
      next = word == "|" || (at < line.size() && line.compare(at, 2, "  ") == 0);
    }
  }
  for (const char* command : {"tap", "wait", "push", "slow", "released", "touchdown", "dragoff", "release", "location", "quit"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), command), listed.end()) << command;
  }
  for (const auto& command : listed) {
    if (command == "quit") continue;
    auto ran = interpreter.run(command);
    EXPECT_TRUE(ran || ran.error().message.find("unknown command") == std::string::npos) << command << ": " << ran.error().message;
  }
  auto quit = interpreter.run("quit");
  ASSERT_TRUE(quit);
  EXPECT_EQ(*quit, Outcome::Quit);
}

TEST_F(CommandInterpreterTest, AFailingScriptStopsWithItsLineAndTheScreenItWasOn) {
  // A comment is skipped whole, even one whose quotes do not pair.
  std::istringstream script("# sign in \"unpaired\n\ntype 1 13800000000\ntap 注册新店\ntap 登录\n");
  std::ostringstream err;
  EXPECT_EQ(MZProgram::runScript(script, std::nullopt, out, err), MZProgram::kCommandFailed);
  EXPECT_NE(err.str().find("script line 4: tap 注册新店\n  nothing on screen is \"注册新店\"; screen \"登录\"; elements: \"1 field: 13800000000\""),
            std::string::npos)
      << err.str();
  EXPECT_TRUE(http->requests().empty()) << "the line after the failure did not run";

  std::istringstream good("expect 登录\nquit\ntap 注册新店\n");
  EXPECT_EQ(MZProgram::runScript(good, std::nullopt, out, err), 0);
}

TEST_F(CommandInterpreterTest, ScreensAreWrittenAsPictures) {
  const auto folder = mztest::TestEnvironment::home() / "screens";
  interpreter.setPngFolder(folder);
  interpreter.showScreen();
  run({"type 1 138"});
  interpreter.showScreen();  // the typed number changed the screen: a second picture
  for (const auto& file : {folder / "screen-0001.png", folder / "screen-0002.png"}) {
    SCOPED_TRACE(file.string());
    auto bytes = platform::readFile(file);
    ASSERT_TRUE(bytes);
    auto image = platform::ImageCodec::decodePNG(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
  }
  const auto shot = mztest::TestEnvironment::home() / "shot.png";
  auto ran = interpreter.run("png " + shot.string());
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_TRUE(platform::readFile(shot));
  // A folder that cannot be made is an error, not a crash.
  EXPECT_FALSE(interpreter.run("png " + (shot / "inside-a-file.png").string()));
}

TEST_F(CommandInterpreterTest, OutsideEventsMoveTheApplication) {
  auto& app = platform::Application::shared();
  app.becomeActive();
  run({"background"});
  EXPECT_EQ(app.applicationState(), platform::ApplicationState::Background);
  run({"foreground"});
  EXPECT_EQ(app.applicationState(), platform::ApplicationState::Active);
  EXPECT_NE(failureOf("open other://x").find("the application did not take other://x"), std::string::npos);
}

TEST_F(CommandInterpreterTest, TheLocationCommandPutsThePhoneAtAPlaceForTheScreensThatLocate) {
  struct Listener : platform::LocationManagerDelegate {
    std::vector<platform::LocationFix> fixes;
    void locationManagerDidUpdateLocations(platform::LocationManager&, const std::vector<platform::LocationFix>& f) override {
      fixes.insert(fixes.end(), f.begin(), f.end());
    }
  };
  auto listener = std::make_shared<Listener>();
  auto manager = platform::LocationManager::make();
  manager->setDelegate(listener);
  EXPECT_NE(failureOf("location 30.27 120.15").find("nothing on screen is asking for the position"), std::string::npos);
  manager->startUpdatingLocation();
  for (const char* refused : {"location 30.27", "location 91 120", "location 30 181", "location x 120",
                              "location 30 120 浙江省 杭州市"}) {
    EXPECT_NE(failureOf(refused).find("usage: location"), std::string::npos) << refused;
  }
  EXPECT_TRUE(listener->fixes.empty());

  run({"location 30.27 -120.5 浙江省 杭州市 西湖区 文三路"});
  ASSERT_EQ(listener->fixes.size(), 1u);
  EXPECT_DOUBLE_EQ(listener->fixes[0].latitude, 30.27);
  EXPECT_DOUBLE_EQ(listener->fixes[0].longitude, -120.5);
  std::optional<platform::Result<std::vector<platform::Placemark>>> answer;
  platform::Geocoder::reverseGeocodeLocation(listener->fixes[0], [&](auto marks) { answer = std::move(marks); });
  settle();
  ASSERT_TRUE(answer && *answer);
  ASSERT_EQ((*answer)->size(), 1u);
  const auto& place = (*answer)->front();
  EXPECT_EQ(place.administrativeArea, "浙江省");
  EXPECT_EQ(place.locality, "杭州市");
  EXPECT_EQ(place.subLocality, "西湖区");
  EXPECT_EQ(place.thoroughfare, "文三路");

  // Without names the place has none to tell.
  run({"location 31 121"});
  answer.reset();
  platform::Geocoder::reverseGeocodeLocation(listener->fixes.back(), [&](auto marks) { answer = std::move(marks); });
  settle();
  ASSERT_TRUE(answer && *answer);
  EXPECT_TRUE((*answer)->empty());
}

TEST_F(CommandInterpreterTest, ABuyerMessageAndATokenErrorGoToTheLocalPlatformOnlyWhenOneIsSet) {
  unsetenv(MZCommandInterpreter::kPlatformUrlVariable);
  EXPECT_NE(failureOf("buyer 501 你好").find("MZ_LOCAL_PLATFORM_URL is not set"), std::string::npos);
  EXPECT_NE(failureOf("token-error").find("MZ_LOCAL_PLATFORM_URL is not set"), std::string::npos);

  setenv(MZCommandInterpreter::kPlatformUrlVariable, "http://127.0.0.1:8099/", 1);
  http->on("POST", "/buyer-message").json(json::object()).once();
  http->on("POST", "/buyer-message").reply(500, "text/plain", "down");
  run({"buyer 501 \"在吗 还有货吗\""});
  EXPECT_NE(failureOf("buyer 买家A 你好").find("failed: Request failed: status 500"), std::string::npos);
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[0].url, "http://127.0.0.1:8099/buyer-message");
  EXPECT_EQ(json::parse(http->requests()[0].body), (json{{"buyer", 501}, {"text", "在吗 还有货吗"}}));
  EXPECT_EQ(json::parse(http->requests()[1].body), (json{{"buyer", "买家A"}, {"text", "你好"}}));

  http->on("POST", "/token-error").json(json{{"armed", true}}).once();
  http->on("POST", "/token-error").reply(404, "text/plain", "no such entry");
  run({"token-error"});
  EXPECT_EQ(http->requests().back().url, "http://127.0.0.1:8099/token-error");
  EXPECT_NE(failureOf("token-error").find("the token error to http://127.0.0.1:8099/token-error failed"), std::string::npos);
  EXPECT_NE(failureOf("token-error now").find("usage: token-error"), std::string::npos);
  EXPECT_EQ(http->requests().size(), 4u) << "a command with a wrong usage sends nothing";
  unsetenv(MZCommandInterpreter::kPlatformUrlVariable);
}

TEST_F(CommandInterpreterTest, TheDesktopClientAndTheReceptionStateAreChangedOnTheLocalPlatform) {
  setenv(MZCommandInterpreter::kPlatformUrlVariable, "http://127.0.0.1:8099", 1);
  http->on("POST", "/desktop-client").json(json::object());
  http->on("POST", "/reception-state").json(json::object());
  run({"desktop login", "desktop logout", "reception 2"});
  ASSERT_EQ(http->requests().size(), 3u);
  EXPECT_EQ(json::parse(http->requests()[0].body), (json{{"login", true}}));
  EXPECT_EQ(json::parse(http->requests()[1].body), (json{{"login", false}}));
  EXPECT_EQ(json::parse(http->requests()[2].body), (json{{"state", 2}}));
  for (const char* wrong : {"desktop", "desktop on", "reception", "reception 3", "reception busy", "reception 1 2"}) {
    EXPECT_NE(failureOf(wrong).find("usage:"), std::string::npos) << wrong;
  }
  EXPECT_EQ(http->requests().size(), 3u) << "a command with a wrong usage sends nothing";
  unsetenv(MZCommandInterpreter::kPlatformUrlVariable);
}

TEST_F(CommandInterpreterTest, ASlowReplyIsAskedOfTheLocalPlatform) {
  setenv(MZCommandInterpreter::kPlatformUrlVariable, "http://127.0.0.1:8099", 1);
  http->on("POST", "/slow-reply").json(json::object()).once();
  run({"slow pay.withdraw.apply/1.0.1/add 2.5"});
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(http->requests()[0].url, "http://127.0.0.1:8099/slow-reply");
  EXPECT_EQ(json::parse(http->requests()[0].body), (json{{"method", "pay.withdraw.apply/1.0.1/add"}, {"seconds", 2.5}}));
  for (const char* wrong : {"slow", "slow pay.withdraw.apply/1.0.1/add", "slow pay.withdraw.apply/1.0.1/add soon", "slow m 1 2"}) {
    EXPECT_NE(failureOf(wrong).find("usage: slow"), std::string::npos) << wrong;
  }
  EXPECT_EQ(http->requests().size(), 1u) << "a command with a wrong usage sends nothing";
  unsetenv(MZCommandInterpreter::kPlatformUrlVariable);
}

// A reply the local platform gives instead of the method's own: the rest of the line as typed,
// quotes and blanks kept, JSON or not.
TEST_F(CommandInterpreterTest, ABadReplyIsAskedOfTheLocalPlatformAsTyped) {
  setenv(MZCommandInterpreter::kPlatformUrlVariable, "http://127.0.0.1:8099", 1);
  http->on("POST", "/bad-reply").json(json::object());
  run({R"(bad-reply pay.customer.user.card.list/1.0.0/get {"response": {"bank": "没有"}})",
       "bad-reply withdrawal/amount <html>busy</html>"});
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[0].url, "http://127.0.0.1:8099/bad-reply");
  EXPECT_EQ(json::parse(http->requests()[0].body),
            (json{{"method", "pay.customer.user.card.list/1.0.0/get"}, {"reply", R"({"response": {"bank": "没有"}})"}}));
  EXPECT_EQ(json::parse(http->requests()[1].body), (json{{"method", "withdrawal/amount"}, {"reply", "<html>busy</html>"}}));
  for (const char* wrong : {"bad-reply", "bad-reply m"}) {
    EXPECT_NE(failureOf(wrong).find("usage: bad-reply"), std::string::npos) << wrong;
  }
  EXPECT_EQ(http->requests().size(), 2u) << "a command with a wrong usage sends nothing";
  unsetenv(MZCommandInterpreter::kPlatformUrlVariable);
}

// A reply held by the local platform until the script answers it: the hold, then its release.
TEST_F(CommandInterpreterTest, AHeldReplyIsAskedOfTheLocalPlatformAndReleasedByAnswer) {
  setenv(MZCommandInterpreter::kPlatformUrlVariable, "http://127.0.0.1:8099", 1);
  http->on("POST", "/slow-reply").json(json::object()).once();
  http->on("POST", "/release-reply").json(json::object()).once();
  run({"slow mzv.items.onsale/1.0.0/get held", "answer mzv.items.onsale/1.0.0/get"});
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[0].url, "http://127.0.0.1:8099/slow-reply");
  EXPECT_EQ(json::parse(http->requests()[0].body), (json{{"method", "mzv.items.onsale/1.0.0/get"}, {"held", true}}));
  EXPECT_EQ(http->requests()[1].url, "http://127.0.0.1:8099/release-reply");
  EXPECT_EQ(json::parse(http->requests()[1].body), (json{{"method", "mzv.items.onsale/1.0.0/get"}}));
  for (const char* wrong : {"answer", "answer a b"}) EXPECT_NE(failureOf(wrong).find("usage: answer"), std::string::npos) << wrong;
  // The platform refuses to release what it does not hold: the command fails.
  http->on("POST", "/release-reply").json({{"error", "no answer of m is held"}}, 404).once();
  EXPECT_FALSE(interpreter.run("answer m"));
  unsetenv(MZCommandInterpreter::kPlatformUrlVariable);
}

TEST(ProgramLaunch, TheMonitoringStartsFirstAndADeviceTokenGivenByCommandIsRegistered) {
  constexpr const char* kRegister = "/gw/entry/mzvpartner.app.active/1.0.0/set";
  mztest::ScriptedHttp http;
  shelltest::launchPings(*http);
  shelltest::noAdvertisement(*http);
  http->on("POST", kRegister).json({{"response", {{"is_success", "1"}}}});
  ASSERT_TRUE(MZProgram::launch(accounttest::testConfig()));
  const auto started = platform::StartupKits::shared()->calls();
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front(), (platform::StartupKits::Call{"startPerformanceMonitoring", {MZAppDelegate::kPerformanceAppId}}));

  std::ostringstream out;
  MZCommandInterpreter interpreter{out};
  auto ran = interpreter.run("device-token \"<0a1b 2c3d>\"");
  ASSERT_TRUE(ran) << ran.error().message;
  mztest::settle();
  EXPECT_EQ(MZPushRegistration::sharedInstance().storedToken(), "0a1b2c3d");
  std::vector<std::string> registered;
  for (const auto& r : http->requests()) {
    if (r.path == kRegister) registered.push_back(r.parameters().at("device_token"));
  }
  EXPECT_EQ(registered, std::vector<std::string>{"0a1b2c3d"});
  auto usage = interpreter.run("device-token");
  ASSERT_FALSE(usage);
  EXPECT_NE(usage.error().message.find("usage: device-token <token>"), std::string::npos);
}

TEST(CommandWords, BlanksSeparateAndQuotesKeepThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"tap 3", {"tap", "3"}},
      {"  type\t2  \"小 明\" ", {"type", "2", "小 明"}},
      {"expect \"say \\\"hi\\\"\"", {"expect", "say \"hi\""}},
      {"type 1 \"\"", {"type", "1", ""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto words = MZCommandInterpreter::split(c.line);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, c.words);
  }
}

TEST(ProgramArguments, ScriptPicturesAndHelp) {
  auto options = MZProgram::parseArguments({"--script", "a.txt", "--png-dir", "shots"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->script, std::filesystem::path("a.txt"));
  EXPECT_EQ(options->pngFolder, std::filesystem::path("shots"));
  EXPECT_TRUE(MZProgram::parseArguments({"--help"})->help);
  EXPECT_EQ(MZProgram::parseArguments({"--script"}).error().message, "--script needs a value");
  EXPECT_EQ(MZProgram::parseArguments({"--fast"}).error().message, "unknown argument \"--fast\"");
}

TEST(ProgramArguments, AScriptThatIsAFolderOrMissingIsRefused) {
  const auto home = mztest::TestEnvironment::home();
  ASSERT_TRUE(platform::writeFileAtomically(home / "script.txt", "quit\n"));
  struct Case {
    std::filesystem::path path;
    std::string says;  // empty: opened
  };
  const std::vector<Case> cases = {
      {home, "cannot read the script " + home.string() + ": it is a folder"},
      {home / "absent.txt", "cannot read the script " + (home / "absent.txt").string()},
      {home / "script.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::ifstream script;
    auto opened = MZProgram::openScript(c.path, script);
    if (c.says.empty()) {
      ASSERT_TRUE(opened) << opened.error();
      std::string line;
      EXPECT_TRUE(std::getline(script, line));
      EXPECT_EQ(line, "quit");
    } else {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error().message, c.says);
    }
  }
}

// Each command help lists says, on the line under it, what it does; the usage says how to start.
TEST(ProgramHelp, EachCommandSaysWhatItDoes) {
  std::istringstream help(MZCommandInterpreter::help());
  std::vector<std::string> lines;
  for (std::string line; std::getline(help, line);) lines.push_back(line);
  std::size_t commands = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("  ", 0) != 0 || lines[i].rfind("   ", 0) == 0) continue;
    ++commands;
    ASSERT_LT(i + 1, lines.size()) << lines[i];
    EXPECT_EQ(lines[i + 1].rfind("      ", 0), 0u) << lines[i] << " says nothing of what it does";
    EXPECT_NE(lines[i + 1].find_first_not_of(' '), std::string::npos) << lines[i];
  }
  EXPECT_GT(commands, 30u);
  const auto usage = MZProgram::usage();
  for (const char* said : {"--verbose", "--log FILE", "scripts/run", "local-platform --env-file", "MZ_HOME"}) {
    EXPECT_NE(usage.find(said), std::string::npos) << said;
  }
}

// A pipe's reader sees what the program wrote once it is flushed: `help` reaches it at once, not with
// the next command's output.
TEST(ProgramHelp, TheListReachesAPipeAtOnce) {
  struct Pipe : std::stringbuf {
    std::string delivered;
    int sync() override {
      delivered = str();
      return 0;
    }
  } pipe;
  std::ostream out(&pipe);
  MZCommandInterpreter interpreter{out};
  ASSERT_TRUE(interpreter.run("help"));
  EXPECT_NE(pipe.delivered.find("lists the commands / ends the program"), std::string::npos) << pipe.delivered;
}

TEST(ProgramArguments, TheLogFileAndVerbose) {
  auto options = MZProgram::parseArguments({"--log", "run.log", "--verbose"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->logFile, std::filesystem::path("run.log"));
  EXPECT_TRUE(options->verbose);
  EXPECT_FALSE(MZProgram::parseArguments({})->verbose);
  EXPECT_EQ(MZProgram::parseArguments({"--log"}).error().message, "--log needs a value");
}

// The terminal keeps to the screens: the log's every line goes to its file, and to the terminal
// only its warnings and errors, or every line when asked; a log that cannot be written stays whole
// on the terminal. A log grown too large at start is moved aside.
TEST(ProgramLog, EveryLineGoesToTheFileAndTheTerminalShowsWarningsUnlessVerbose) {
  const auto home = mztest::TestEnvironment::home();
  struct Case {
    const char* name;
    std::filesystem::path file;
    bool verbose;
    std::vector<std::string> terminal;  // what the terminal shows of the lines below
    std::vector<std::string> file_lines;
  };
  const std::vector<Case> cases = {
      {"quiet", home / "logs" / "quiet.log", false, {"[warning] w", "[error] e"},
       {"[debug] d", "[info] i", "[warning] w", "[error] e"}},
      {"verbose", home / "logs" / "verbose.log", true, {"[debug] d", "[info] i", "[warning] w", "[error] e"},
       {"[debug] d", "[info] i", "[warning] w", "[error] e"}},
      {"unwritable", home, false, {"[debug] d", "[info] i", "[warning] w", "[error] e"}, {}},
  };
  auto previous = platform::setLogSink({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream terminal;
    MZProgram::startLog(c.file, c.verbose, terminal);
    platform::log(platform::LogLevel::Debug, "d");
    platform::logInfo("i");
    platform::logWarning("w");
    platform::logError("e");
    std::vector<std::string> shown;
    std::istringstream lines(terminal.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("(cannot write the log to ", 0) != 0) shown.push_back(line);
    }
    EXPECT_EQ(shown, c.terminal);
    EXPECT_EQ(terminal.str().find("(cannot write the log") != std::string::npos, c.file_lines.empty());
    if (c.file_lines.empty()) continue;
    std::ifstream written(c.file);
    std::vector<std::string> inFile;
    for (std::string line; std::getline(written, line);) inFile.push_back(line);
    EXPECT_EQ(inFile, c.file_lines);
  }
  // Past its bound the log is moved aside at start and a new one begun.
  const auto big = home / "logs" / "big.log";
  ASSERT_TRUE(platform::writeFileAtomically(big, std::string(MZProgram::kLogRotateBytes + 1, 'x')));
  std::ostringstream terminal;
  MZProgram::startLog(big, false, terminal);
  platform::logInfo("fresh");
  platform::setLogSink(std::move(previous));
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(big.string() + ".1")), MZProgram::kLogRotateBytes + 1);
  std::ifstream fresh(big);
  std::string first;
  ASSERT_TRUE(std::getline(fresh, first));
  EXPECT_EQ(first, "[info] fresh");
}

// A pipe that writes faster than commands run fills at most the queue's limit; the reader then
// waits, and every line still arrives, in order, followed by the end of the input.
TEST(ProgramInput, APipedInputWaitsWhileTheQueueIsFull) {
  const std::size_t total = 3 * MZProgram::InputLines::kLimit;
  std::string text;
  for (std::size_t i = 0; i < total; ++i) text += "show " + std::to_string(i) + "\n";
  std::istringstream in(text);
  MZProgram::InputLines lines;
  std::thread reader([&] { MZProgram::readLines(in, lines); });
  ASSERT_TRUE(mztest::runUntil([&] { return lines.waiting() == MZProgram::InputLines::kLimit; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(lines.waiting(), MZProgram::InputLines::kLimit) << "the reader went on past the limit";
  for (std::size_t i = 0; i < total; ++i) {
    std::optional<std::string> line;
    ASSERT_TRUE(mztest::runUntil([&] { return (line = lines.next()).has_value(); }));
    ASSERT_EQ(*line, "show " + std::to_string(i));
    EXPECT_LE(lines.waiting(), MZProgram::InputLines::kLimit);
  }
  reader.join();
  EXPECT_EQ(lines.next(), "quit");
}

}  // namespace
