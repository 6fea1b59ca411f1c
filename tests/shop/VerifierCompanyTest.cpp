// The company way of the certification form: its checks, the picture prompt and pickers, the
// upload of the three pictures with the shop's private token, the type-2 submission and leaving.
#include <gtest/gtest.h>

#include "ui/MZDeviceAccess.h"
#include "shop/MZCertificationSkip.h"

#include "tests/support/SessionSupport.h"

#include "platform/kits/AnalyticsKit.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "service/MZAnalyticsServices.h"
#include "shop/MZCertificateScreens.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "tests/shop/VerifierTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

std::string entry(const std::string& method) { return "/gw/entry/" + method; }
const std::string kValid = entry("mzv.auth.sms/1.0.0/valid");
const std::string kToken = entry("mzvpartner.account.team.uploadtoken/1.0.0/get");
const std::string kPost = entry("mzvpartner.account.team.certification/1.0.0/post");
// Used in place of kPost when the form's updateType is 1. That request also carries company_id,
// which a plain submission leaves out.
const std::string kUpdate = entry("mzvpartner.account.team.certification/1.0.0/update");

json uploaded(int id, bool withUrl = true) {
  json data = {{"attachment_id", id}};
  if (withUrl) data["attachment_full_url"] = "http://up/" + std::to_string(id) + ".jpg";
  return {{"code", 0}, {"data", data}};
}

std::shared_ptr<platform::Image> picture(double grey) {
  return std::make_shared<platform::Image>(64, 48, 1, platform::Color::rgb(grey, grey, grey));
}

class VerifierCompanyTest : public shoptest::ShopScreenTest {
 protected:
  // Puts three assets in the album with grey levels 0.2, 0.4 and 0.6. The company stored here, id
  // 1 with an old name, lets a test see that a submission replaces it. The extra blank screen
  // makes the stack three deep once the form is pushed, a depth the later checks count on.
  void SetUp() override {
    ShopScreenTest::SetUp();
    album = platform::AlbumSource::shared();
    for (int i = 0; i < 3; ++i) {
      album->addAsset({"assets-library://asset/asset.JPG?id=C" + std::to_string(i) + "&ext=JPG", picture(0.2 + 0.2 * i),
                       picture(0.2 + 0.2 * i)});
    }
    mztest::storeCompany(1, std::string("旧公司"));
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
  }
  // configure runs after the defaults and before the push, so it can override any of them while
  // the form has not yet been shown.
  void open(std::function<void(VerifierViewController&)> configure = nullptr) {
    form = std::make_shared<VerifierViewController>();
    form->teamId = 7;
    form->teamName = "林记果园";
    form->companyId = 3;
    form->companyName = "我管理的店铺";
    form->connectNum = "13900000000";
    form->isLater = true;
    form->updateType = 2;
    if (configure) configure(*form);
    nav->pushViewController(form, false);
    settle();
  }
  // The license has row 0 to itself. Both sides of the identity card share row 1, and only the tag
  // tells them apart. The view is looked up afresh on each call, so no test holds on to a view
  // from an earlier state of the table.
  std::shared_ptr<platform::ImageView> slot(long tag) {
    const long row = tag == VerifierViewController::kLicenseTag ? 0 : 1;
    return std::dynamic_pointer_cast<platform::ImageView>(verifiertest::viewIn(form->companyView, 1, row, tag));
  }
  // A person taps the slot, then the prompt's album button, and picks the asset.
  void pickFromAlbum(long tag, std::size_t asset) {
    // A failed ASSERT here leaves only this helper, so the calling test runs on and may report
    // further failures that follow from this one.
    ASSERT_TRUE(ui::tapView(*slot(tag)));
    ASSERT_TRUE(form->noticeView);
    ASSERT_TRUE(ui::tap(*form->noticeView->fromAlbum));
    ASSERT_TRUE(album->choose({asset}));
    settle();
  }
  // Assets 0, 1 and 2 go to the license, the front and the back. The uploads follow the same
  // order, which is how a test can tell which returned address belongs to which picture.
  void fillAll(const std::string& code = "123456") {
    ASSERT_TRUE(verifiertest::enter(*verifiertest::companyNameField(*form), "林记商贸有限公司"));
    pickFromAlbum(VerifierViewController::kLicenseTag, 0);
    pickFromAlbum(VerifierViewController::kFrontTag, 1);
    pickFromAlbum(VerifierViewController::kBackTag, 2);
    ASSERT_TRUE(verifiertest::enter(*verifiertest::codeField(*form, 0), code));
  }
  // Adds up the matches, each comparison counting as 1 or 0, over the requests recorded since the
  // last forgetRequests().
  std::size_t sentTo(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : http->requests()) n += r.path == path;
    return n;
  }
  // Stays empty when nothing went to the path. Callers therefore assert the count first, before
  // they dereference the result.
  std::optional<std::map<std::string, std::string>> lastTo(const std::string& path) {
    std::optional<std::map<std::string, std::string>> out;
    for (const auto& r : http->requests()) {
      if (r.path == path) out = r.parameters();
    }
    return out;
  }
  // The first settle() carries the form through the code check and the token. The form holds
  // uploadImageTool while it uploads, so the wait lasts until that is gone. The second settle()
  // lets whatever follows the uploads finish, such as the submission and its alert.
  void submit() {
    ASSERT_TRUE(ui::tap(*form->comUpLoadBtn));
    settle();
    mztest::runUntil([&] { return !form->uploadImageTool; });
    settle();
  }
  // An event recorded without "args" is kept as an empty text instead of being dropped, so it
  // still shows up in a comparison.
  std::vector<std::string> verifyEvents() {
    std::vector<std::string> out;
    for (const auto& e : platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->events()) {
      if (e.name == "VerifyShop") out.push_back(e.parameters.count("args") ? e.parameters.at("args") : "");
    }
    return out;
  }

  std::shared_ptr<platform::AlbumSource> album;
  std::shared_ptr<VerifierViewController> form;
};

