/*
 * Drives the return address screen by touches and typing in a window with stubbed endpoints, then
 * tests the address record and its service without a screen. A screen test stubs a reply, calls
 * open(), acts, calls settle() and reads fields, alerts, toasts and request counts. The screen
 * keeps the loaded address in dataSource and the edited one in newdataSource, and several tests
 * change the latter directly to reach states that are awkward to type. The region tree sits in one
 * shared picker, so SetUp refills it before each test and a test that needs other regions replaces
 * it.
 */
#include <gtest/gtest.h>

#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenText.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZReturnAddressController.h"
#include "ui/MZNotificationManager.h"
#include "web/MZWebViewController.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using C = MZReturnAddressController;

constexpr const char* kGet = "/gw/oauthentry/mzv.shop.returnaddress/1.0.0/get";
constexpr const char* kSave = "/gw/oauthentry/mzv.shop.returnaddress/1.0.0/save";
constexpr const char* kRegions = "/gw/oauthentry/mzv.regions/1.0.0/get";

// county is json so that a case can send the id as a number, as text or empty. The "area" text
// differs from the tree's names on purpose, which shows which of the two the screen displays.
json address(json county = 330106) {
  return {{"response",
           {{"id", 3}, {"mzv_id", 7}, {"contact_name", "张三"}, {"phone1", "0571"}, {"phone2", "88886666"},
            {"notice_mobile", "13900000000"}, {"county_id", county}, {"area", "旧的地区文字"},
            {"address", "文三路1号"}}}};
}

json record(long long id, long long parent, const std::string& name) {
  return {{"id", id}, {"parent_id", parent}, {"name", name}};
}

class ReturnAddressTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    // root lies under the tested screen, so the tests can tell that the screen has closed by root
    // being on top again.
    root = std::make_shared<platform::ViewController>();
    nav = platform::NavigationController::make(root);
    ui::showInWindow(nav);
    // Sends the service's messages to the notification manager, which makes them readable through
    // ui::windowOverlayTexts().
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    // The shared tree: 浙江 杭州 (西湖, 上城) and 江苏 南京 (玄武).
    MZAddressPicker::sharedAddressPicker()->setTree(AreaModel::fromServer(json::array(
        {record(330000, 0, "浙江省"), record(330100, 330000, "杭州市"), record(330106, 330100, "西湖区"),
         record(330102, 330100, "上城区"), record(320000, 0, "江苏省"), record(320100, 320000, "南京市"),
         record(320102, 320100, "玄武区")})));
  }
  void TearDown() override {
    // The handler was set through a static call and would otherwise stay in place after this test.
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  void open() {
    // Each call builds a new screen and so loads the address again. The saved list is not cleared
    // in between.
    screen = std::make_shared<C>();
    // The block notes whether root is already on top when it runs, which records the order of
    // closing and reporting.
    screen->setSaveAddressSuccessBlock([this] { saved.push_back(nav->viewControllers().back() == root); });
    nav->pushViewController(screen, false);
    settle();
  }
  // Pending work runs first, then the clock moves past the push or pop animation. Stopping after
  // the first step could leave a transition half done.
  void settle() {
    mztest::settle();
    ui::advance(platform::ViewController::kTransitionDuration);
  }
  // The tag must belong to a text field of the open screen, since the pointer is used without a
  // check.
  platform::TextField& field(long tag) { return *screen->textFieldWithTag(tag); }
  // The street address lives in a text view, not a text field, so its tag cannot go through
  // field().
  std::string text(long tag) { return tag == C::kAddressTag ? screen->addressView()->text() : field(tag).text(); }
  std::size_t count(const char* path) { return requestsTo(path).size(); }
  // Replaces a field's text as a person would and leaves the field.
  void retype(long tag, const std::string& value) {
    // A failed ASSERT leaves only this helper. The calling test goes on, so its later failures may
    // just follow from this one.
    ASSERT_TRUE(ui::eraseText(field(tag)));
    if (!value.empty()) {
      ASSERT_TRUE(ui::type(field(tag), value));
    }
    field(tag).resignFirstResponder();
  }
  // No alert gives an empty optional, which compares unequal to any text instead of failing on a
  // null alert.
  std::optional<std::string> alertMessage() {
    auto alert = ui::visibleAlert();
    return alert ? std::optional(alert->message) : std::nullopt;
  }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<C> screen;
  std::vector<bool> saved;  // whether the screen had closed when the block ran
};

