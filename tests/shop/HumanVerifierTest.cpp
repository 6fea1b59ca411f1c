/*
 * Drives the manual identity form from its fields to the submitted certification against a
 * scripted network. A commit runs the local checks, then the code check, the upload token, two
 * picture uploads and the submission, and a failure at any of these steps must give the controls
 * back. The form is shown either alone in a presented navigation or embedded in a host's view,
 * which changes where its prompt and pushes go and when the host is told. The fixture keeps the
 * form in a member and installs shared state that its TearDown has to remove.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/kits/AnalyticsKit.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "service/MZAnalyticsServices.h"
#include "shop/HumanVerifierViewController.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "media/ImageLoadOperation.h"
#include "media/QueueManager.h"
#include "platform/graphics/ImageCodec.h"
#include "web/MZWebViewController.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

// Turns a gateway method into the path under which the scripted network records it, so the same
// text can script a reply and count requests.
std::string entry(const std::string& method) { return "/gw/entry/" + method; }
const std::string kSend = entry("mzv.auth.sms/1.0.0/send");
const std::string kValid = entry("mzv.auth.sms/1.0.0/valid");
const std::string kToken = entry("mzvpartner.account.team.uploadtoken/1.0.0/get");
// The plain form submits to this path. With updateType 1 and the confirmed records set, the
// submission goes to the update path below.
const std::string kPost = entry("mzvpartner.account.team.certification/1.0.0/post");
const std::string kUpdate = entry("mzvpartner.account.team.certification/1.0.0/update");

// The shade moves the red channel, so pictures given to different boxes differ: shade 2 gives the
// colour 42, 10, 10.
std::shared_ptr<platform::Image> picture(int shade = 0) {
  return std::make_shared<platform::Image>(16, 8, 1, platform::Color::rgb255(40 + shade, 10, 10));
}

// An upload reply that succeeds. The submission sends attachment_full_url on as the picture's
// address, and the failure cases spoil either the code or this field.
json uploaded(const std::string& url) { return {{"code", 0}, {"data", {{"attachment_id", 1}, {"attachment_full_url", url}}}}; }

// The screen that opens the form and is told when it is done.
class Host : public platform::ViewController, public FinishHumanVerifierDelegate {
 public:
  Host() { setTitle("host"); }
  void humanVerifierFinished() override {
    ++finished;
    // Records whether a form was still presented at the moment of the call, because by the time a
    // test looks that can no longer be told.
    formWasPresented = presentedViewController() != nullptr;
  }
  int finished = 0;
  bool formWasPresented = false;
};

// Each test opens the form with openAlone or openEmbedded, fills it through the helpers, scripts
// the replies and reads the requests back. The scripted replies are mostly limited to one use, so
// an unexpected repeat finds none.
class HumanVerifierTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    HumanVerifierViewController::registerScreens();
    MZIdentityViewController::registerScreens();
    MZWebViewController::registerScreens();
    // The host is pushed on the base navigation before a form exists: it presents or embeds the
    // form and is the delegate that is told about the end.
    host = std::make_shared<Host>();
    nav->pushViewController(host, false);
    analytics = std::make_shared<platform::AnalyticsKit>();
    platform::AnalyticsKit::setShared(MZAnalyticsServices::kPages, analytics);
  }
  // The picture fetcher, the shared analytics and the screen size outlive a test, so they are put
  // back here. Otherwise the next test would inherit a blocked fetcher or a 480-point screen.
  void TearDown() override {
    ImageLoadOperation::setFetcher(nullptr);
    platform::AnalyticsKit::setShared(MZAnalyticsServices::kPages, nullptr);
    platform::Screen::main().reset();
    ShopScreenTest::TearDown();
  }

  std::shared_ptr<HumanVerifierViewController> make() {
    auto made = platform::ScreenRegistry::shared().instantiate("Company", "humanVerifier");
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(made);
    auto screen = made ? std::dynamic_pointer_cast<HumanVerifierViewController>(*made) : nullptr;
    EXPECT_TRUE(screen);
    // These values come back in the requests: the team id as mzv_id "7", and the phone number as
    // the mobile of both the code request and the code check.
    screen->teamId = 7;
    screen->shopMobile = "13900000000";
    screen->delegate = host;
    return screen;
  }
  // As the certification screen's manual button opens it: the root of a presented navigation.
  std::shared_ptr<HumanVerifierViewController> openAlone(std::optional<MZCertificateResultModel> stored = std::nullopt) {
    form = make();
    // The stored result goes in before the form is presented, and the tests find the fields filled
    // from it as soon as the form has settled.
    form->certificateResult = std::move(stored);
    host->presentViewController(platform::NavigationController::make(form), true);
    settle();
    return form;
  }
  // As the certification screen's update mode shows it: inside the host's view.
  std::shared_ptr<HumanVerifierViewController> openEmbedded(std::optional<MZCertificateResultModel> stored = std::nullopt) {
    form = make();
    form->certificateResult = std::move(stored);
    // The host view and the navigation are set ahead of the form->view() calls below. The view is
    // added without presenting the form, so the form member is what the fixture keeps it by.
    form->hostView = host->view();
    form->naviController = nav;
    form->view()->setFrame(host->view()->bounds());
    host->view()->addSubview(form->view());
    settle();
    return form;
  }
  void givePhoto(const std::shared_ptr<platform::ImageView>& box, int shade = 0) {
    // Names the box first, since setTargetImageWithImage puts the picture into whichever box is
    // the target. This skips the prompt, the camera and the album.
    form->targetImageView = box;
    form->setTargetImageWithImage(picture(shade));
  }
  void fill(const std::string& name, const std::string& number, const std::string& code) {
    form->nameTF->setText(name);
    form->identityNumTF->setText(number);
    form->codeTF->setText(code);
  }
  // Gives all that the first kind needs: a name, an 18-character number, a code and two different
  // photos. A test that changes the kind has to replace the number as well.
  void fillValid() {
    fill("林小梅", "330102199001011234", "123456");
    givePhoto(form->personalImageView, 1);
    givePhoto(form->personalIDImageView, 2);
  }
  void setKind(std::int32_t nid) {
    // Sets the kind without the chooser. The captions are not tied to the model, so
    // changeHintString has to follow each change.
    form->selectedIdetityModel = MZIdentityModel{"kind", "detail", nid};
    form->changeHintString();
  }
  std::size_t sentTo(const std::string& path) {
    std::size_t n = 0;
    // The comparison adds 1 for each request with exactly this path and 0 for the others.
    for (const auto& r : http->requests()) n += r.path == path;
    return n;
  }
  std::vector<std::map<std::string, std::string>> paramsTo(const std::string& path) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : http->requests()) {
      if (r.path == path) out.push_back(r.parameters());
    }
    return out;
  }
  // A run disables the commit button and both bar buttons. All three have to be usable again, or
  // the form could be neither sent nor left.
  bool controlsEnabled() {
    return form->commitActionButton->isEnabled() && form->navigationItem().leftBarButtonItem()->isEnabled() &&
           form->navigationItem().rightBarButtonItem()->isEnabled();
  }
  // The message of the alert now shown, pressed away; "" when none shows.
  std::string alertMessage() {
    auto alert = ui::visibleAlert();
    if (!alert) return "";
    const std::string message = alert->message;
    // Presses the first button, whatever its title, and settles so that the next check does not
    // meet the same alert.
    ui::pressAlertButton(alert->buttons.front());
    settle();
    return message;
  }
  // The stored pictures' downloads finished and handed to the main loop.
  static void picturesArrive() {
    // The order matters: the downloads finish on the queue first and only then is the main loop
    // run, so their hand-over is already waiting when it gets its turn.
    QueueManager::sharedManager().waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runPending();
  }
  // Real encoded bytes, because the stored picture tests send them through the actual decoding.
  static std::string png() { return *platform::ImageCodec::encodePNG(*picture(3)); }
  void stubHelpPage() { http->on("GET", "/v2/feature/pg01code").reply(200, "text/html", "<html><title>认证帮助</title></html>").once(); }
  void stubValidCode() { http->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once(); }

  std::shared_ptr<Host> host;
  std::shared_ptr<HumanVerifierViewController> form;
  std::shared_ptr<platform::AnalyticsKit> analytics;
};

TEST_F(HumanVerifierTest, OpensFromTheStoryboardWithTheFirstKindsCaptionsAndItsOwnBarButtons) {
  openAlone();
  EXPECT_EQ(ui::topViewController(), form);
  EXPECT_EQ(form->identityTypeLabel->text(), "中国大陆身份证");
  EXPECT_EQ(form->personalHoldIDHintLabel->text(), "手持身份证");
  EXPECT_EQ(form->personalIDLabel->text(), "身份证号码");
  EXPECT_EQ(form->personalIDNameHintLabel->text(), "身份证正面");
  EXPECT_EQ(form->navigationItem().leftBarButtonItem()->title(), "关闭");
  EXPECT_EQ(form->navigationItem().rightBarButtonItem()->title(), "认证帮助");
  EXPECT_EQ(form->commitActionButton->layer().cornerRadius(), 4);
  EXPECT_EQ(form->nameTF->returnKeyType(), platform::ReturnKeyType::Next);
  EXPECT_EQ(form->codeTF->keyboardType(), platform::KeyboardType::NumberPad);

  // The help page goes on the form's own navigation; "关闭" dismisses it.
  stubHelpPage();
  ASSERT_TRUE(ui::tap(*form->navigationItem().rightBarButtonItem()));
  settle();
  EXPECT_NE(ui::topViewController(), form);
  ASSERT_TRUE(form->navigationController());
  // Takes the help page off again, because the close button tapped next belongs to the form
  // underneath it.
  form->navigationController()->popViewController(false);
  ASSERT_TRUE(ui::tap(*form->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(ui::topViewController(), host);
  // Closing the form is not finishing it: the delegate must not be told.
  EXPECT_EQ(host->finished, 0);
}

// Walks through the kinds on one open form. The last row depends on the row before it, since an
// unknown kind leaves the captions of kind 7 in place.
TEST_F(HumanVerifierTest, EachKindHasItsCaptionsAndPromptTextsAndAnUnknownKindKeepsThem) {
  openAlone();
  struct Case {
    std::int32_t nid;
    const char* hold;
    const char* number;
    const char* front;
    const char* holdHint;
    const char* holdDemo;
    const char* frontHint;
    const char* frontDemo;
  };
  // Kinds 1 to 4 share their captions and differ in the sample pictures. The number in a sample's
  // name is not the kind: kind 2 uses idCard3 and kind 5 uses idCard2.
  const std::vector<Case> cases = {
      {1, "手持身份证", "身份证号码", "身份证正面", "上传手持身份证图", "idCard1", "上传身份证正面图", "idCard1_1"},
      {2, "手持身份证", "身份证号码", "身份证正面", "上传手持身份证图", "idCard3", "上传身份证正面图", "idCard3_1"},
      {3, "手持身份证", "身份证号码", "身份证正面", "上传手持身份证图", "idCard4", "上传身份证正面图", "idCard4_1"},
      {4, "手持身份证", "身份证号码", "身份证正面", "上传手持身份证图", "idCard5", "上传身份证正面图", "idCard5_1"},
      {5, "手持护照页", "护照证号码", "护照身份页", "上传手持护照页图", "idCard2", "上传护照身份页图", "idCard2_1"},
      {6, "手持通行证", "通行证号码", "通行证正面", "上传手持通行证图", "idCard6", "上传通行证正面图", "idCard6_1"},
      {7, "手持通行证", "通行证号码", "通行证正面", "上传手持通行证图", "idCard7", "上传通行证正面图", "idCard7_1"},
      // No row: the captions stay those of the kind before, the prompts get no texts.
      {9, "手持通行证", "通行证号码", "通行证正面", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nid);
    setKind(c.nid);
    EXPECT_EQ(form->personalHoldIDHintLabel->text(), c.hold);
    EXPECT_EQ(form->personalIDLabel->text(), c.number);
    EXPECT_EQ(form->personalIDNameHintLabel->text(), c.front);
    // Pairs each box with the hint and the sample name its prompt must show, so the same steps
    // cover the hand-held and the front photo.
    const std::pair<std::shared_ptr<platform::ImageView>, std::pair<const char*, const char*>> boxes[] = {
        {form->personalImageView, {c.holdHint, c.holdDemo}}, {form->personalIDImageView, {c.frontHint, c.frontDemo}}};
    for (const auto& [box, prompt] : boxes) {
      ASSERT_TRUE(ui::tapView(*box));
      ASSERT_TRUE(form->noticeView);
      EXPECT_EQ(form->noticeView->hintText, prompt.first);
      EXPECT_EQ(form->noticeView->imageDemoName, prompt.second);
      form->noticeView->layoutIfNeeded();  // every sample picture is in the bundle
      // The prompt has to go before the next box is tapped, since the next tap must open a prompt
      // with its own texts.
      form->removeBackgroundView();
    }
  }
}

// Each row changes the form and commits. A refused row must send nothing, and an accepted row must
// send exactly one code check, with the scripted refusal ending the run there.
TEST_F(HumanVerifierTest, TheChecksRunInOrderOnTheTrimmedValuesByTheKindsRules) {
  openAlone();
  struct Case {
    std::int32_t nid;
    const char* name;
    const char* number;
    const char* code;
    bool hold, front;
    const char* alert;  // null: the code is checked; "": refused without a word
  };
  // The rows fix the order by giving several faults at once: blanks as a name win over a missing
  // code and photos, and a 17-character number with no hand-held photo is refused for the photo.
  // Accepted lengths are 15 and 18 for kind 1, 8 and 9 for kind 2, 8 for kinds 3 and 7, 10 for
  // kinds 4 and 5, and 11 for kind 6. The row in full-width digits has 15 characters but 45 bytes
  // in UTF-8.
  const std::vector<Case> cases = {
      {1, "", "330102199001011234", "1", true, true, "请填写你证件上的名字"},
      // Blanks only count as no name, and the name comes before everything else.
      {1, " \t ", "1", "", false, false, "请填写你证件上的名字"},
      {1, "林小梅", "330102199001011234", "", true, true, "请填写验证码"},
      {1, "林小梅", "33010219900101123", "1", false, true, "请选择手持身份证照片"},
      {5, "林小梅", "E12345678", "1", false, true, "请选择手持护照页照片"},
      {5, "林小梅", "E12345678", "1", true, false, "请选择护照身份页照片"},
      {6, "林小梅", "H1234567890", "1", false, false, "请手持通行证照片"},
      {7, "林小梅", "12345678", "1", true, false, "请选择通行证正面照片"},
      {1, "林小梅", "3301021990010112", "1", true, true, "请填写正确的身份证号"},
      {1, "林小梅", "330102900101123", "1", true, true, nullptr},
      {1, "林小梅", " 33010219900101123X\t", "1", true, true, nullptr},
      // Characters are counted, not bytes.
      {1, "林小梅", "３３０１０２９００１０１１２３", "1", true, true, nullptr},
      {2, "林小梅", "A1234567", "1", true, true, nullptr},
      {2, "林小梅", "A12345678", "1", true, true, nullptr},
      {2, "林小梅", "A123456789", "1", true, true, "请填写正确的香港身份证号"},
      {3, "林小梅", "12345678", "1", true, true, nullptr},
      {3, "林小梅", "123456789", "1", true, true, "请填写正确的澳门身份证号"},
      {4, "林小梅", "A123456789", "1", true, true, nullptr},
      {4, "林小梅", "A12345678", "1", true, true, "请填写正确的台湾身份证号"},
      {5, "林小梅", "E123456789", "1", true, true, nullptr},
      {5, "林小梅", "E12345678", "1", true, true, "请填写正确的护照号"},
      {6, "林小梅", "H1234567890", "1", true, true, nullptr},
      {6, "林小梅", "H123456789", "1", true, true, "请填写正确的港澳来往内地通行证号码"},
      {7, "林小梅", "12345678", "1", true, true, nullptr},
      {7, "林小梅", "1234567", "1", true, true, "请填写正确的台湾来往内地通行证号码"},
      // A kind outside the list: no number rule, and a missing photo is refused silently.
      {9, "林小梅", "x", "1", true, true, nullptr},
      {9, "林小梅", "x", "1", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nid) + "|" + c.name + "|" + c.number);
    // The flags are set without pictures. That is enough here, because the refused code stops each
    // accepted row before the uploads.
    form->isIDHold = c.hold;
    form->isIDFrontUploaded = c.front;
    setKind(c.nid);
    fill(c.name, c.number, c.code);
    // A reply is scripted just for rows that pass the local checks. Its false is_success makes
    // passing them visible as the wrong-code toast.
    if (c.alert == nullptr) http->on("POST", kValid).json({{"response", {{"is_success", false}}}}).once();
    ASSERT_TRUE(ui::tap(*form->commitActionButton));
    settle();
    if (c.alert) {
      // An empty expected text means that no alert may show at all, which is how the unknown kind
      // refuses a missing photo.
      EXPECT_EQ(alertMessage(), c.alert);
      EXPECT_EQ(sentTo(kValid), 0u);
    } else {
      // A refused code: its toast, nothing uploaded, the button usable again.
      EXPECT_EQ(toasts(), std::vector<std::string>{HumanVerifierViewController::kWrongCode});
      ASSERT_EQ(paramsTo(kValid).size(), 1u);
      EXPECT_EQ(paramsTo(kValid)[0].at("mobile"), "13900000000");
      EXPECT_EQ(paramsTo(kValid)[0].at("biz"), "certificate_team_captcha");
      EXPECT_EQ(sentTo(kToken), 0u);
      // The number kept for the submission has lost its blanks, as in the row that wraps it in a
      // space and a tab.
      EXPECT_EQ(form->verifyerId.find_first_of(" \t"), std::string::npos);
    }
    EXPECT_TRUE(form->commitActionButton->isEnabled());
    // Requests are forgotten after each row, so the counts of 0 and 1 above belong to the current
    // row alone.
    http->forgetRequests();
  }
}

// The complete run for a form standing alone, checked from the token in each upload to the moment
// the opener is told.
TEST_F(HumanVerifierTest, TwoPicturesGoUpWithThePrivateTokenAndTheManualSubmissionFollows) {
  openAlone();
  fillValid();
  setKind(5);
  // The mainland number from fillValid has 18 characters and would be refused for a passport,
  // which needs 10.
  form->identityNumTF->setText("E123456789");
  stubValidCode();
  http->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
  // The uploads are answered in the order they are sent. The hand-held picture goes first and gets
  // hold.jpg, and the submission below has to put each address under the right name.
  http->on("POST", "/").json(uploaded("http://127.0.0.1/f/hold.jpg")).once();
  http->on("POST", "/").json(uploaded("http://127.0.0.1/f/front.jpg")).once();
  http->on("POST", kPost).json({{"response", {{"certificate_type", "new"}}}}).once();
  ASSERT_TRUE(ui::tap(*form->commitActionButton));
  settle();

  const auto uploads = paramsTo("/");
  ASSERT_EQ(uploads.size(), 2u);
  for (const auto& u : uploads) EXPECT_EQ(u.at("token"), "T1");
  ASSERT_EQ(paramsTo(kPost).size(), 1u);
  const auto sent = paramsTo(kPost)[0];
  EXPECT_EQ(sent.at("type"), "3");
  EXPECT_EQ(sent.at("mzv_id"), "7");
  EXPECT_EQ(sent.at("identity_hold"), "http://127.0.0.1/f/hold.jpg");
  EXPECT_EQ(sent.at("identity_front"), "http://127.0.0.1/f/front.jpg");
  EXPECT_EQ(sent.at("id_name"), "林小梅");
  EXPECT_EQ(sent.at("id_number"), "E123456789");
  EXPECT_EQ(sent.at("id_type"), "5");
  const auto events = analytics->events();
  // One event is logged for the successful run. The failure test expects none for a run that stops
  // at any step.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "VerifyShop");
  EXPECT_EQ(events[0].parameters, (std::map<std::string, std::string>{{"args", "NewPost"}}));

  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "认证信息已提交");
  EXPECT_EQ(alert->message, HumanVerifierViewController::kSubmittedMessage);
  // The controls are usable while the alert is still showing, so they do not depend on the
  // acknowledgement.
  EXPECT_TRUE(controlsEnabled());
  // Standing alone: dismissed first, and only then is the opener told.
  ASSERT_TRUE(ui::pressAlertButton("我知道了"));
  // Checked between the press and settle(): the dismissal is still running, and telling the opener
  // now would find the form on top of it.
  EXPECT_EQ(host->finished, 0);
  settle();
  EXPECT_EQ(host->finished, 1);
  EXPECT_FALSE(host->formWasPresented);
  EXPECT_EQ(ui::topViewController(), host);
}

TEST_F(HumanVerifierTest, EmbeddedTheAcknowledgementTellsTheHostAtOnceAndAFullSubmissionCarriesTheConfirmedRecords) {
  openEmbedded();
  // With updateType 1 the submission takes the company and the team from these records along with
  // the identity fields, and goes to the update path.
  form->updateType = 1;
  form->teamModel = std::make_shared<TeamModel>();
  form->teamModel->team_name = "林记茶铺";
  form->companyModel = std::make_shared<CompanyModel>();
  form->companyModel->company_name = "林记茶业有限公司";
  form->companyModel->company_id = 31;
  form->companyModel->province = "浙江省";
  fillValid();
  stubValidCode();
  http->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
  http->on("POST", "/").json(uploaded("http://127.0.0.1/f/1.jpg")).once();
  http->on("POST", "/").json(uploaded("http://127.0.0.1/f/2.jpg")).once();
  http->on("POST", kUpdate).json({{"response", {{"certificate_type", "update"}}}}).once();
  ASSERT_TRUE(ui::tap(*form->commitActionButton));
  settle();
  ASSERT_EQ(paramsTo(kUpdate).size(), 1u);
  const auto sent = paramsTo(kUpdate)[0];
  EXPECT_EQ(sent.at("company_name"), "林记茶业有限公司");
  // The id is a number in the record and travels as text.
  EXPECT_EQ(sent.at("company_id"), "31");
  EXPECT_EQ(sent.at("team_name"), "林记茶铺");
  EXPECT_EQ(sent.at("id_type"), "1");
  ASSERT_TRUE(ui::pressAlertButton("我知道了"));
  // No settle() comes before this check: an embedded form has nothing to dismiss, so the host is
  // told inside the press itself.
  EXPECT_EQ(host->finished, 1);
  settle();
  EXPECT_EQ(ui::topViewController(), host);
}

// Each case scripts successes up to one step and a failure there. The number of uploads shows how
// far the run got, and the controls must come back from each of these points.
TEST_F(HumanVerifierTest, AFailureAtEachStepShowsItsMessageSubmitsNothingAndGivesTheFormBack) {
  struct Case {
    const char* step;
    std::function<void(mztest::ScriptedHttp&)> script;
    const char* toast;  // or null
    const char* alert;  // or null
    std::size_t uploads;
  };
  // The server's own text reaches the person from the code check and the submission. Failures of
  // the token and the uploads show the general text instead, so "no token" and "文件过大" do not
  // appear. An upload that succeeds without an address brings an alert and no toast.
  const std::vector<Case> cases = {
      {"code check request",
       [](mztest::ScriptedHttp& h) { h->on("POST", kValid).fail(7, "offline").once(); }, "服务器请求错误", nullptr, 0},
      {"code check refused by the server",
       [](mztest::ScriptedHttp& h) { h->on("POST", kValid).json(shoptest::gatewayError(50001, "验证码已过期")).once(); },
       "验证码已过期", nullptr, 0},
      {"upload token",
       [](mztest::ScriptedHttp& h) {
         h->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
         h->on("POST", kToken).json(shoptest::gatewayError(50000, "no token")).once();
       },
       "服务器请求错误", nullptr, 0},
      {"first picture",
       [](mztest::ScriptedHttp& h) {
         h->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
         h->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
         h->on("POST", "/").json({{"code", 40120}, {"msg", "文件过大"}}).once();
       },
       "服务器请求错误", nullptr, 1},
      {"second picture",
       [](mztest::ScriptedHttp& h) {
         h->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
         h->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
         h->on("POST", "/").json(uploaded("http://127.0.0.1/f/1.jpg")).once();
         h->on("POST", "/").fail(7, "lost").once();
       },
       "服务器请求错误", nullptr, 2},
      {"a picture without its address",
       [](mztest::ScriptedHttp& h) {
         h->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
         h->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
         h->on("POST", "/").json(uploaded("http://127.0.0.1/f/1.jpg")).once();
         h->on("POST", "/").json({{"code", 0}, {"data", {{"attachment_id", 2}}}}).once();
       },
       nullptr, "图片上传失败", 2},
      {"submission",
       [](mztest::ScriptedHttp& h) {
         h->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
         h->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
         h->on("POST", "/").json(uploaded("http://127.0.0.1/f/1.jpg")).once();
         h->on("POST", "/").json(uploaded("http://127.0.0.1/f/2.jpg")).once();
         h->on("POST", kPost).json(shoptest::gatewayError(60001, "该店铺已在审核中")).once();
       },
       "该店铺已在审核中", nullptr, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // Each case gets its own scripted network, so unused replies and recorded uploads of one case
    // cannot count in the next.
    mztest::ScriptedHttp scripted;
    net = &scripted;
    openAlone();
    fillValid();
    c.script(scripted);
    ASSERT_TRUE(ui::tap(*form->commitActionButton));
    settle();
    if (c.toast) {
      EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    }
    // Where the case names no alert this expects an empty text, so a toast and an alert together
    // would fail.
    EXPECT_EQ(alertMessage(), c.alert ? c.alert : "");
    std::size_t uploads = 0;
    for (const auto& r : scripted->requests()) uploads += r.path == "/";
    EXPECT_EQ(uploads, c.uploads);
    EXPECT_TRUE(controlsEnabled());
    // The analytics object is shared by all the cases, so this also shows that none of the earlier
    // ones logged a submission.
    EXPECT_TRUE(analytics->events().empty());
    // The overlay is gone and the form still holds what was typed and chosen.
    EXPECT_TRUE(ui::windowOverlayTexts().empty() || ui::windowOverlayTexts() != std::vector<std::string>{"正在上传图片"});
    // The name and both photos survive the failure, so the person can commit again without filling
    // in the form a second time.
    EXPECT_EQ(form->nameTF->text(), "林小梅");
    EXPECT_TRUE(form->isIDHold && form->isIDFrontUploaded);
    // The form has to go before the next pass, because the host presents a new one there.
    host->dismissViewController(false);
    settle();
  }
}

// Takes a stored certification through three states: pictures still loading, one arrived and one
// failed, and the failed one replaced and both sent again.
TEST_F(HumanVerifierTest, AStoredManualCertificationFillsTheFormAndItsPicturesCountOnlyOnceTheyArrive) {
  std::promise<void> release;
  // Shared, because the downloads of both pictures wait for the same release and the fetcher holds
  // its own copy.
  auto released = release.get_future().share();
  const std::string bytes = png();
  // The fetcher blocks until the test releases it, which keeps the loading state open for
  // checking. The front address then gets real picture bytes and the hand-held one a text that
  // cannot be decoded.
  ImageLoadOperation::setFetcher([released, bytes](const std::string& url) -> platform::Result<std::string> {
    released.wait();
    if (url.find("old-front") != std::string::npos) return bytes;
    return std::string("<html>not a picture</html>");
  });
  MZCertificateResultModel stored;
  stored.type = 3;
  stored.status = -1;
  stored.id_name = "林女士";
  stored.id_number = "E123456789";
  stored.id_type = 5;
  stored.identity_hold = "http://127.0.0.1/f/old-hold.jpg";
  stored.identity_front = "http://127.0.0.1/f/old-front.jpg";
  openAlone(stored);
  EXPECT_EQ(form->nameTF->text(), "林女士");
  EXPECT_EQ(form->identityNumTF->text(), "E123456789");
  EXPECT_EQ(form->identityTypeLabel->text(), "护照");
  EXPECT_EQ(form->personalHoldIDHintLabel->text(), "手持护照页");
  // Known by address but not arrived yet: neither box counts.
  EXPECT_FALSE(form->isIDHold);
  EXPECT_FALSE(form->isIDFrontUploaded);

  // The release has to come before the wait: picturesArrive waits for the downloads, and they wait
  // for this promise.
  release.set_value();
  picturesArrive();
  EXPECT_TRUE(form->isIDFrontUploaded);
  EXPECT_EQ(form->personalLb3->text(), "");
  // A download that brought no picture leaves its box as if it were empty: the flag stays false,
  // there is no image and the label keeps its text.
  EXPECT_FALSE(form->isIDHold);
  EXPECT_FALSE(form->personalImageView->image());
  EXPECT_NE(form->personalLb1->text(), "");

  // The failed picture's box asks for a new one before anything is sent.
  form->codeTF->setText("123456");
  ASSERT_TRUE(ui::tap(*form->commitActionButton));
  settle();
  EXPECT_EQ(alertMessage(), "请选择手持护照页照片");
  EXPECT_EQ(sentTo(kValid), 0u);

  // With a new hand-held picture both shown pictures go up again and the new addresses are sent.
  givePhoto(form->personalImageView);
  stubValidCode();
  http->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
  http->on("POST", "/").json(uploaded("http://127.0.0.1/f/new-hold.jpg")).once();
  http->on("POST", "/").json(uploaded("http://127.0.0.1/f/new-front.jpg")).once();
  http->on("POST", kPost).json({{"response", {{"certificate_type", "update"}}}}).once();
  ASSERT_TRUE(ui::tap(*form->commitActionButton));
  settle();
  ASSERT_EQ(paramsTo(kPost).size(), 1u);
  // Even the front picture, which the person did not change, is uploaded again, and its stored
  // address is replaced by the new one.
  EXPECT_EQ(paramsTo(kPost)[0].at("identity_hold"), "http://127.0.0.1/f/new-hold.jpg");
  EXPECT_EQ(paramsTo(kPost)[0].at("identity_front"), "http://127.0.0.1/f/new-front.jpg");
  EXPECT_EQ(paramsTo(kPost)[0].at("id_type"), "5");
}

// The download is held back until a new picture is in the same box, so the stored picture arrives
// late and must be ignored.
TEST_F(HumanVerifierTest, AStoredPictureArrivingAfterANewOneWasChosenLeavesTheNewOne) {
  std::promise<void> release;
  auto released = release.get_future().share();
  const std::string bytes = png();
  ImageLoadOperation::setFetcher([released, bytes](const std::string&) -> platform::Result<std::string> {
    released.wait();
    return bytes;
  });
  MZCertificateResultModel stored;
  stored.type = 3;
  stored.identity_hold = "http://127.0.0.1/f/old-hold.jpg";
  openAlone(stored);
  auto chosen = picture(9);
  form->targetImageView = form->personalImageView;
  form->setTargetImageWithImage(chosen);
  release.set_value();
  picturesArrive();
  // The image objects themselves are compared, so a replacement with equal content would fail too.
  EXPECT_EQ(form->personalImageView->image(), chosen);
  EXPECT_TRUE(form->isIDHold);
}

TEST_F(HumanVerifierTest, AFormLeftDuringItsUploadTakesTheUploadOverlayWithIt) {
  openEmbedded();
  fillValid();
  stubValidCode();
  // hold() keeps the token reply back, so the run stands still with its overlay showing and the
  // form can be taken away in the middle of it.
  http->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).hold();
  ASSERT_TRUE(ui::tap(*form->commitActionButton));
  settle();
  ASSERT_EQ(http->heldCount(), 1u);
  auto overlay = [] {
    const auto texts = ui::windowOverlayTexts();
    // Looks for this one text among all the overlays, so another overlay in the window does not
    // matter.
    return std::find(texts.begin(), texts.end(), "正在上传图片") != texts.end();
  };
  EXPECT_TRUE(overlay());
  // The host goes back while the token is asked for.
  form->view()->removeFromSuperview();
  // The view has already left the host, and this gives up the fixture's own reference to the form.
  // The check below comes without settle(), so the overlay has to go together with the form and
  // not with a later reply.
  form.reset();
  EXPECT_FALSE(overlay());
  // The upload tool finishes the picture it started; nothing reaches the gone form or the platform.
  http->on("POST", "/").json(uploaded("http://127.0.0.1/f/1.jpg")).once();
  // Lets the held token reply arrive after the form is gone. The upload continues with it, but the
  // submission belonged to the form and must not follow.
  http->releaseHeld();
  settle();
  EXPECT_FALSE(overlay());
  EXPECT_EQ(sentTo(kPost), 0u);
}

TEST_F(HumanVerifierTest, ARunThatCannotReachTheSubmissionGivesTheControlsBack) {
  // A box that counts as present without a picture (as a stored address once did) must not leave
  // the form disabled for good.
  openAlone();
  fill("林小梅", "330102199001011234", "123456");
  givePhoto(form->personalIDImageView);
  // Sets the flag alone, leaving the hand-held box without an image, so the local checks pass and
  // the missing picture is discovered after the code check.
  form->isIDHold = true;
  stubValidCode();
  ASSERT_TRUE(ui::tap(*form->commitActionButton));
  settle();
  EXPECT_EQ(alertMessage(), "图片上传失败");
  EXPECT_TRUE(controlsEnabled());
  // The run stops before the token is asked for, so no picture is uploaded for a submission that
  // cannot be completed.
  EXPECT_EQ(sentTo(kToken), 0u);
  EXPECT_EQ(sentTo(kPost), 0u);
}

// Goes through the ways out of the prompt in one sequence. Several steps rely on the prompt left
// open by the step before, so their order matters.
TEST_F(HumanVerifierTest, ThePromptOffersTheCameraAndTheAlbumAndClosesAfterAPick) {
  openAlone();
  auto album = platform::AlbumSource::shared();
  album->addAsset({"assets-library://asset/asset.JPG?id=P1&ext=JPG", picture(5), nullptr});
  auto camera = platform::CameraSource::shared();

  // A tap on the backdrop closes it; a tap on the prompt does not.
  ASSERT_TRUE(ui::tapView(*form->personalImageView));
  ASSERT_TRUE(form->backgroundView && form->noticeView);
  EXPECT_TRUE(form->backgroundView->isDescendantOf(*form->view()));
  // The prompt is 280 by 276 and centred on the 320 by 568 screen, then raised by 64: 160 - 140 =
  // 20 from the left and 284 - 138 - 64 = 82 from the top.
  EXPECT_EQ(form->noticeView->frame(), platform::Rect(160 - 140, 284 - 138 - 64, 280, 276));
  ASSERT_TRUE(ui::tapView(*form->noticeView));
  EXPECT_TRUE(form->backgroundView);
  ASSERT_TRUE(ui::tapView(*form->backgroundView));
  EXPECT_FALSE(form->backgroundView);

  // Close.
  ASSERT_TRUE(ui::tapView(*form->personalImageView));
  ASSERT_TRUE(ui::tap(*form->noticeView->cancelButton));
  EXPECT_FALSE(form->backgroundView);

  // No camera on the device: the toast, and the prompt stays.
  camera->setAvailable(false);
  ASSERT_TRUE(ui::tapView(*form->personalImageView));
  ASSERT_TRUE(ui::tap(*form->noticeView->fromCamera));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"设备当前不可用"});
  // The prompt stays open so that the album can still be chosen, and the access check below taps
  // the camera in this same prompt.
  EXPECT_TRUE(form->backgroundView);
  EXPECT_FALSE(camera->isCapturing());

  // Camera access refused: the permission alert, no camera.
  camera->setAvailable(true);
  camera->setAuthorization(platform::MediaAuthorization::Denied);
  ASSERT_TRUE(ui::tap(*form->noticeView->fromCamera));
  settle();
  // Any text will do: the test needs the alert to appear and does not fix its wording.
  EXPECT_NE(alertMessage(), "");
  EXPECT_FALSE(camera->isCapturing());
  camera->setAuthorization(platform::MediaAuthorization::Authorized);

  // A taken photo fills the hand-held box.
  ASSERT_TRUE(ui::tap(*form->noticeView->fromCamera));
  settle();
  ASSERT_TRUE(camera->isCapturing());
  ASSERT_TRUE(camera->takePhoto({platform::Image(30, 20, 1, platform::Color::whiteColor()), platform::PhotoOrientation::Up}));
  settle();
  EXPECT_TRUE(form->isIDHold);
  EXPECT_TRUE(form->personalImageView->image());
  EXPECT_EQ(form->personalLb1->text(), "");
  EXPECT_FALSE(form->backgroundView);

  // A cancelled album leaves the front box empty and closes the prompt.
  ASSERT_TRUE(ui::tapView(*form->personalIDImageView));
  ASSERT_TRUE(ui::tap(*form->noticeView->fromAlbum));
  settle();
  ASSERT_TRUE(album->isPicking());
  // A box holds one picture, so the album is asked for one at most.
  EXPECT_EQ(album->lastRequest()->maxCount, 1u);
  ASSERT_TRUE(album->cancel());
  settle();
  EXPECT_FALSE(form->isIDFrontUploaded);
  EXPECT_FALSE(form->backgroundView);

  // A picked picture fills it; photos stay when the kind changes.
  ASSERT_TRUE(ui::tapView(*form->personalIDImageView));
  ASSERT_TRUE(ui::tap(*form->noticeView->fromAlbum));
  settle();
  ASSERT_TRUE(album->choose({0}));
  settle();
  EXPECT_TRUE(form->isIDFrontUploaded);
  EXPECT_EQ(form->personalLb3->text(), "");
  EXPECT_FALSE(form->backgroundView);
  // Changing the kind changes the captions and the number rule, but the flags and the images of
  // both boxes stay.
  setKind(6);
  EXPECT_TRUE(form->isIDHold && form->isIDFrontUploaded);
  EXPECT_TRUE(form->personalImageView->image() && form->personalIDImageView->image());

  // A prompt left open goes when the form shows again.
  ASSERT_TRUE(ui::tapView(*form->personalIDImageView));
  // The appearance is reported by hand, as happens when a screen above the form goes away. The
  // open prompt must not survive it.
  form->viewWillAppear(false);
  EXPECT_FALSE(form->backgroundView);
}

TEST_F(HumanVerifierTest, EmbeddedThePromptGoesOverTheHostAndPushesUseTheHostsNavigation) {
  openEmbedded();
  ASSERT_TRUE(ui::tapView(*form->personalImageView));
  ASSERT_TRUE(form->backgroundView);
  // The prompt goes into the host's view and not the form's, since the form is just a part of what
  // the host shows.
  EXPECT_EQ(form->backgroundView->superview(), host->view());
  form->removeBackgroundView();

  // The kind chooser: preselected with kind 1, its pick changes the captions and the placeholder.
  ASSERT_TRUE(form->tableView->tapRow({0, 0}));
  settle();
  auto chooser = std::dynamic_pointer_cast<MZIdentityViewController>(top());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->selectedIdentity, 1);
  // pick takes a row counted from 0 and the kinds count from 1, so row 4 is kind 5, the passport.
  chooser->pick(4);
  settle();
  EXPECT_EQ(top(), host);
  EXPECT_EQ(form->identityTypeLabel->text(), "护照");
  EXPECT_EQ(form->personalIDLabel->text(), "护照证号码");
  EXPECT_EQ(form->identityNumTF->placeholder(), "请输入护照号码");
  EXPECT_EQ(form->currentNid(), 5);

  stubHelpPage();
  form->navigationRightBarButtonAction();
  settle();
  // The embedded form has no navigation of its own in this setup, so the help page has to land on
  // the navigation handed to it.
  EXPECT_NE(top(), host);
}

TEST_F(HumanVerifierTest, TheCodeGoesToTheShopsPhoneAndItsButtonCountsDownFromSixty) {
  openAlone();
  // This reply is not limited to one use, because the test sends the code twice and the time may
  // be asked for each time.
  http->on("POST", entry("mzv.utility.time/1.0.0/get")).json({{"response", {{"stamp_second", 1767225600}}}});
  // "取消" sends nothing.
  ASSERT_TRUE(ui::tap(*form->sendCodeButton));
  auto question = ui::visibleAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, "确认手机号码");
  EXPECT_EQ(question->message, "我们将发送验证码短信到店铺绑定的手机号上：+86 13900000000");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(sentTo(kSend), 0u);
  EXPECT_TRUE(form->sendCodeButton->isEnabled());

  // A failed send gives the button back.
  http->on("POST", kSend).json(shoptest::gatewayError(50100, "手机号码有误")).once();
  ASSERT_TRUE(ui::tap(*form->sendCodeButton));
  ASSERT_TRUE(ui::pressAlertButton("好"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"手机号码有误"});
  // A send that failed starts no countdown, so the person can try again at once.
  EXPECT_TRUE(form->sendCodeButton->isEnabled());

  http->on("POST", kSend).json({{"response", {{"is_success", true}}}}).once();
  ASSERT_TRUE(ui::tap(*form->sendCodeButton));
  ASSERT_TRUE(ui::pressAlertButton("好"));
  settle();
  const auto sent = paramsTo(kSend);
  // The failed send and the successful one are both recorded, and the later one is read. The
  // cancelled question added none.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].at("mobile"), "13900000000");
  EXPECT_EQ(sent[1].at("biz"), "certificate_team_captcha");
  EXPECT_FALSE(form->sendCodeButton->isEnabled());
  // The button is already disabled, but the label gets its first number when the timer first
  // fires.
  EXPECT_EQ(form->codeTimeLb->text(), "发送验证码");
  // After n seconds the label shows 61 - n: 60 after the first, 2 after the fifty-ninth.
  ui::advance(1);
  EXPECT_EQ(form->codeTimeLb->text(), "发送验证码(60)");
  ui::advance(58);
  EXPECT_EQ(form->codeTimeLb->text(), "发送验证码(2)");
  EXPECT_FALSE(form->sendCodeButton->isEnabled());
  // The sixtieth second shows 1 and ends the countdown in the same firing.
  ui::advance(1);
  EXPECT_EQ(form->codeTimeLb->text(), "发送验证码");
  EXPECT_TRUE(form->sendCodeButton->isEnabled());
  // More time changes nothing, which shows that the timer has stopped and does not count on below
  // 1.
  ui::advance(5);
  EXPECT_EQ(form->codeTimeLb->text(), "发送验证码");
}

// Opens the form anew for each row, brings up the keyboard and compares the bottom inset of the
// table and its scroll indicators, then checks that both return to 0.
TEST_F(HumanVerifierTest, TheKeyboardInsetFollowsHowTheFormIsShown) {
  struct Case {
    const char* name;
    bool embedded;
    double screenHeight;
    bool stored;
    bool chosePicture;
    double inset;  // with the keyboard 216 high
  };
  // Standing alone the inset is 80 on both screens. Embedded, the keyboard's height is added: 216
  // + 80 = 296, or 216 + 30 = 246 on the 480-point screen, unless a stored result makes it 296
  // there too. A chosen picture drops the keyboard's height and leaves 80, or 20 on the small
  // screen.
  const std::vector<Case> cases = {
      {"alone", false, 568, false, false, 80},
      {"alone on a small screen", false, 480, false, true, 80},
      {"embedded", true, 568, false, false, 216 + 80},
      {"embedded on a small screen", true, 480, false, false, 216 + 30},
      {"embedded on a small screen re-applying", true, 480, true, false, 216 + 80},
      {"embedded with a chosen picture", true, 568, false, true, 80},
      {"embedded on a small screen with a chosen picture", true, 480, false, true, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is set before the form is opened, so the form is laid out for this screen from the
    // start.
    platform::Screen::main().setSize({320, c.screenHeight});
    std::optional<MZCertificateResultModel> stored;
    // An empty result is enough: what counts for the inset is that a stored certification exists,
    // not what it holds.
    if (c.stored) stored = MZCertificateResultModel{};
    c.embedded ? openEmbedded(stored) : openAlone(stored);
    // The picture has to be chosen before the keyboard comes up, because the inset is worked out
    // when the keyboard shows.
    if (c.chosePicture) givePhoto(form->personalImageView);
    ASSERT_TRUE(form->codeTF->becomeFirstResponder());
    settle();
    EXPECT_EQ(form->tableView->contentInset().bottom, c.inset);
    EXPECT_EQ(form->tableView->scrollIndicatorInsets().bottom, c.inset);
    // Return moves on from the name to the number and from the number to the code.
    ASSERT_TRUE(form->nameTF->becomeFirstResponder());
    ASSERT_TRUE(ui::pressReturn(*form->nameTF));
    EXPECT_TRUE(form->identityNumTF->isFirstResponder());
    ASSERT_TRUE(ui::pressReturn(*form->identityNumTF));
    EXPECT_TRUE(form->codeTF->isFirstResponder());
    form->resignTextField();
    settle();
    EXPECT_EQ(form->tableView->contentInset().bottom, 0);
    EXPECT_EQ(form->tableView->scrollIndicatorInsets().bottom, 0);
    // Each way of showing the form is undone in its own way, so the next pass finds the host
    // without a form in or above it.
    if (c.embedded) {
      form->view()->removeFromSuperview();
    } else {
      host->dismissViewController(false);
    }
    settle();
  }
}

}  // namespace