TEST_F(VerifierCompanyTest, TheChecksAskInOrderAndTheCodeIsCheckedOnlyAfterAllPass) {
  open();
  EXPECT_EQ(verifiertest::companyNameField(*form)->text(), "");  // "我管理的店铺" counts as no name
  // Taps submit and expects exactly this message, with no code check sent. Each later step repairs
  // only the problem just reported, so the series of calls also fixes the order of the checks.
  auto expectProblem = [&](const char* message) {
    ASSERT_TRUE(ui::tap(*form->comUpLoadBtn));
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, message);
    ASSERT_TRUE(ui::pressAlertButton("知道了"));
    EXPECT_EQ(sentTo(kValid), 0u);
  };
  expectProblem("请填写公司名称");
  ASSERT_TRUE(verifiertest::enter(*verifiertest::companyNameField(*form), "林记商贸"));
  expectProblem("请选择营业执照照片");
  pickFromAlbum(VerifierViewController::kLicenseTag, 0);
  expectProblem("请选择身份证正面照片");
  pickFromAlbum(VerifierViewController::kFrontTag, 1);
  expectProblem("请选择身份证背面照片");
  pickFromAlbum(VerifierViewController::kBackTag, 2);
  expectProblem("请填写验证码");

  // The code is well past the form's own checks here and is turned down by the server. The form
  // must stop at that point: a toast, no request for an upload token, and a button that can be
  // pressed again.
  http->on("POST", kValid).json({{"response", {{"is_success", false}}}}).once();
  ASSERT_TRUE(verifiertest::enter(*verifiertest::codeField(*form, 0), "111111"));
  ASSERT_TRUE(ui::tap(*form->comUpLoadBtn));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{VerifierViewController::kWrongCode});
  ASSERT_EQ(sentTo(kValid), 1u);
  EXPECT_EQ(lastTo(kValid)->at("sms_code"), "111111");
  EXPECT_EQ(lastTo(kValid)->at("mobile"), "13900000000");
  EXPECT_EQ(sentTo(kToken), 0u);
  EXPECT_TRUE(form->comUpLoadBtn->isEnabled());
}