TEST_F(ReturnAddressTest, TheAddressFillsTheFiveRowsWithItsRegionNamedByTheTree) {
  http->on("POST", kGet).json(address());
  open();
  EXPECT_EQ(text(C::kNameTag), "张三");
  EXPECT_EQ(text(C::kPhone1Tag), "0571");
  EXPECT_EQ(text(C::kPhone2Tag), "88886666");
  EXPECT_EQ(text(C::kAreaTag), "浙江省 杭州市 西湖区");  // from the tree, not the stored text
  EXPECT_EQ(text(C::kAddressTag), "文三路1号");
  EXPECT_EQ(text(C::kNoticeTag), "13900000000");
  EXPECT_EQ(screen->tableView->numberOfRows(0), 5);
  // Row 3 is the tall one; row 0 has the plain height.
  EXPECT_EQ(*screen->viewModel->heightForRow(*screen->tableView, {0, 3}), 72);
  EXPECT_EQ(*screen->viewModel->heightForRow(*screen->tableView, {0, 0}), 44);
  // The tree from SetUp knows 330106, so naming the region costs no request.
  EXPECT_EQ(count(kRegions), 0u);
  EXPECT_EQ(screen->footerLabel->pageLinks(), std::vector<std::string>{"查看详情"});
}

TEST_F(ReturnAddressTest, ARegionTheTreeLacksIsAskedOfThePlatform) {
  // district and city are what the lookup must send as id and parent_id. The city is the district
  // with its last two digits set to zero, so 330127 gives 330100 and 990101 gives 990100. An empty
  // county gives "0" for both.
  struct Case {
    const char* what;
    json county;
    const char* district;
    const char* city;
    json regions;  // the platform's answer
    const char* area;
    std::vector<std::string> toasts;
  };
  const json found = json::array({record(330000, 0, "浙江省"), record(330100, 330000, "杭州市"), record(330127, 330100, "淳安县")});
  const std::vector<Case> cases = {
      {"found by the platform", "330127", "330127", "330100", found, "浙江省 杭州市 淳安县", {}},
      {"a number", 330127, "330127", "330100", found, "浙江省 杭州市 淳安县", {}},
      {"not found", "990101", "990101", "990100", json::array(), C::kAreaPlaceholder, {"找不到该地区"}},
      {"empty", "", "0", "0", json::array(), C::kAreaPlaceholder, {"找不到该地区"}},
  };
  // The stubs are kept by reference so that each case can swap in its own reply.
  auto& regions = http->on("POST", kRegions);
  auto& get = http->on("POST", kGet);
  for (const auto& c : cases) {
    regions.json({{"response", {{"regions", c.regions}}}});
    get.json(address(c.county));
    const auto before = count(kRegions);
    open();
    const auto asked = requestsTo(kRegions);
    // Guards asked[before] below, which is the first region request made by this opening.
    ASSERT_GT(asked.size(), before) << c.what;
    const auto lookup = asked[before].parameters();
    EXPECT_EQ(lookup.at("level"), "4") << c.what;
    EXPECT_EQ(lookup.at("id"), c.district) << c.what;
    EXPECT_EQ(lookup.at("parent_id"), c.city) << c.what;
    // Only a found district refreshes the whole list.
    EXPECT_EQ(asked.size(), before + (c.toasts.empty() ? 2 : 1)) << c.what;
    EXPECT_EQ(text(C::kAreaTag), c.area) << c.what;
    EXPECT_EQ(ui::windowOverlayTexts(), c.toasts) << c.what;
    // The loaded copy receives the resolved text too. Filling only the edited copy would leave the
    // two with different texts.
    EXPECT_EQ(screen->dataSource.area, c.area);
    // Lets the toast run out, because the next case compares the complete list of visible toasts.
    ui::advance(5);
    nav->popToRootViewController(false);
    settle();
    // The refresh after a found district can bring 330127 into the shared tree. Emptying it makes
    // the next case ask the platform again.
    MZAddressPicker::sharedAddressPicker()->setTree(AreaModel());
  }
}

