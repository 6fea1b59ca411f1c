// Shop certification over libcurl against the local platform's signed entry: a company
// submission, a quick one paid and not paid, the skip and the company read; the form certifying
// a company with its pictures on the upload host.
#include <set>

#include "account/MZKeyChainController.h"
#include "shop/MZCertificateService.h"
#include "shop/MZVerifierService.h"
#include "platform/media/AlbumSource.h"
#include "platform/ui/NavigationController.h"
#include "shop/MZCertificateScreens.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"
#include "tests/support/SessionSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace lptest {
namespace {

using nlohmann::json;

// Tests call start() themselves, because each one needs its own sample data. The base SetUp has
// already run once by then, and start() runs it again for the platform it puts in place.
class CertificationRoad : public LocalPlatformTest {
 protected:
  // The sample shop 12 was refused once; `neverApplied` takes that away.
  void start(bool payPasses, bool neverApplied = true) {
    auto data = sampleData();
    // This switch decides what paid() answers after a quick submission: 1 when it is true, 0 when
    // it is false.
    data.shopRecords["quick_pay_passes"] = payPasses;
    if (neverApplied) data.finance["shops"]["12"].erase("certification");
    // The changed data must be in the new platform before the set-up, sign-in and shop choice
    // below, which are all meant for that platform.
    local = std::make_unique<localplatform::LocalPlatform>(std::move(data));
    LocalPlatformTest::SetUp();
    signIn();
    choose(12);
    // A company id is stored only when the keychain has none after the shop choice, so an id that
    // is already there is kept.
    if (!MZKeyChainController::sharedInstance()->companyId()) mztest::storeCompany(1);
  }
  // Builds one complete submission in which only the type varies: 2 for a company, 4 for a quick
  // one and 9 for a type that must be refused. It is static, so a lambda that captures nothing can
  // call it too.
  static std::shared_ptr<MZVerifierUpdateModel> record(int type) {
    auto m = std::make_shared<MZVerifierUpdateModel>();
    m->type = type;
    m->teamId = 12;
    m->companyName = "林记商贸";
    m->com_businessUrl = "http://static/license.jpg";
    m->com_personal_frontUrl = "http://static/front.jpg";
    m->com_personal_backUrl = "http://static/back.jpg";
    m->verifyerName = "林小茶";
    m->verifyerId = "330106199001011234";
    m->idType = 1;
    return m;
  }
  platform::Result<json> submit(int type) {
    return await<json>([&](auto done) { MZVerifierService::updateVerifyWithParamModel(record(type), std::move(done)); });
  }
  // A successful result with 0 means not paid, which is different from a failed call; tests check
  // the result before the number.
  platform::Result<std::int64_t> paid() {
    return await<std::int64_t>([](auto done) { MZVerifierService::payToVerifyWithTeamId(12, std::move(done)); });
  }
};

TEST_F(CertificationRoad, ARefusedShopsSubmissionIsAnUpdateAndGoesUnderReview) {
  // The second argument keeps the refusal in the sample data, which is why even the first
  // submission here counts as an update.
  start(true, false);
  auto again = submit(2);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ((*again)["certificate_type"], "update");
  auto state = await<MZCertificateResultModel>([](auto done) { MZCertificateService::getTeamCertficateDataWithBlock(std::move(done)); });
  ASSERT_TRUE(state) << state.error();
  // The type is the 2 that was submitted; the status is also 2, and here that stands for being
  // under review.
  EXPECT_EQ(state->type, 2);
  EXPECT_EQ(state->status, 2);
  // What was submitted is on file with it.
  EXPECT_EQ(state->company_name, "林记商贸");
  EXPECT_EQ(state->license, "http://static/license.jpg");
  EXPECT_EQ(state->identity_back, "http://static/back.jpg");
  // The record did carry a verifier's name, but the state read back for a company submission has
  // no id_name.
  EXPECT_FALSE(state->id_name);
}

TEST_F(CertificationRoad, ACompanySubmissionIsNewOnceAndTheSkipAndCompanyReadAnswer) {
  // The earlier refusal is taken away here, so the shop has nothing on file. The same record sent
  // twice is then new the first time and an update the second.
  start(true);
  auto first = submit(2);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["certificate_type"], "new");
  auto second = submit(2);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ((*second)["certificate_type"], "update");
  auto skipped = await<bool>([](auto done) { MZVerifierService::skipVerifyWithTeamId(12, std::move(done)); });
  ASSERT_TRUE(skipped) << skipped.error();
  EXPECT_TRUE(*skipped);
  auto company = await<MZCompanyInfoModel>([](auto done) { MZVerifierService::fetchCompanyWithBlock(std::move(done)); });
  ASSERT_TRUE(company) << company.error();
  // The company read gives back the name that record() submitted.
  EXPECT_EQ(company->company_name, "林记商贸");
}

