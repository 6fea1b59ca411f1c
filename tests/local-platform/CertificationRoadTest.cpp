// Shop certification over libcurl against the local platform's signed entry: a company
// submission, a quick one paid and not paid, the skip and the company read.
#include "account/MZKeyChainController.h"
#include "shop/MZCertificateService.h"
#include "shop/MZVerifierService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

class CertificationRoad : public LocalPlatformTest {
 protected:
  // The sample shop 12 was refused once; `neverApplied` takes that away.
  void start(bool payPasses, bool neverApplied = true) {
    auto data = sampleData();
    data.shopRecords["quick_pay_passes"] = payPasses;
    if (neverApplied) data.finance["shops"]["12"].erase("certification");
    local = std::make_unique<localplatform::LocalPlatform>(std::move(data));
    LocalPlatformTest::SetUp();
    signIn();
    choose(12);
    if (!MZKeyChainController::sharedInstance()->company_id) MZKeyChainController::sharedInstance()->setCompany_id(1);
  }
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
  platform::Result<std::int64_t> paid() {
    return await<std::int64_t>([](auto done) { MZVerifierService::payToVerifyWithTeamId(12, std::move(done)); });
  }
};

TEST_F(CertificationRoad, ARefusedShopsSubmissionIsAnUpdateAndGoesUnderReview) {
  start(true, false);
  auto again = submit(2);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ((*again)["certificate_type"], "update");
  auto state = await<MZCertificateResultModel>([](auto done) { MZCertificateService::getTeamCertficateDataWithBlock(std::move(done)); });
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->type, 2);
  EXPECT_EQ(state->status, 2);
}

TEST_F(CertificationRoad, ACompanySubmissionIsNewOnceAndTheSkipAndCompanyReadAnswer) {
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
  EXPECT_EQ(company->company_name, "林记商贸");
}

TEST_F(CertificationRoad, AQuickSubmissionAnswersThePaymentRequestAndTheSwitchDecidesThePayment) {
  for (bool passes : {true, false}) {
    SCOPED_TRACE(passes ? "passes" : "does not pass");
    start(passes);
    // Before any quick submission there is no payment to ask about.
    auto before = paid();
    ASSERT_TRUE(before) << before.error();
    EXPECT_EQ(*before, 0);
    auto request = submit(4);
    ASSERT_TRUE(request) << request.error();
    for (const char* key : {"appid", "partnerid", "prepayid", "noncestr", "timestamp", "package", "sign"}) {
      EXPECT_TRUE(request->contains(key)) << key;
    }
    auto result = paid();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, passes ? 1 : 0);
    TearDown();
  }
}

TEST_F(CertificationRoad, TheGatewayRefusesASubmissionWithoutItsTypesValues) {
  start(true);
  // A type the platform does not know.
  auto refused = await<json>([](auto done) { MZVerifierService::updateVerifyWithParamModel(record(9), std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, 40003);
  EXPECT_EQ(refused.error().message, "认证类型不正确");
}

}  // namespace
}  // namespace lptest