TEST_F(ReturnAddressTest, AnUnchangedAddressClosesWithoutSaving) {
  http->on("POST", kGet).json(address());
  open();
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(count(kSave), 0u);
  EXPECT_EQ(nav->viewControllers().back(), root);
  // The block reports a save, so closing without one must not run it.
  EXPECT_TRUE(saved.empty());
}

TEST_F(ReturnAddressTest, AChangedAddressIsSavedThenTheBlockRunsAfterClosing) {
  http->on("POST", kGet).json(address());
  // The reply changes from an error to "is_success": false and then to true, while the same screen
  // stays open and is saved three times.
  auto& save = http->on("POST", kSave).json({{"error_response", {{"code", 50002}, {"msg", "手机号不正确"}}}});
  open();
  retype(C::kNoticeTag, "13800000000");
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(nav->viewControllers().back(), screen);  // refused: the screen stays with its values
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"手机号不正确"});
  EXPECT_EQ(text(C::kNoticeTag), "13800000000");
  EXPECT_TRUE(saved.empty());
  save.json({{"response", {{"is_success", false}}}});
  // The first toast has to disappear, or the list read below would hold two messages.
  ui::advance(5);
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"服务器请求错误"});  // no success is a failure
  EXPECT_TRUE(saved.empty());
  save.json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  // Two refused attempts and the successful one. Stopping here on a wrong count keeps the checks
  // below from reading some other request.
  ASSERT_EQ(count(kSave), 3u);
  const auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent.at("notice_mobile"), "13800000000");
  // The county came as the number 330106 and goes back as text.
  EXPECT_EQ(sent.at("county_id"), "330106");
  EXPECT_EQ(sent.at("phone1"), "0571");
  // What is sent is the text made from the tree, not the older text that was loaded.
  EXPECT_EQ(sent.at("area"), "浙江省 杭州市 西湖区");
  EXPECT_EQ(sent.at("contact_name"), "张三");
  // One entry with the value true: the block ran once, and root was already on top by then.
  EXPECT_EQ(saved, std::vector<bool>{true});
}

TEST_F(ReturnAddressTest, AnAddressThatDoesNotMapIsAnErrorAndTheFormStaysAsItWas) {
  auto reply = address();
  // A single missing field is enough to reject the reply as a whole. The name is still in it, yet
  // the name field below stays empty.
  reply["response"].erase("county_id");
  http->on("POST", kGet).json(reply);
  open();
  EXPECT_EQ(text(C::kNameTag), "");
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"服务器请求错误"});
  auto mapped = MZReturnAddressService::addressFromReply(reply);
  ASSERT_FALSE(mapped);
  EXPECT_EQ(mapped.error().code, MZReturnAddressService::kMappingError);
  // A text, a null and an absent "response" end in the same mapping error as the incomplete
  // address.
  for (const json& bad : {json{{"response", "地址"}}, json{{"response", nullptr}}, json::object()}) {
    EXPECT_EQ(MZReturnAddressService::addressFromReply(bad).error().code, MZReturnAddressService::kMappingError) << bad;
  }
}

TEST_F(ReturnAddressTest, NoAddressYetIsSilentAndTheFormStartsEmpty) {
  // This code is the server's way of saying that no address has been set, so the screen shows no
  // toast for it, unlike for the failures in the other tests.
  http->on("POST", kGet).json({{"error_response", {{"code", 50000}, {"msg", "未设置退货地址"}}}});
  open();
  EXPECT_TRUE(ui::windowOverlayTexts().empty());
  EXPECT_EQ(text(C::kNameTag), "");
  EXPECT_EQ(text(C::kAreaTag), "");
  ASSERT_TRUE(ui::tapButton("保存"));
  // Nothing was typed, yet the button alerts instead of closing. The first field checked is the
  // name.
  EXPECT_EQ(alertMessage(), "收货人姓名不能为空");
}

TEST_F(ReturnAddressTest, ATouchOnAFieldsRowBesideItsFieldLeavesThePlaceholdersReadable) {
  // A row that holds fields is not chosen: a grey highlight would stay under their pale placeholders.
  http->on("POST", kGet).json({{"error_response", {{"code", 50000}, {"msg", "未设置退货地址"}}}});
  open();
  // Rows 2 and 3 are left out. Choosing row 2 opens the region picker.
  for (const long row : {0, 1, 4}) {
    ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, row}));
    // The capture comes after settling, so it sees a highlight that stays and not one that is just
    // passing.
    settle();
    EXPECT_EQ(platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared).warnings,
              std::vector<std::string>{})
        << "row " << row;
  }
}