TEST_F(CertificationRoad, AQuickSubmissionAnswersThePaymentRequestAndTheSwitchDecidesThePayment) {
  // Each round builds its own platform, so the submission of the first round cannot change the 0
  // expected before the second one's.
  for (bool passes : {true, false}) {
    SCOPED_TRACE(passes ? "passes" : "does not pass");
    start(passes);
    // Before any quick submission there is no payment to ask about.
    auto before = paid();
    ASSERT_TRUE(before) << before.error();
    EXPECT_EQ(*before, 0);
    auto request = submit(4);
    ASSERT_TRUE(request) << request.error();
    // Only the presence of the fields is checked, not their values.
    for (const char* key : {"appid", "partnerid", "prepayid", "noncestr", "timestamp", "package", "sign"}) {
      EXPECT_TRUE(request->contains(key)) << key;
    }
    auto result = paid();
    ASSERT_TRUE(result) << result.error();
    // Both rounds submit the same record; the switch given to start() is the only difference
    // between 1 and 0.
    EXPECT_EQ(*result, passes ? 1 : 0);
    // Ends this round's platform before the next start() makes another. The test framework calls
    // TearDown once more after the body, so it has to stand being run twice.
    TearDown();
  }
}

TEST_F(CertificationRoad, TheGatewayRefusesASubmissionWithoutItsTypesValues) {
  start(true);
  // A type the platform does not know.
  auto refused = await<json>([](auto done) { MZVerifierService::updateVerifyWithParamModel(record(9), std::move(done)); });
  // Everything but the type is filled in as for a good submission, so the refusal is about the
  // type 9 alone.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, 40003);
  EXPECT_EQ(refused.error().message, "认证类型不正确");
}

