/*
 * Drives the shop information screen, and the editors, web pages, camera and phone steps reached
 * from it, against scripted gateway answers. A typical case scripts the read answer with shop(),
 * lets open() push the screen by its registered name, selects a row and checks the request sent,
 * the screen on top and the row's label. Routes have to be scripted before the step that calls
 * them, and a route's answer can be swapped between steps to turn a refusal into a success. The
 * phone cases reuse the same fixture and add a lookup for requests outside the shop gateway path.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "media/PLCropViewController.h"
#include "platform/media/CameraSource.h"
#include "shop/MZShopFieldEditors.h"
#include "shop/MZShopInfoViewController.h"
#include "shop/MZShopScreens.h"
#include "shop/MZUnbundPhone.h"
#include "web/MZWebViewController.h"
#include "platform/web/WebView.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "tests/web/BridgePage.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using shoptest::gateway;

constexpr const char* kGetShop = "mzv.shop/1.0.0/get";
constexpr const char* kUpdate = "mzv.shop/1.0.0/update";

// Merges fields over a complete record by top-level key, so shop({{"lng", ""}}) differs from
// shop() in lng alone. A nullptr keeps the key with a JSON null, which is a different answer from
// an empty string.
json shop(json fields = json::object()) {
  json record = {{"sid", "7"},          {"name", "林记茶铺"},    {"business", "茶叶"},      {"intro", "三代人的手工茶"},
                 {"address", "文三路1号"}, {"lat", "30.27"},      {"lng", "120.12"},       {"bind_weixin", "linji"},
                 {"bind_weibo", ""},       {"service_qq", "10086"}, {"contact_name", "林先生"}, {"contact_mobile", "13800000000"},
                 {"contact_qq", "10010"},  {"contact_weixin", "linji-tea"}, {"logo", "http://127.0.0.1:9/logo.jpg"}};
  record.update(fields);
  return {{"response", {{"shop", record}, {"menu", json::array()}}}};
}

class ShopInfoScreenTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    MZShopScreens::registerScreens();
    MZWebViewController::registerScreens();
  }
  // Goes through the registry, so SetUp has to have registered the screens first. overBlock is set
  // before the push, so that a call made during the first load would be recorded in over too. The
  // member screen then refers to the latest one opened.
  std::shared_ptr<MZShopInfoViewController> open() {
    auto made = platform::ScreenRegistry::shared().instantiate("ShopManager", "shopinfosettings");
    screen = std::dynamic_pointer_cast<MZShopInfoViewController>(*made);
    screen->overBlock = [this](bool logo, const std::optional<MZShopService::ShopInfo>&) { over.push_back(logo); };
    nav->pushViewController(screen, false);
    settle();
    return screen;
  }
  std::shared_ptr<platform::ViewController> top() { return nav->viewControllers().back(); }
  std::shared_ptr<MZShopInfoViewController> screen;
  std::vector<bool> over;
};

TEST_F(ShopInfoScreenTest, RowsShowTheRecordOrTheirEmptyTextsInTheirColours) {
  struct Case {
    const char* what;
    json fields;
    long section, row;
    const char* shown;
    bool empty;
  };
  // The place row has the subtle edge: with lat, lng and address all empty it reads 未设置, but with
  // lat still 30.27 and no address it shows an empty string in the value colour. A null service_qq
  // must look the same as an empty field.
  const std::vector<Case> cases = {
      {"the name", json::object(), 0, 1, "林记茶铺", false},
      {"the category", json::object(), 0, 2, "茶叶", false},
      {"no introduction", {{"intro", ""}}, 0, 3, "未设置", true},
      {"no place at all", {{"lat", ""}, {"lng", ""}, {"address", ""}}, 0, 4, "未设置", true},
      {"a position without an address", {{"lng", ""}, {"address", ""}}, 0, 4, "", false},
      {"a WeChat account", json::object(), 1, 0, "linji", false},
      {"no Weibo account", json::object(), 1, 1, "未绑定", true},
      {"no service QQ", {{"service_qq", nullptr}}, 1, 2, "未设置", true},
      {"the contact", json::object(), 2, 0, "林先生", false},
      {"no phone", {{"contact_mobile", ""}}, 2, 1, "未设置", true},
      {"the contact QQ", json::object(), 2, 2, "10010", false},
  };
  // Keeping the route lets each case swap the answer before open() reads it.
  auto& get = http->on("GET", gateway(kGetShop));
  for (const auto& c : cases) {
    get.json(shop(c.fields));
    open();
    auto label = screen->labelAt(c.section, c.row);
    EXPECT_EQ(label->text(), c.shown) << c.what;
    EXPECT_EQ(label->textColor(), c.empty ? MZShopInfoViewController::kEmptyColor : MZShopInfoViewController::kValueColor)
        << c.what;
    // Back to the bare root, so that the next case starts from the same stack and not on top of
    // this screen.
    nav->popToRootViewController(false);
    settle();
  }
  // What is stored is the record's logo address with a thumbnail suffix appended, not the plain
  // address.
  EXPECT_EQ(MZKeyChainController::sharedInstance()->fetchTeamLogo(), "http://127.0.0.1:9/logo.jpg!160x160.jpg");
}

TEST_F(ShopInfoScreenTest, TheFirstAppearanceReadsOnceAndEveryLaterOneAgain) {
  http->on("GET", gateway(kGetShop)).json(shop());
  open();
  EXPECT_EQ(sent(kGetShop).size(), 1u);
  // This flag goes with the read of the first appearance; a read made through updateOver(true)
  // leaves it out.
  EXPECT_EQ(sent(kGetShop)[0].at("add_status"), "true");
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {2, 0}));  // the contact's editor
  settle();
  // Popping the editor makes the information screen appear again, and that appearance has to cause
  // the second read.
  nav->popViewController(false);
  settle();
  EXPECT_EQ(sent(kGetShop).size(), 2u);
  EXPECT_EQ(screen->labelAt(2, 0)->text(), "林先生");
}

TEST_F(ShopInfoScreenTest, CustomerServiceSeesNoPermissionForAnyRow) {
  mztest::storeLevel(2);  // the gateway's code for customer service
  http->on("GET", gateway(kGetShop)).json(shop());
  open();
  ASSERT_FALSE(screen->tableView->gestureRecognizers().empty());
  // The tap is handed straight to the last recogniser in the table's list, and perform has to
  // report that it was handled.
  EXPECT_TRUE(screen->tableView->gestureRecognizers().back()->perform({100, 60}));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "暂无权限");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"好的"});
  // Calls the row handler directly, past the recogniser: this way in must not open the name editor
  // either, so the screen stays on top.
  screen->didSelectRow(*screen->tableView, {0, 1});  // a row a tap would have reached
  settle();
  EXPECT_EQ(top(), screen);
}

TEST_F(ShopInfoScreenTest, TheNameEditorUpdatesTheRowAndTheSessionsName) {
  http->on("GET", gateway(kGetShop)).json(shop());
  http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", true}}}});
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 1}));
  settle();
  auto editor = std::dynamic_pointer_cast<MZModifyShopInfoViewController>(top());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->type(), 5);
  EXPECT_EQ(editor->textField()->text(), "林记茶铺");
  // The field opens filled with the current name, so it has to be emptied or the new text would
  // join the old.
  ASSERT_TRUE(ui::eraseText(*editor->textField()));
  ASSERT_TRUE(ui::type(*editor->textField(), "林记新茶"));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(top(), screen);
  // The update names this field team_name, while the record that is read calls it name.
  EXPECT_EQ(sent(kUpdate).back().at("team_name"), "林记新茶");
  // The scripted read still answers 林记茶铺, so the new name can only have come from the edit.
  EXPECT_EQ(screen->labelAt(0, 1)->text(), "林记新茶");
  EXPECT_EQ(session()->shopName(), "林记新茶");
}

TEST_F(ShopInfoScreenTest, BindingRowsOpenTheirPagesByWhetherAnAccountIsBound) {
  http->on("GET", gateway(kGetShop)).json(shop());
  http->on("GET", "/v2/feature/pg07code").reply(200, "text/html", "<html><body>已绑定</body></html>");
  http->on("GET", "/v2/feature/pg06code").reply(200, "text/html", "<html><body>未绑定</body></html>");
  open();
  // In the default record bind_weixin is "linji", so row 0 must open pg07code; bind_weibo is
  // empty, so row 1 must open pg06code.
  for (auto [row, alias] : std::vector<std::pair<long, std::string>>{{0, "pg07code"}, {1, "pg06code"}}) {
    ASSERT_TRUE(ui::selectRow(*screen->tableView, {1, row}));
    settle();
    auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_NE(page->loadUrl().find(alias), std::string::npos) << page->loadUrl();
    nav->popViewController(false);
    settle();
  }
}

TEST_F(ShopInfoScreenTest, TheMapPageGetsThePositionAndItsChoiceUpdatesTheShop) {
  auto& get = http->on("GET", gateway(kGetShop)).json(shop({{"lng", ""}}));
  http->on("GET", "/v2/mzvapp/teamphysical").reply(200, "text/html", "<html><body>地图</body></html>");
  // The first update is refused on purpose; the same route is switched to success further down.
  auto& update = http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", false}}}});
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 4}));
  settle();
  // The screen refers to the page weakly, so the case takes its own strong reference, which also
  // keeps the page usable after it is popped.
  ASSERT_TRUE(screen->webController.lock());
  auto map = screen->webController.lock();
  EXPECT_NE(map->loadUrl().find("type=create"), std::string::npos);  // lng missing
  // The page asks for the shop's position through the bridge.
  mztest::runUntil([&] { return !map->webview()->isLoading(); });
  ASSERT_TRUE(installBridgePage(*map->webview()));
  map->webview()->receiveNavigation("pelorajs://getData?datatype=anything", platform::WebViewNavigationType::Other);
  settle();
  const auto ready = dataReadyEvents(*map->webview());
  ASSERT_EQ(ready.size(), 1u);
  // The request asked for datatype "anything", yet the answer comes under this fixed name: the
  // page's datatype doesn't choose it.
  EXPECT_EQ(ready[0].first, "baidu_map_store_address");
  EXPECT_EQ(json::parse(ready[0].second), (json{{"lat", "30.27"}, {"lng", ""}}));
  // Its chosen place (without a district) comes back the same way.
  const char* place =
      "pelorajs://putData?datatype=store_address&address=%E5%A4%A9%E7%9B%AE%E5%B1%B1%E8%B7%AF176%E5%8F%B7"
      "&city=%E6%9D%AD%E5%B7%9E%E5%B8%82&province=%E6%B5%99%E6%B1%9F%E7%9C%81&lat=30.28&lng=120.13";
  map->webview()->receiveNavigation(place, platform::WebViewNavigationType::Other);
  settle();
  EXPECT_EQ(top(), map);  // not taken: choose again
  EXPECT_EQ(toasts(), std::vector<std::string>{"更新失败"});
  // The same choice is sent a second time with the route now accepting it, so the changed outcome
  // is due to the answer alone.
  update.json({{"response", {{"is_success", true}}}});
  map->webview()->receiveNavigation(place, platform::WebViewNavigationType::Other);
  settle();
  // The last update is the accepted one. Its area must be present though empty, since at() throws
  // on a missing key.
  const auto sentPlace = sent(kUpdate).back();
  EXPECT_EQ(sentPlace.at("area"), "");  // no district chosen
  EXPECT_EQ(sentPlace.at("lng"), "120.13");
  EXPECT_EQ(sentPlace.at("shop_id"), "7");
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(screen->labelAt(0, 4)->text(), "天目山路176号");
  EXPECT_EQ(toasts(), std::vector<std::string>{"更新成功"});

  // With lng back in the record, the position is complete and a freshly opened screen must ask for
  // the page in its edit form.
  get.json(shop());
  nav->popToRootViewController(false);
  settle();
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 4}));
  settle();
  EXPECT_NE(screen->webController.lock()->loadUrl().find("type=edit"), std::string::npos);
}

TEST_F(ShopInfoScreenTest, ReadingAgainAfterTheLogoKeepsTheStoredLogoWhenNoRecordComes) {
  auto& get = http->on("GET", gateway(kGetShop)).json(shop());
  open();
  int reloads = 0;
  // Counts the notices that the logo changed; reloads is captured by reference, so it has to
  // outlive the observer's last call.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      MZShopInfoViewController::kReloadLeftImg, [&](const platform::Notification&) { ++reloads; });
  // From here the read fails, so updateOver(true) gets no record. The logo stored by open() must
  // survive, with no reload notice and no overBlock call.
  get.json(shoptest::gatewayError(50001, "服务繁忙"));
  screen->updateOver(true);
  settle();
  // Neither the stored answer (none for this request) nor the failure says what the logo is.
  EXPECT_EQ(MZKeyChainController::sharedInstance()->fetchTeamLogo(), "http://127.0.0.1:9/logo.jpg!160x160.jpg");
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(over.empty());
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务繁忙"});
  // The same call with a record behind it must now store the new logo, post the notice and report
  // true through overBlock.
  get.json(shop({{"logo", "http://127.0.0.1:9/new.jpg"}}));
  screen->updateOver(true);
  settle();
  EXPECT_EQ(MZKeyChainController::sharedInstance()->fetchTeamLogo(), "http://127.0.0.1:9/new.jpg!160x160.jpg");
  // At least one notice is enough here; the case doesn't fix how many are posted.
  EXPECT_GE(reloads, 1);
  ASSERT_FALSE(over.empty());
  EXPECT_TRUE(over.back());
  EXPECT_EQ(sent(kGetShop).back().count("add_status"), 0u);
}

TEST_F(ShopInfoScreenTest, ALogoFromTheCameraIsCroppedUploadedWithItsRingAndReadAgain) {
  auto& get = http->on("GET", gateway(kGetShop)).json(shop());
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  auto sheet = ui::visibleAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "修改店铺图标");
  EXPECT_EQ(sheet->buttons, (std::vector<std::string>{"拍照", "从相册中选择", "取消"}));
  ASSERT_TRUE(ui::pressAlertButton("拍照"));
  settle();
  auto camera = platform::CameraSource::shared();
  ASSERT_TRUE(camera->isCapturing());
  ASSERT_TRUE(camera->takePhoto({platform::Image(600, 300, 1, platform::Color::rgb255(255, 80, 80)),
                                 platform::PhotoOrientation::Up}));
  settle();
  auto crop = std::dynamic_pointer_cast<PLCropViewController>(ui::topViewController());
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->cropRatio, 0);  // square
  // The answer is held back so that the state in the middle of the upload, with its overlay and
  // ring, can be examined before releaseHeld() lets it through.
  http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", true}}}}).hold();
  ASSERT_TRUE(ui::tap(*crop->doneItem()));
  settle();
  // The camera and crop screens must be gone while the upload is still waiting for its answer.
  EXPECT_FALSE(screen->presentedViewController());
  ASSERT_EQ(http->heldCount(), 1u);
  const auto uploads = requestsTo(gateway(kUpdate));
  ASSERT_EQ(uploads.size(), 1u);
  const auto& upload = uploads[0];
  // The picture travels as a multipart part called logo[], so it is searched for among the parts;
  // shop_id is read from the ordinary parameters.
  const auto logo = std::find_if(upload.parts.begin(), upload.parts.end(), [](const auto& p) { return p.name == "logo[]"; });
  ASSERT_NE(logo, upload.parts.end());
  EXPECT_EQ(logo->mimeType, "image/jpg");
  EXPECT_EQ(upload.parameters().at("shop_id"), "7");
  auto overlay = screen->uploadImageView;
  ASSERT_TRUE(overlay);
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"正在上传图片"});
  ASSERT_TRUE(screen->uploadProgress());
  // 999 of 1000 is 0.999, but the ring has to read 0.99 while the answer is still held.
  screen->uploadProgress()->update(999, 1000);
  // Runs pending work without the fixture's extra step of the clock.
  mztest::settle();
  EXPECT_DOUBLE_EQ(overlay->ring()->progress(), 0.99);
  // Swapped in before the release, because the upload's success leads to another read and that
  // read has to find the new logo.
  get.json(shop({{"logo", "http://127.0.0.1:9/new.jpg"}}));
  http->releaseHeld();
  settle();
  EXPECT_FALSE(overlay->superview());
  EXPECT_EQ(toasts(), std::vector<std::string>{"更新成功"});
  ASSERT_TRUE(screen->shopLogoImageView->image());
  // The 600 x 300 photo is cropped square to its shorter side, 300, and then scaled so that the
  // side becomes 200.
  EXPECT_EQ(screen->shopLogoImageView->image()->size(), (platform::Size{200, 200}));  // the 300 x 300 crop
  EXPECT_EQ(MZKeyChainController::sharedInstance()->fetchTeamLogo(), "http://127.0.0.1:9/new.jpg!160x160.jpg");
  // Exactly one report, although the screen reads the shop both on opening and after the upload.
  EXPECT_EQ(over, std::vector<bool>{true});
}

TEST(ShopInfoLogo, OnlyABigPictureIsScaledToTwoHundredOnItsShorterSide) {
  struct Case {
    double width, height, shownWidth, shownHeight;
  };
  // 800 x 400 is scaled by 200 / 400 to 400 x 200, and 600 x 600 by a third. 600 x 150 stays as it
  // is, since its shorter side is already under 200 and a picture is not enlarged.
  for (const auto& c : {Case{150, 150, 150, 150}, Case{600, 600, 200, 200}, Case{800, 400, 400, 200},
                        Case{600, 150, 600, 150}}) {
    auto picture = std::make_shared<platform::Image>(static_cast<int>(c.width), static_cast<int>(c.height), 1,
                                                     platform::Color::rgb255(200, 10, 10));
    const auto shown = MZShopInfoViewController::scaleImageToFit(picture)->size();
    EXPECT_DOUBLE_EQ(shown.width, c.shownWidth) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(shown.height, c.shownHeight);
  }
}

// ---- the phone change ----

constexpr const char* kSend = "/gw/entry/mzv.auth.sms/1.0.0/send";
constexpr const char* kValid = "/gw/entry/mzv.auth.sms/1.0.0/valid";

class PhoneChangeTest : public ShopInfoScreenTest {
 protected:
  // Takes the whole path, because the code requests go to /gw/entry/ while sent() looks under
  // /gw/oauthentry/.
  std::vector<std::map<std::string, std::string>> sentTo(const char* path) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : requestsTo(path)) out.push_back(r.parameters());
    return out;
  }
};

TEST_F(PhoneChangeTest, TheCodeLabelCountsDownAndSendsNothingMeanwhile) {
  http->on("POST", "/gw/entry/mzv.utility.time/1.0.0/get").json({{"response", {{"stamp_second", 1767225600}}}});
  http->on("POST", kSend).json({{"response", {{"is_success", true}}}});
  auto step = std::make_shared<MZUnbundCodeController>();
  step->phone = "13800000000";
  nav->pushViewController(step, false);
  settle();
  EXPECT_EQ(step->getCodeLB->text(), "获取验证码");
  step->getCode();
  // The fixture's settle() would also move the clock by a transition and so shift the countdown
  // that is measured below.
  mztest::settle();
  const auto codes = sentTo(kSend);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].at("biz"), "reset_team_mobile_captcha");
  EXPECT_EQ(codes[0].at("mobile"), "13800000000");
  EXPECT_TRUE(step->smsCodeTF->isFirstResponder());
  // The count runs from 60: after 1 second it shows 59, after 1 + 58 = 59 seconds it shows 1, and
  // one more second brings the first text back.
  ui::advance(1);
  EXPECT_EQ(step->getCodeLB->text(), "发送验证码59");
  // A second request during the countdown must be swallowed, so the number of codes sent stays at
  // 1.
  step->getCode();
  mztest::settle();
  EXPECT_EQ(sentTo(kSend).size(), 1u);
  ui::advance(58);
  EXPECT_EQ(step->getCodeLB->text(), "发送验证码1");
  ui::advance(1);
  EXPECT_EQ(step->getCodeLB->text(), "获取验证码");
  EXPECT_FALSE(step->countdown->isCountingOn);
  // Once the countdown is over, the same call has to send again, which makes two.
  step->getCode();
  mztest::settle();
  EXPECT_EQ(sentTo(kSend).size(), 2u);
}

// The steps lay their rows as a table does: hairlines above and below each section's rows,
// between rows from under their text; the old phone's row and the code's row are sections apart.
TEST_F(PhoneChangeTest, TheStepsDrawTheirFieldsInRows) {
  const auto grey = platform::Color::rgb255(217, 217, 217);
  const auto white = platform::Color::whiteColor();
  struct Step {
    const char* name;
    std::shared_ptr<platform::ViewController> screen;
    std::vector<ui::DrawnPoint> lines;
  };
  auto current = std::make_shared<MZUnbundPhoneController>();
  current->phone = "13800000000";
  auto old = std::make_shared<MZUnbundCodeController>();
  old->phone = "13800000000";
  // The points fit rows of 44: 104.25 and 147.75 lie a quarter inside 104 and 148. The two rows of
  // the new phone span 74 to 162 with the divider at 118, which is white at x = 5 because it
  // starts further right, while outer lines reach the edge. White at y = 140 shows the gap between
  // the two sections of the old phone's screen.
  const std::vector<Step> steps = {
      {"the current phone", current, {{160, 104.25, grey}, {5, 104.25, grey}, {160, 147.75, grey}}},
      {"the old phone's code", old,
       {{160, 79.25, grey}, {160, 122.75, grey}, {160, 140, white}, {160, 157.25, grey}, {160, 200.75, grey}}},
      {"the new phone", std::make_shared<MZBundNewPhoneController>(),
       {{160, 74.25, grey}, {160, 118, grey}, {5, 118, white}, {160, 161.75, grey}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    nav->pushViewController(step.screen, false);
    settle();
    ui::expectDrawn(*step.screen->view(), step.lines);
  }
}

TEST_F(PhoneChangeTest, ThreeStepsSaveTheNewPhoneAloneAndReturnToTheInformation) {
  http->on("GET", gateway(kGetShop)).json(shop());
  // Starts as a refusal so that the wrong code path is met first; the route is changed later
  // through this reference.
  auto& valid = http->on("POST", kValid).json({{"response", {{"is_success", false}}}});
  http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", true}}}});
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {2, 1}));
  settle();
  auto first = std::dynamic_pointer_cast<MZUnbundPhoneController>(top());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->phoneLB->text(), "13800000000");
  ASSERT_TRUE(ui::tapButton("更换手机号"));
  settle();
  auto second = std::dynamic_pointer_cast<MZUnbundCodeController>(top());
  ASSERT_TRUE(second);
  // An empty code has to be stopped on the screen itself: a toast appears and no check is sent.
  ASSERT_TRUE(ui::tapButton("下一步"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"验证码不能为空"});
  EXPECT_TRUE(sentTo(kValid).empty());
  ASSERT_TRUE(ui::type(*second->smsCodeTF, "000000"));
  ASSERT_TRUE(ui::tapButton("下一步"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"验证码错误，请填写正确的验证码"});
  // After a refusal the button must work again, or the next tap could not retry.
  EXPECT_TRUE(second->unbundBtn->isEnabled());
  // The field still holds 000000; only the scripted answer changes, and that alone lets the second
  // step go on.
  valid.json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tapButton("下一步"));
  settle();
  auto third = std::dynamic_pointer_cast<MZBundNewPhoneController>(top());
  ASSERT_TRUE(third);
  // With no number typed, asking for a code ends in a toast.
  third->getCode();
  EXPECT_EQ(toasts(), std::vector<std::string>{"手机号不能为空"});
  ASSERT_TRUE(ui::type(*third->PhoneTF, "13900000000"));
  ASSERT_TRUE(ui::type(*third->smsCodeTF, "123456"));
  ASSERT_TRUE(ui::tapButton("确定"));
  settle();
  // The list also holds the checks made for the old phone in the second step, so the last entry is
  // the one for the new number.
  const auto check = sentTo(kValid).back();
  EXPECT_EQ(check.at("mobile"), "13900000000");
  const auto saved = sent(kUpdate).back();
  EXPECT_EQ(saved.at("contact_mobile"), "13900000000");
  EXPECT_EQ(saved.size(), 3u);  // the phone, the shop and the token
  // The finish has to leave all three steps at once and not go back one by one.
  EXPECT_EQ(top(), screen);
  // The scripted read still answers 13800000000, so the row must have taken the number that was
  // saved.
  EXPECT_EQ(screen->labelAt(2, 1)->text(), "13900000000");
}

}  // namespace