TEST_F(ReturnAddressTest, TheAddressIsLoadedOnceSoTheHelpPageKeepsWhatWasTyped) {
  // Registered before the link is followed, so that the link can lead to a web screen on the same
  // navigation stack.
  MZWebViewController::registerScreens();
  http->on("GET", "/forum.php").reply(200, "text/html", "<html><body>退货地址说明</body></html>");
  http->on("POST", kGet).json(address());
  open();
  // The typed name is the witness: a second load on return would put 张三 back in its place.
  retype(C::kNameTag, "李四");
  ASSERT_TRUE(screen->footerLabel->followPageLink(0));
  settle();
  auto help = std::dynamic_pointer_cast<MZWebViewController>(nav->viewControllers().back());
  ASSERT_TRUE(help);
  EXPECT_NE(help->loadUrl().find("tid=1003"), std::string::npos);
  EXPECT_NE(help->loadUrl().find("access_token=tok"), std::string::npos);
  // The first and the last match coincide only when the token appears a single time. The line
  // before has already ruled out that both are missing.
  EXPECT_EQ(help->loadUrl().find("access_token=tok"), help->loadUrl().rfind("access_token=tok"));  // once
  nav->popViewController(false);
  settle();
  EXPECT_EQ(count(kGet), 1u);
  EXPECT_EQ(text(C::kNameTag), "李四");
  // The edit must survive in the model as well as in the visible field, since saving reads from
  // the model.
  EXPECT_EQ(screen->newdataSource.contact_name, "李四");
}