TEST_F(VerifierCompanyTest, APickedPictureShowsInItsSlotAndThePromptClosesEveryWay) {
  open();
  // The prompt names the slot's picture; the close button, a tap on the backdrop and an empty
  // album pick each close it and leave the slot as it was.
  ASSERT_TRUE(ui::tapView(*slot(VerifierViewController::kFrontTag)));
  ASSERT_TRUE(form->noticeView);
  EXPECT_EQ(form->noticeView->hintText, "上传身份证正面图");
  EXPECT_EQ(form->noticeView->imageDemoName, "idCard1_1");
  // A form that stands alone lays the prompt over its own view. The last test shows the hosted
  // case, where the host's view is used.
  EXPECT_TRUE(form->backgroundView->isDescendantOf(*form->view()));
  ASSERT_TRUE(ui::tap(*form->noticeView->cancelButton));
  EXPECT_FALSE(form->backgroundView);

  ASSERT_TRUE(ui::tapView(*slot(VerifierViewController::kBackTag)));
  // The form drops its pointer when the prompt closes, so a reference is kept to check that the
  // view has left the hierarchy as well.
  auto backdrop = form->backgroundView;
  ASSERT_TRUE(ui::tapView(*backdrop));
  EXPECT_FALSE(form->backgroundView);
  EXPECT_FALSE(backdrop->superview());

  ASSERT_TRUE(ui::tapView(*slot(VerifierViewController::kLicenseTag)));
  ASSERT_TRUE(ui::tap(*form->noticeView->fromAlbum));
  ASSERT_TRUE(album->cancel());
  settle();
  EXPECT_FALSE(form->backgroundView);
  // An empty pick must not mark the slot as filled, because the submission checks would then let a
  // missing license through.
  EXPECT_FALSE(form->isBusiness);
  EXPECT_TRUE(ui::findByText(form->companyView, "上传副本"));

  // The camera's photo fills the slot at once and its caption goes.
  ASSERT_TRUE(ui::tapView(*slot(VerifierViewController::kLicenseTag)));
  ASSERT_TRUE(ui::tap(*form->noticeView->fromCamera));
  ASSERT_TRUE(platform::CameraSource::shared()->pressShutter());
  settle();
  EXPECT_TRUE(form->isBusiness);
  EXPECT_TRUE(form->com_businessImage);
  // The slot shows the very image the form keeps, so what the person sees is the picture held for
  // the upload.
  EXPECT_EQ(slot(VerifierViewController::kLicenseTag)->image(), form->com_businessImage);
  EXPECT_FALSE(ui::findByText(form->companyView, "上传副本"));
  EXPECT_FALSE(form->backgroundView);
}

TEST_F(VerifierCompanyTest, RefusedAccessOrAMissingCameraKeepThePromptOpen) {
  open();
  // Both permissions are refused together, and each button must then report its own reason while
  // the prompt stays open for another choice.
  platform::CameraSource::shared()->setAuthorization(platform::MediaAuthorization::Denied);
  platform::AlbumSource::shared()->setAuthorization(platform::MediaAuthorization::Denied);
  ASSERT_TRUE(ui::tapView(*slot(VerifierViewController::kLicenseTag)));
  ASSERT_TRUE(ui::tap(*form->noticeView->fromCamera));
  // value_or() supplies an empty alert when none is visible, so the comparison fails cleanly and
  // nothing empty is dereferenced.
  ASSERT_EQ(ui::visibleAlert().value_or(ui::AlertInfo{}).message, MZDeviceAccess::kCameraDeniedMessage);
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  ASSERT_TRUE(ui::tap(*form->noticeView->fromAlbum));
  ASSERT_EQ(ui::visibleAlert().value_or(ui::AlertInfo{}).message, MZDeviceAccess::kPhotoDeniedMessage);
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  EXPECT_EQ(platform::CameraSource::shared()->openCount(), 0);
  EXPECT_FALSE(album->isPicking());
  EXPECT_TRUE(form->backgroundView);

  // Access is granted again first, so that the missing device is the only thing left that can stop
  // the camera.
  platform::CameraSource::shared()->setAuthorization(platform::MediaAuthorization::Authorized);
  platform::AlbumSource::shared()->setAuthorization(platform::MediaAuthorization::Authorized);
  platform::CameraSource::shared()->setAvailable(false);
  ASSERT_TRUE(ui::tap(*form->noticeView->fromCamera));
  EXPECT_EQ(toasts(), std::vector<std::string>{"设备当前不可用"});
  EXPECT_EQ(platform::CameraSource::shared()->openCount(), 0);
  EXPECT_TRUE(form->backgroundView);
  // The screen coming back takes a prompt left open away.
  nav->pushViewController(std::make_shared<platform::ViewController>(), false);
  settle();
  nav->popViewController(false);
  settle();
  EXPECT_FALSE(form->backgroundView);
}