TEST_F(CertificationRoad, TheFormUploadsTheThreePicturesAndSubmitsTheirAddresses) {
  start(true);
  namespace ui = mztest::ui;
  // Moves the interface on by 0.05 s before every look at the condition, so animations and timers
  // go forward while the network answers. It returns false when the condition was not met.
  auto waitFor = [](const std::function<bool()>& done) {
    return mztest::runUntil([&] {
      ui::advance(0.05);
      return done();
    });
  };
  auto album = platform::AlbumSource::shared();
  // The red part is 0, 0.2 and 0.4, so the three pictures differ in content as well as in address.
  // The check for three different uploads further down relies on it.
  for (int i = 0; i < 3; ++i) {
    auto picture = std::make_shared<platform::Image>(120, 80, 1, platform::Color::rgb(0.2 * i, 0.5, 0.7));
    album->addAsset({"assets-library://asset/asset.JPG?id=R" + std::to_string(i) + "&ext=JPG", picture, picture});
  }
  // The form is pushed over a plain root so that it has a screen to go back to; the last check
  // counts on that.
  auto root = std::make_shared<platform::ViewController>();
  auto nav = platform::NavigationController::make(root);
  ui::showInWindow(nav);
  auto form = std::make_shared<VerifierViewController>();
  form->teamId = 12;
  form->teamName = "林记果园";
  form->companyId = 1;
  form->companyName = "林记商贸";
  form->connectNum = kUser;
  // Later mode decides where the form goes once it is finished: back to the screen before it.
  form->isLater = true;
  form->updateType = 2;
  nav->pushViewController(form, false);
  ui::advance(0.5);

  ASSERT_TRUE(ui::tap(*form->codeButton(0)));
  ASSERT_TRUE(ui::pressAlertButton("好"));
  // The time of the code stays empty until the platform has answered the request, so filling the
  // form goes on only after that.
  ASSERT_TRUE(waitFor([&] { return !form->comCodeTime.empty(); }));
  for (long tag : {VerifierViewController::kLicenseTag, VerifierViewController::kFrontTag, VerifierViewController::kBackTag}) {
    // The licence has row 0 of section 1 to itself, while front and back share row 1 and are told
    // apart by their view tags.
    auto cell = form->companyView->cellForRow({1, tag == VerifierViewController::kLicenseTag ? 0 : 1});
    auto picture = std::dynamic_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(tag));
    ASSERT_TRUE(ui::tapView(*picture));
    ASSERT_TRUE(ui::tap(*form->noticeView->fromAlbum));
    // The remainder of the tag by 3 picks one of the three album pictures. The tags must leave
    // three different remainders, or two uploads would be the same picture.
    ASSERT_TRUE(album->choose({static_cast<std::size_t>(tag % 3)}));
    ui::advance(0.5);
  }
  auto code = std::dynamic_pointer_cast<platform::TextField>(
      form->companyView->cellForRow({2, 0})->contentView()->viewWithTag(VerifierViewController::kCodeFieldTag));
  // The field has to have the focus before text can be typed into it.
  ASSERT_TRUE(code->becomeFirstResponder());
  ASSERT_TRUE(ui::type(*code, "123456"));
  ASSERT_TRUE(ui::tap(*form->comUpLoadBtn));
  // The alert comes only after the uploads and the submission are done, so the journal read below
  // is complete.
  ASSERT_TRUE(waitFor([&] {
    auto alert = ui::visibleAlert();
    return alert && alert->title == VerifierViewController::kSubmittedTitle;
  }));

  std::vector<std::string> tokens;
  json submitted;
  for (const auto& line : journal()) {
    // value() with a default lets the scan pass over journal lines that lack a key. Tokens are
    // gathered for each upload, while a later certification line would replace an earlier one.
    if (line.value("server", "") == "upload") tokens.push_back(line["params"].value("token", ""));
    if (line.value("gateway_method", "") == "mzvpartner.account.team.certification/1.0.0/post") submitted = line["params"];
  }
  ASSERT_EQ(tokens.size(), 3u);
  for (const auto& token : tokens) EXPECT_FALSE(token.empty());
  // The value stays null when no certification call was found, so this stops the test before its
  // fields are read.
  ASSERT_TRUE(submitted.is_object());
  // The journal keeps form parameters as text, hence "2" and not the number.
  EXPECT_EQ(submitted.value("type", ""), "2");
  EXPECT_EQ(submitted.value("company_name", ""), "林记商贸");
  // Each address is a picture the upload host keeps, and they are three different ones.
  std::set<std::string> addresses;
  for (const char* key : {"license", "identity_front", "identity_back"}) {
    const std::string address = submitted.value(key, "");
    addresses.insert(address);
    const auto statics = env("MZ_STATIC_FILE_URL");
    // rfind with start 0 gives 0 only when the address begins with the static host's URL. It is
    // asserted first, because the next line cuts that many characters off to get the path.
    ASSERT_EQ(address.rfind(statics, 0), 0u) << address;
    auto got = client("MZ_STATIC_FILE_URL").Get(address.substr(statics.size()));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200) << address;
  }
  // A set drops duplicates, so a size of 3 means that no two fields got the same address.
  EXPECT_EQ(addresses.size(), 3u);
  ASSERT_TRUE(ui::pressAlertButton("我知道了"));
  ui::advance(0.5);
  EXPECT_EQ(nav->viewControllers().size(), 1u);  // a new certification in later mode goes back
}

}  // namespace
}  // namespace lptest