TEST_F(ReturnAddressTest, TheChecksNameTheFirstMissingFieldAndAPlaceholderRegionIsNone) {
  // change edits newdataSource directly, which allows missing values as well as empty ones.
  struct Case {
    const char* what;
    std::function<void(MZReturnAddressModel&)> change;
    const char* message;  // nothing: the address is sent
  };
  // The order of the checks is name, phone, region, street, notice mobile. The first case breaks
  // two of them and must name only the first. A region needs its district id as well as its text,
  // so 宁波市 without a county_id counts as none.
  const std::vector<Case> cases = {
      {"no name and no phone", [](auto& a) { a.contact_name = ""; a.phone2.reset(); }, "收货人姓名不能为空"},
      {"no phone", [](auto& a) { a.phone2 = ""; }, "联系电话不能为空"},
      {"no region text", [](auto& a) { a.area.reset(); }, "联系地址不能为空"},
      {"the placeholder", [](auto& a) { a.area = C::kAreaPlaceholder; a.county_id.reset(); }, "联系地址不能为空"},
      {"a region without its district", [](auto& a) { a.area = "浙江省 宁波市 "; a.county_id.reset(); }, "联系地址不能为空"},
      {"no street", [](auto& a) { a.address = ""; }, "详细地址不能为空"},
      {"no notice mobile", [](auto& a) { a.notice_mobile.reset(); }, "手机号码不能为空"},
      {"no first phone part", [](auto& a) { a.phone1.reset(); a.contact_name = "王五"; }, nullptr},
  };
  auto& get = http->on("POST", kGet).json(address());
  http->on("POST", kSave).json({{"response", {{"is_success", true}}}});
  for (const auto& c : cases) {
    get.json(address());
    open();
    // Must follow open(), because the load fills newdataSource and would overwrite the change.
    c.change(screen->newdataSource);
    const auto saves = count(kSave);
    ASSERT_TRUE(ui::tapButton("保存")) << c.what;
    settle();
    if (c.message) {
      EXPECT_EQ(alertMessage(), c.message) << c.what;
      EXPECT_EQ(ui::visibleAlert()->buttons, std::vector<std::string>{"OK"});
      // The alert has to be dismissed, or it would still be the visible one in the next case.
      ASSERT_TRUE(ui::pressAlertButton("OK"));
      EXPECT_EQ(count(kSave), saves) << c.what;
    } else {
      ASSERT_EQ(count(kSave), saves + 1) << c.what;
      // The first phone part is optional: when missing it is sent as an empty text and does not
      // stop the save.
      EXPECT_EQ(http->requests().back().parameters().at("phone1"), "");
    }
    // A refused case leaves its screen open, while the case that was sent has closed it already.
    // Either way the next case starts from root.
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(ReturnAddressTest, PhoneFieldsRefuseTextPastTheirLimits) {
  http->on("POST", kGet).json({{"error_response", {{"code", 50000}, {"msg", "未设置退货地址"}}}});
  open();
  struct Case {
    long tag;
    const char* fits;
    const char* next;
  };
  // Each text fills its field exactly: 4 characters for the first phone part, 11 for the second
  // and 11 for the notice mobile. One more must be refused.
  for (const auto& c : {Case{C::kPhone1Tag, "0571", "1"}, Case{C::kPhone2Tag, "88886666123", "4"},
                        Case{C::kNoticeTag, "13900000000", "5"}}) {
    ASSERT_TRUE(ui::type(field(c.tag), c.fits)) << c.tag;
    EXPECT_FALSE(ui::type(field(c.tag), c.next)) << c.tag;
    EXPECT_EQ(text(c.tag), c.fits);
    ASSERT_TRUE(ui::eraseText(field(c.tag)));
    // Text inserted in one piece is refused as a whole, not cut to fit: the 5 characters "05711"
    // leave the field empty.
    EXPECT_FALSE(field(c.tag).insertText(std::string(c.fits) + c.next)) << "pasted as a whole";
    EXPECT_EQ(text(c.tag), "");
  }
  ASSERT_TRUE(ui::type(field(C::kNameTag), "一个很长很长很长很长很长很长的名字"));  // no limit
  // A line break ends the address and goes nowhere.
  ASSERT_TRUE(ui::type(*screen->addressView(), "文三路"));
  EXPECT_FALSE(screen->addressView()->insertText("\n"));
  EXPECT_FALSE(screen->addressView()->isFirstResponder());
  // The model has the text once the address view has given up the focus.
  EXPECT_EQ(screen->newdataSource.address, "文三路");
}

TEST_F(ReturnAddressTest, TheBackButtonAsksOnlyWhenSomethingChanged) {
  http->on("POST", kGet).json(address());
  open();
  // The picker confirming the region the address already had changes nothing.
  EXPECT_FALSE(ui::type(field(C::kAreaTag), "x"));  // never typed
  // Row 2 opens the picker, and confirming it at once brings back 330106, the district the address
  // already had.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 2}));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(screen->newdataSource.county_id, "330106");
  // tapBack() is true when the screen may go and false when it stays to ask.
  ASSERT_TRUE(ui::tapBack(*nav));
  settle();
  EXPECT_EQ(nav->viewControllers().back(), root);

  // The first screen is gone, so this one loads the address anew and starts unchanged.
  open();
  retype(C::kPhone1Tag, "0572");
  EXPECT_FALSE(ui::tapBack(*nav));  // the screen stays to ask
  settle();
  EXPECT_EQ(alertMessage(), C::kLeaveQuestion);
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(nav->viewControllers().back(), screen);
  EXPECT_EQ(text(C::kPhone1Tag), "0572");
  // Cancelling does not use up the question: the next tap on the back button asks again.
  EXPECT_FALSE(ui::tapBack(*nav));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(nav->viewControllers().back(), root);
  // Leaving drops the edit, and neither screen sent a save.
  EXPECT_EQ(count(kSave), 0u);
}

TEST_F(ReturnAddressTest, ThePickerIsPresetByTheRegionsThreeNames) {
  struct Case {
    const char* what;
    const char* area;
    std::string shown;  // the wheel after the delay
  };
  // The text is split at spaces and needs exactly three names. "江苏省 南京 市 玄武区" gives four parts, so
  // the wheel stays on the first row of each column, as it does for the placeholder.
  const std::vector<Case> cases = {
      {"three names", "江苏省 南京市 玄武区", "江苏省/南京市/玄武区"},
      {"a name with a space", "江苏省 南京 市 玄武区", "浙江省/杭州市/西湖区"},
      {"the placeholder", C::kAreaPlaceholder, "浙江省/杭州市/西湖区"},
  };
  http->on("POST", kGet).json(address());
  open();
  for (const auto& c : cases) {
    // Set on the model and not in the field, because the picker's preset comes from newdataSource
    // and the field takes no typing.
    screen->newdataSource.area = c.area;
    EXPECT_FALSE(ui::type(field(C::kAreaTag), "x")) << "the region is never typed";
    ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 2}));
    // The preset reaches the wheel only after a short delay. Reading the rows at once would show
    // the state before it.
    ui::advance(0.31);
    auto wheel = MZAddressPicker::sharedAddressPicker()->pickerView();
    const auto title = [&](long component) {
      // An empty column shows as "-", which keeps the joined text comparable.
      return wheel->titleForRow(wheel->selectedRow(component), component).value_or("-");
    };
    EXPECT_EQ(title(0) + "/" + title(1) + "/" + title(2), c.shown) << c.what;
    // Cancelling closes the picker without taking the wheel's region over.
    ASSERT_TRUE(ui::pressAlertButton("取消"));
    settle();
  }
  // Confirming takes the names and the district's id.
  screen->newdataSource.area = C::kAreaPlaceholder;
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 2}));
  // Row 1 of the first column is 江苏省. The other two columns follow to its first city and district,
  // which is why 玄武区 comes out without being chosen.
  ASSERT_TRUE(MZAddressPicker::sharedAddressPicker()->pickerView()->spinToRow(1, 0));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(text(C::kAreaTag), "江苏省 南京市 玄武区");
  EXPECT_EQ(screen->newdataSource.county_id, "320102");
}