TEST_F(VerifierCompanyTest, ThreeUploadsWithThePrivateTokenThenOneTypeTwoSubmission) {
  open();
  fillAll();
  http->on("POST", kValid).json({{"response", {{"is_success", true}}}});
  http->on("POST", kToken).json({{"response", {{"token", "T1"}}}});
  // Each reply serves one upload and they are used in order, so the license gets 1.jpg, the front
  // 2.jpg and the back 3.jpg.
  for (int i = 1; i <= 3; ++i) http->on("POST", "/").json(uploaded(i)).once();
  http->on("POST", kPost).json({{"response", {{"certificate_type", "new"}}}});
  // The skip flag is set beforehand, otherwise the check at the end that it was cleared would
  // prove nothing.
  MZCertificationSkip::skipped();
  submit();

  EXPECT_EQ(sentTo(kToken), 1u);
  ASSERT_EQ(sentTo("/"), 3u);
  // One token is fetched and shared by the three uploads. Each of them has to carry it.
  for (const auto& r : http->requests()) {
    if (r.path == "/") {
      EXPECT_EQ(r.parameters().at("token"), "T1");
    }
  }
  ASSERT_EQ(sentTo(kPost), 1u);
  const auto params = *lastTo(kPost);
  EXPECT_EQ(params.at("type"), "2");
  EXPECT_EQ(params.at("mzv_id"), "7");
  EXPECT_EQ(params.at("company_name"), "林记商贸有限公司");
  // The submission sends the addresses returned by the upload host, not the pictures. Mixed-up
  // slots would show here as swapped numbers.
  EXPECT_EQ(params.at("license"), "http://up/1.jpg");
  EXPECT_EQ(params.at("identity_front"), "http://up/2.jpg");
  EXPECT_EQ(params.at("identity_back"), "http://up/3.jpg");
  EXPECT_FALSE(params.count("company_id"));  // a plain submission

  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, VerifierViewController::kSubmittedTitle);
  EXPECT_EQ(alert->message, VerifierViewController::kSubmittedMessage);
  // The session moves from company 1 with its old name to the form's company and the name typed
  // into it.
  EXPECT_EQ(session()->companyId(), 3);
  EXPECT_EQ(session()->companyName(), "林记商贸有限公司");
  EXPECT_EQ(verifyEvents(), std::vector<std::string>{"NewPost"});
  EXPECT_TRUE(form->comUpLoadBtn->isEnabled());
  // Until this button is pressed the form stays on the stack. Pressing it takes the stack from
  // three screens to two.
  ASSERT_TRUE(ui::pressAlertButton("我知道了"));
  settle();
  // Later mode and a new certification: back to the opener with the flag cleared.
  EXPECT_EQ(ui::navigationStack(*nav).size(), 2u);
  EXPECT_FALSE(MZCertificationSkip::isJumpVerify());
}

TEST_F(VerifierCompanyTest, AFailureAtEachStepGivesTheControlsBackAndSubmitsNothing) {
  struct Case {
    const char* name;
    std::optional<json> token;        // null: the token request fails
    std::vector<json> uploads;        // answers of the upload host, in order
    std::optional<json> submission;   // the submission's answer, when one is made
    std::vector<std::string> toasts;
    const char* alert;                // an alert instead of a toast, when there is one
    std::size_t posts;
  };
  const json refused = shoptest::gatewayError(40002, "缺少参数license");
  // The cases fail one step later each time: at the token, during the uploads, after them, and at
  // the submission. A reply with code 0 but no address does not break off as an error. It ends in
  // an alert once the uploads are done, and nothing is posted. Only the last case reaches the
  // submission, hence its single post.
  const std::vector<Case> cases = {
      {"token refused", std::nullopt, {}, std::nullopt, {"服务器请求错误"}, nullptr, 0},
      {"second upload fails", json{{"response", {{"token", "T1"}}}},
       {uploaded(1), json{{"code", 40101}, {"msg", "the upload token is missing or invalid"}}}, std::nullopt,
       {"服务器请求错误"}, nullptr, 0},
      {"an upload without its address", json{{"response", {{"token", "T1"}}}}, {uploaded(1), uploaded(2, false), uploaded(3)},
       std::nullopt, {}, "图片上传失败", 0},
      {"submission refused", json{{"response", {{"token", "T1"}}}}, {uploaded(1), uploaded(2), uploaded(3)}, refused,
       {"缺少参数license"}, nullptr, 1},
  };
  // One filled form serves all the cases. Its texts and pictures must survive each failure, or the
  // next round would already stop at the form's own checks.
  open();
  fillAll();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the counts afresh, so that sentTo() below speaks for this case alone.
    http->forgetRequests();
    http->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
    if (c.token) {
      http->on("POST", kToken).json(*c.token).once();
    } else {
      http->on("POST", kToken).json(shoptest::gatewayError(50000, "")).once();
    }
    for (const auto& u : c.uploads) http->on("POST", "/").json(u).once();
    if (c.submission) http->on("POST", kPost).json(*c.submission).once();
    submit();
    if (c.alert) {
      auto alert = ui::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message, c.alert);
      ASSERT_TRUE(ui::pressAlertButton("好的"));
    }
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_EQ(sentTo(kPost), c.posts);
    // The expected alert has been closed by now, so anything still visible would be a second,
    // unwanted one.
    EXPECT_FALSE(ui::visibleAlert());
    EXPECT_TRUE(form->comUpLoadBtn->isEnabled());
    EXPECT_TRUE(form->navigationItem().rightBarButtonItem()->isEnabled());
    // The upload view must go after a failure too, since the person needs the form underneath to
    // try again.
    EXPECT_FALSE(form->uploadImageView);
    EXPECT_EQ(ui::navigationStack(*nav).size(), 3u);
    EXPECT_TRUE(verifyEvents().empty());
  }
}