TEST_F(ReturnAddressTest, TheKeyboardScrollsTheFieldBeingTypedIntoView) {
  http->on("POST", kGet).json(address());
  open();
  // The field needs the focus before the notification arrives, because the scroll target depends
  // on which field is being typed in.
  ASSERT_TRUE(field(C::kNoticeTag).becomeFirstResponder());
  platform::Notification note;
  note.name = platform::Keyboard::kWillShowNotification;
  // The expected values below use only the height of 500 from this frame, not its position.
  note.userInfo = {{platform::Keyboard::kFrameBeginKey, platform::Keyboard::rectToJson(platform::Rect(0, 700, 320, 500))}};
  platform::NotificationCenter::defaultCenter().post(note);
  ui::advance(1);
  const auto& notice = field(C::kNoticeTag);
  // The field's frame is relative to its own superview, so its middle is converted into the
  // table's coordinates. Subtracting the content offset then gives its place on screen.
  const auto centre = notice.superview()->convertPoint(
      {notice.frame().x() + notice.frame().width() / 2, notice.frame().y() + notice.frame().height() / 2},
      screen->tableView.get());
  // Its middle goes to the middle of what the translucent bar and the keyboard leave in view.
  const double top = screen->tableView->contentInset().top;
  // With an inset of 0 the next check could not tell whether the bar was taken into account.
  ASSERT_GT(top, 0);
  // Worked example: with a screen 1200 high and an inset of 64, the middle belongs at 64 + (1200 -
  // 500 - 64) / 2 = 382.
  EXPECT_DOUBLE_EQ(centre.y - screen->tableView->contentOffset().y, top + (platform::Screen::main().bounds().height() - 500 - top) / 2);
  field(C::kNoticeTag).resignFirstResponder();
  // The same notification again, now without a focused field, must lead to a different offset.
  platform::NotificationCenter::defaultCenter().post(note);
  ui::advance(1);
  EXPECT_DOUBLE_EQ(screen->tableView->contentOffset().y, 500);  // nothing typed in: the keyboard's height
}

// ---- the record and its service ----