TEST_F(VerifierCompanyTest, WhereTheAcknowledgementLeadsByUpdateTypeAndKind) {
  struct Case {
    std::int64_t updateType;
    const char* kind;
    std::size_t stackAfter;  // root, s1, s2, then the form
  };
  // Four screens are on the stack before the acknowledgement. Type 2 with kind "update" stays on
  // the form, type 0 with "new" goes back one screen, and type 1 goes back three, which leaves the
  // root.
  for (const auto& c : {Case{2, "update", 4}, Case{0, "new", 3}, Case{1, "update", 1}}) {
    SCOPED_TRACE(std::to_string(c.updateType) + c.kind);
    // Drops the screens of the previous case and the one pushed in SetUp(), so the depths in the
    // table hold in every round.
    nav->popToRootViewController(false);
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
    open([&](VerifierViewController& f) {
      f.updateType = c.updateType;
      // A re-application also carries the confirmed shop and company records, so they are filled
      // in for this type only.
      if (c.updateType == 1) {
        f.teamModel = std::make_shared<TeamModel>();
        f.teamModel->team_name = "林记新果园";
        f.teamModel->contact_name = "林";
        f.teamModel->business = "[]";
        f.teamModel->mobile = "13900000000";
        f.companyModel = std::make_shared<CompanyModel>();
        f.companyModel->province = "浙江";
        f.companyModel->city = "杭州";
        f.companyModel->area = "西湖";
        f.companyModel->address = "文三路 1 号";
      }
    });
    fillAll();
    http->forgetRequests();
    http->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
    http->on("POST", kToken).json({{"response", {{"token", "T1"}}}}).once();
    for (int i = 1; i <= 3; ++i) http->on("POST", "/").json(uploaded(i)).once();
    // The update type picks the method. The reply is scripted for that one alone, and the count
    // below shows that the form used it.
    const auto& method = c.updateType == 1 ? kUpdate : kPost;
    http->on("POST", method).json({{"response", {{"certificate_type", c.kind}}}}).once();
    submit();
    ASSERT_EQ(sentTo(method), 1u);
    if (c.updateType == 1) {
      EXPECT_EQ(lastTo(method)->at("company_id"), "3");
    }
    ASSERT_TRUE(ui::pressAlertButton("我知道了"));
    settle();
    EXPECT_EQ(ui::navigationStack(*nav).size(), c.stackAfter);
  }
}

TEST_F(VerifierCompanyTest, HostedThePromptCoversTheHostScreen) {
  auto upgrade = std::make_shared<MZUpgradeVerifyController>();
  upgrade->connectNum = "13900000000";
  nav->pushViewController(upgrade, false);
  settle();
  // The host builds the form itself. The fixture's pointer is aimed at it so that slot() and the
  // other helpers work on the hosted form.
  form = upgrade->verifierController;
  ASSERT_TRUE(form);
  // The form fills the host, and its tables end where the host ends.
  EXPECT_EQ(form->view()->frame(), upgrade->upgradeHostVew->bounds());
  EXPECT_EQ(form->companyView->frame().maxY(), form->view()->bounds().height());
  ASSERT_TRUE(ui::tapView(*slot(VerifierViewController::kBackTag)));
  ASSERT_TRUE(form->backgroundView);
  EXPECT_EQ(form->backgroundView->superview(), upgrade->view());
  // The backdrop hangs from the host's view, and its top is the form's own vertical offset with
  // the sign turned round.
  EXPECT_EQ(form->backgroundView->frame().y(), -form->view()->frame().y());
  EXPECT_EQ(form->noticeView->hintText, "上传身份证反面图");
}

}  // namespace