TEST(ReturnAddressModel, EqualityLooksAtTheEditedFieldsWithMissingAndEmptyAlike) {
  // phone1, address and notice_mobile stay unset, so the cases can compare a missing value with an
  // empty or a filled one.
  MZReturnAddressModel a;
  a.contact_name = "张三";
  a.phone2 = "88886666";
  a.county_id = "330106";
  a.area = "浙江省 杭州市 西湖区";
  struct Case {
    const char* what;
    std::function<void(MZReturnAddressModel&)> change;
    bool equal;
  };
  // The area text and the two ids do not count. The district is compared through county_id, so a
  // region whose wording alone differs is not a change to be saved.
  const std::vector<Case> cases = {
      {"a copy", [](auto&) {}, true},
      {"another area text", [](auto& b) { b.area = "别的"; }, true},
      {"other ids", [](auto& b) { b.return_address_id = 9; b.mzv_id = 8; }, true},
      {"an empty phone1 for a missing one", [](auto& b) { b.phone1 = ""; }, true},
      {"another name", [](auto& b) { b.contact_name = "李四"; }, false},
      {"another district", [](auto& b) { b.county_id = "330102"; }, false},
      {"a missing phone2", [](auto& b) { b.phone2.reset(); }, false},
      {"an address", [](auto& b) { b.address = "文三路"; }, false},
      {"a notice mobile", [](auto& b) { b.notice_mobile = "139"; }, false},
  };
  for (const auto& c : cases) {
    MZReturnAddressModel b = a;
    c.change(b);
    EXPECT_EQ(a == b, c.equal) << c.what;
    // Checked both ways, since a comparison that treats missing and empty alike could do so on one
    // side only.
    EXPECT_EQ(b == a, c.equal) << c.what;
    if (c.equal) {
      // Equal records must share a hash or hashed containers would miss them. Unequal ones are not
      // checked, because they may collide.
      EXPECT_EQ(a.hash(), b.hash()) << c.what;
    }
  }
}

// Needs a signed-in account but no window or screen, so it leaves out the navigation set-up of the
// other fixture.
class ReturnAddressServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
};

TEST_F(ReturnAddressServiceTest, TheLongSaveRefusesAMissingRequiredTextAndSendsAMissingPhone1Empty) {
  using T = std::optional<std::string>;
  struct Case {
    const char* what;
    // The fields stand in the order of the call's arguments, with phone2 ahead of phone1. They
    // have the same type, so a swap would compile.
    T phone2, phone1, notice, county, name, area, address;
    bool refused;
  };
  const T x = "x", none = std::nullopt, empty = "";
  // Only a missing value is refused. Empty texts go through, so the screen's own checks are what
  // keeps an empty field from being sent.
  const std::vector<Case> cases = {
      {"no phone2", none, x, x, x, x, x, x, true},   {"no notice mobile", x, x, none, x, x, x, x, true},
      {"no county", x, x, x, none, x, x, x, true},   {"no name", x, x, x, x, none, x, x, true},
      {"no area", x, x, x, x, x, none, x, true},     {"no address", x, x, x, x, x, x, none, true},
      {"no phone1", x, none, x, x, x, x, x, false},  {"empty texts are sent", empty, empty, empty, empty, empty, empty, empty, false},
  };
  // The flag is the text "true" here, where the screen tests use a boolean. Both must count as
  // success.
  http->on("POST", kSave).json({{"response", {{"is_success", "true"}}}});
  for (const auto& c : cases) {
    const auto before = requestsTo(kSave).size();
    std::optional<platform::Result<bool>> answer;
    auto task = MZReturnAddressService::saveReturnAddressWithPhone2(
        c.phone2, c.phone1, c.notice, c.county, c.name, c.area, c.address,
        {[&](platform::Result<bool> r) { answer = std::move(r); }, "save"});
    // A refusal is delivered during the call, without a task, so the answer is read before
    // settling.
    if (c.refused) {
      ASSERT_TRUE(answer) << c.what;
      ASSERT_FALSE(*answer) << c.what;
      EXPECT_EQ(answer->error().code, PLServiceError::kArgumentError);
      EXPECT_FALSE(task);
      mztest::settle();
      EXPECT_EQ(requestsTo(kSave).size(), before) << c.what;
      continue;
    }
    mztest::settle();
    ASSERT_EQ(requestsTo(kSave).size(), before + 1) << c.what;
    const auto sent = requestsTo(kSave).back().parameters();
    EXPECT_EQ(sent.size(), 8u) << c.what;  // the seven and the token
    EXPECT_EQ(sent.at("phone1"), c.phone1.value_or(""));
    // The name is present in each case that gets this far, because a missing one was refused
    // above.
    EXPECT_EQ(sent.at("contact_name"), *c.name);
    ASSERT_TRUE(answer && *answer);
    // The outer star opens the optional and the inner one the result; the value left is the save's
    // success flag.
    EXPECT_TRUE(**answer);
  }
}

}  // namespace
