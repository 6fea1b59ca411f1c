/*
 * Checks what MZVerifierService sends for each kind of certification and how it reads the answers.
 * The fixture builds a complete record, a test picks or spoils parts of it, and own() recovers the
 * business keys of the recorded requests while checking their signature. Incomplete input is
 * expected to be answered at once with an argument error and without a request, whereas real calls
 * answer after the loop has been settled. The shop id comes from the record or the argument, the
 * admin from the stored session.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/RunLoop.h"
#include "service/PLServiceError.h"
#include "shop/MZVerifierService.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

using nlohmann::json;

// Wraps a lambda as a completion. T has to be named by the caller, because it cannot be deduced
// from the lambda.
template <class T, class F>
PLResultCompletion<T> cb(F f) {
  return {std::function<void(platform::Result<T>)>(std::move(f)), "test"};
}

std::string entry(const std::string& method) { return "/gw/entry/" + method; }

// These keys are added by the signed entry itself. A key missing from this set would be taken for
// one of the method's own and break the exact comparisons.
const std::set<std::string> kEntryKeys = {"timestamp", "format", "sign_method", "app_id", "v", "sign"};

class VerifierServiceTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    // The company read takes its id from this stored value, while the certification calls use the
    // companyId of the record.
    mztest::storeCompany(31);
  }
  // The keys sent to `method`, without the signed entry's own ones; the signature is checked to be
  // the one the entry makes over exactly what was sent.
  std::vector<std::map<std::string, std::string>> own(const std::string& method) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : requestsTo(entry(method))) {
      auto all = r.parameters();
      std::map<std::string, std::string> mine;
      // Only the method's own keys are signed again; passing the entry's keys along would feed
      // buildParam values it adds itself.
      json unsigned_ = json::object();
      for (const auto& [k, v] : all) {
        if (!kEntryKeys.count(k)) {
          mine[k] = v;
          unsigned_[k] = v;
        }
      }
      EXPECT_EQ(all["sign"], MZAPIEntryService::buildParam(unsigned_)["sign"].get<std::string>()) << method;
      out.push_back(mine);
    }
    return out;
  }
  // Every source a case may need is filled, so the type and way alone decide what is sent. Similar
  // fields hold different values to expose a mix-up: u/hold against u/mhold, u/front against
  // u/mfront, and the old company name against the new one.
  static std::shared_ptr<MZVerifierUpdateModel> record(int type, int updateType = 0) {
    auto m = std::make_shared<MZVerifierUpdateModel>();
    m->updateType = updateType;
    m->type = type;
    // Must not appear in a request: the full set takes team_name from teamModel instead.
    m->teamName = "never-sent";
    m->teamId = 7;
    m->companyName = "甲公司";
    m->companyId = 31;
    m->teamModel = std::make_shared<TeamModel>();
    m->teamModel->team_name = "小店";
    m->teamModel->contact_name = "王";
    m->teamModel->business = "[]";
    m->teamModel->mobile = "13800000000";
    // An empty qq is still sent as an empty value in the full set, unlike an empty picture or
    // name, which counts as missing.
    m->teamModel->qq = "";
    m->companyModel = std::make_shared<CompanyModel>();
    m->companyModel->company_name = "旧名";
    m->companyModel->province = "浙江";
    m->companyModel->city = "杭州";
    m->companyModel->area = "西湖";
    m->companyModel->address = "一号";
    m->com_businessUrl = "u/license";
    m->com_personal_frontUrl = "u/front";
    m->com_personal_backUrl = "u/back";
    m->personalUrl = "u/hold";
    m->verifyerName = "张三";
    m->verifyerId = "110101199001011234";
    m->idType = 5;
    m->personalHoldUrl = "u/mhold";
    m->personalFrontUrl = "u/mfront";
    return m;
  }
};

using Keys = std::map<std::string, std::string>;
// The keys an updateType of 1 adds to those of the type. The company name comes from the record
// itself and the address parts from companyModel; numbers are sent as text.
const Keys kFull = {{"company_name", "甲公司"}, {"company_id", "31"},  {"province", "浙江"},
                    {"city", "杭州"},           {"area", "西湖"},      {"address", "一号"},
                    {"team_name", "小店"},      {"contact_name", "王"}, {"business", "[]"},
                    {"mobile", "13800000000"},  {"qq", ""}};

// Takes base by value, so the shared sets stay as they are, and lets more win where both hold a
// key. For the full company case, 11 and 4 keys share company_name and give 14; type, mzv_id and
// admin_id make it 17.
Keys with(Keys base, const Keys& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

TEST_F(VerifierServiceTest, EachTypeAndWaySendsItsSignedSetToItsMethod) {
  struct Case {
    const char* name;
    int type, updateType;
    bool manual;
    const char* method;
    Keys keys;  // besides type, mzv_id and admin_id
  };
  // Type 3 sends the hold picture without an id_type, whereas type 4 sends an id_type and no
  // picture.
  const Keys hold3 = {{"identity_hold", "u/hold"}, {"id_name", "张三"}, {"id_number", "110101199001011234"}};
  const Keys quick4 = {{"id_name", "张三"}, {"id_number", "110101199001011234"}, {"id_type", "5"}};
  const Keys company2 = {{"company_name", "甲公司"}, {"license", "u/license"}, {"identity_front", "u/front"},
                         {"identity_back", "u/back"}};
  // The manual way sends this set whatever the type is, with the pictures from the personalHoldUrl
  // and personalFrontUrl fields. The type itself is still sent as given.
  const Keys manual = {{"identity_hold", "u/mhold"}, {"identity_front", "u/mfront"}, {"id_name", "张三"},
                       {"id_number", "110101199001011234"}, {"id_type", "5"}};
  const std::string post = "mzvpartner.account.team.certification/1.0.0/post";
  const std::string update = "mzvpartner.account.team.certification/1.0.0/update";
  // The rows keep plain pointers into post and update, which must therefore outlive them. Type 9
  // has no keys of its own, so type, mzv_id and admin_id remain.
  const std::vector<Case> cases = {
      {"plain company", 2, 0, false, post.c_str(), company2},
      {"plain hand-reviewed", 3, 0, false, post.c_str(), hold3},
      {"plain quick", 4, 0, false, post.c_str(), quick4},
      {"plain other type", 9, 0, false, post.c_str(), {}},
      {"full company", 2, 1, false, update.c_str(), with(kFull, company2)},
      {"full hand-reviewed", 3, 1, false, update.c_str(), with(kFull, hold3)},
      {"full quick", 4, 1, false, update.c_str(), with(kFull, quick4)},
      {"manual of type 3", 3, 0, true, post.c_str(), manual},
      {"manual of type 2", 2, 0, true, post.c_str(), manual},
      {"manual full", 4, 1, true, update.c_str(), with(kFull, manual)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->forgetRequests();
    http->on("POST", entry(c.method)).json({{"response", {{"certificate_type", "new"}}}}).once();
    // Empty means the completion never ran, which the check below reports separately from an
    // error.
    std::optional<platform::Result<json>> answer;
    auto model = record(c.type, c.updateType);
    auto done = [&](platform::Result<json> r) { answer = std::move(r); };
    auto task = c.manual ? MZVerifierService::updateHumanVerifyWithParamModel(model, cb<json>(done))
                         : MZVerifierService::updateVerifyWithParamModel(model, cb<json>(done));
    // A started request returns a task; the argument error in the next test returns none.
    EXPECT_TRUE(task);
    mztest::settle();
    ASSERT_TRUE(answer && *answer) << (answer ? answer->error().message : "no answer");
    EXPECT_EQ((**answer)["certificate_type"], "new");
    auto sent = own(c.method);
    ASSERT_EQ(sent.size(), 1u);
    Keys expected = with(c.keys, {{"type", std::to_string(c.type)}, {"mzv_id", "7"}, {"admin_id", "42"}});
    EXPECT_EQ(sent[0], expected);
  }
}

TEST_F(VerifierServiceTest, AMissingValueAnswersTheArgumentErrorAtOnceAndSendsNothing) {
  struct Case {
    const char* name;
    int type, updateType;
    bool manual;
    // Damages one part of an otherwise complete record, so the error can have no other cause.
    std::function<void(MZVerifierUpdateModel&)> spoil;
  };
  const std::vector<Case> cases = {
      {"no type", 2, 0, false, [](auto& m) { m.type.reset(); }},
      {"no shop", 3, 0, false, [](auto& m) { m.teamId.reset(); }},
      {"no licence", 2, 0, false, [](auto& m) { m.com_businessUrl.reset(); }},
      {"empty back picture", 2, 0, false, [](auto& m) { m.com_personal_backUrl = ""; }},
      {"no company name", 2, 0, false, [](auto& m) { m.companyName.reset(); }},
      {"no hold picture", 3, 0, false, [](auto& m) { m.personalUrl.reset(); }},
      {"no number", 4, 0, false, [](auto& m) { m.verifyerId.reset(); }},
      {"no document type", 4, 0, false, [](auto& m) { m.idType.reset(); }},
      {"full without shop record", 3, 1, false, [](auto& m) { m.teamModel.reset(); }},
      {"full without company", 3, 1, false, [](auto& m) { m.companyModel.reset(); }},
      {"full without company id", 3, 1, false, [](auto& m) { m.companyId.reset(); }},
      {"manual without front", 3, 0, true, [](auto& m) { m.personalFrontUrl.reset(); }},
      {"manual without name", 3, 0, true, [](auto& m) { m.verifyerName = ""; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = record(c.type, c.updateType);
    c.spoil(*model);
    // Counted rather than flagged, so that a second answer after the loop has run would be noticed
    // too.
    int calls = 0;
    auto done = [&](platform::Result<json> r) {
      ++calls;
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().code, PLServiceError::kArgumentError);
      EXPECT_EQ(r.error().message, "参数错误");
    };
    auto task = c.manual ? MZVerifierService::updateHumanVerifyWithParamModel(model, cb<json>(done))
                         : MZVerifierService::updateVerifyWithParamModel(model, cb<json>(done));
    EXPECT_FALSE(task);
    EXPECT_EQ(calls, 1);  // at once, before the loop runs
    mztest::settle();
    EXPECT_EQ(calls, 1);
  }
  // No record at all, and no signed-in admin.
  int calls = 0;
  MZVerifierService::updateVerifyWithParamModel(nullptr, cb<json>([&](platform::Result<json> r) { calls += !r; }));
  // This empties the admin for the rest of the test, so it has to come after the cases that need
  // one.
  mztest::storeSession({{"prf_ai", nullptr}});
  MZVerifierService::updateVerifyWithParamModel(record(3), cb<json>([&](platform::Result<json> r) { calls += !r; }));
  EXPECT_EQ(calls, 2);
  mztest::settle();
  // The recorded requests were not cleared during this test, so this covers every case above.
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(VerifierServiceTest, SkipRedirectAndCompanyReadTheirAnswers) {
  const std::string skip = "mzvpartner.account.team.certification/1.0.0/skip";
  const std::string redirect = "mzvpartner.account.team.certification/1.0.0/redirect";
  struct Case {
    const char* name;
    json reply;
    bool skipped;
    std::int64_t paid;
  };
  // One reply carries the fields of both methods, and each reads its own. Text "1" counts like the
  // number, and a response that is no object gives false and 0 as a successful result instead of
  // an error.
  const std::vector<Case> cases = {
      {"passed", {{"response", {{"success", true}, {"pay_success", 1}}}}, true, 1},
      {"numbers as text", {{"response", {{"success", "1"}, {"pay_success", "1"}}}}, true, 1},
      {"not passed", {{"response", {{"success", false}, {"pay_success", 0}}}}, false, 0},
      {"response no object", {{"response", "ok"}}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->forgetRequests();
    http->on("POST", entry(skip)).json(c.reply).once();
    http->on("POST", entry(redirect)).json(c.reply).once();
    std::optional<platform::Result<bool>> skipped;
    std::optional<platform::Result<std::int64_t>> paid;
    MZVerifierService::skipVerifyWithTeamId(7, cb<bool>([&](platform::Result<bool> r) { skipped = std::move(r); }));
    MZVerifierService::payToVerifyWithTeamId(7, cb<std::int64_t>([&](platform::Result<std::int64_t> r) { paid = std::move(r); }));
    mztest::settle();
    // The first star reaches the Result and tests for success; the second, below, reaches the
    // value.
    ASSERT_TRUE(skipped && *skipped && paid && *paid);
    EXPECT_EQ(**skipped, c.skipped);
    EXPECT_EQ(**paid, c.paid);
    // Skip and redirect send the shop alone, without the admin_id the certification calls carry.
    EXPECT_EQ(own(skip), (std::vector<Keys>{{{"mzv_id", "7"}}}));
    EXPECT_EQ(own(redirect), (std::vector<Keys>{{{"mzv_id", "7"}}}));
  }
  // Without a shop: at once, nothing sent. Errors of the gateway reach the caller unchanged.
  http->forgetRequests();
  int argumentErrors = 0;
  // Counts just the argument error, so a failure of another kind would leave the sum below 2. It
  // is read before the loop is settled, which proves both answers came at once.
  MZVerifierService::skipVerifyWithTeamId(std::nullopt, cb<bool>([&](platform::Result<bool> r) {
    argumentErrors += !r && r.error().code == PLServiceError::kArgumentError;
  }));
  MZVerifierService::payToVerifyWithTeamId(std::nullopt, cb<std::int64_t>([&](platform::Result<std::int64_t> r) {
    argumentErrors += !r && r.error().code == PLServiceError::kArgumentError;
  }));
  EXPECT_EQ(argumentErrors, 2);
  http->on("POST", entry(redirect)).json(shoptest::gatewayError(61001, "订单不存在")).once();
  std::optional<platform::Result<std::int64_t>> failed;
  MZVerifierService::payToVerifyWithTeamId(7, cb<std::int64_t>([&](platform::Result<std::int64_t> r) { failed = std::move(r); }));
  mztest::settle();
  ASSERT_TRUE(failed && !*failed);
  // The gateway's code and message must arrive as they are, since the form shows such messages as
  // toasts.
  EXPECT_EQ(failed->error().code, 61001);
  EXPECT_EQ(failed->error().message, "订单不存在");
}

TEST_F(VerifierServiceTest, TheCompanyReadSendsTheAccountsIdsAndMapsTheWholeRecord) {
  const std::string company = "mzvpartner.account.company/1.0.0/get";
  const json record = {{"company_id", 31}, {"status", 0}, {"company_name", "甲公司"}, {"company_address", "浙江杭州"},
                       {"province", "浙江"}, {"city", "杭州"}, {"area", "西湖"}, {"address", "一号"},
                       {"county_id", "330106"}};
  http->on("POST", entry(company)).json({{"response", record}}).once();
  // The second reply differs from the first by one missing field, so that field alone explains the
  // failed mapping.
  json partial = record;
  partial.erase("county_id");
  http->on("POST", entry(company)).json({{"response", partial}}).once();
  std::vector<platform::Result<MZCompanyInfoModel>> answers;
  for (int i = 0; i < 2; ++i) {
    MZVerifierService::fetchCompanyWithBlock(cb<MZCompanyInfoModel>([&](platform::Result<MZCompanyInfoModel> r) { answers.push_back(r); }));
    // Settling inside the loop finishes one read before the next starts, which ties the full reply
    // to the first answer and the partial one to the second.
    mztest::settle();
  }
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0]) << answers[0].error();
  EXPECT_EQ(answers[0]->company_name, "甲公司");
  EXPECT_EQ(answers[0]->county_id, "330106");
  EXPECT_FALSE(answers[1]);  // a record lacking a field does not map
  // Both calls reached the network: nothing is cached.
  EXPECT_EQ(own(company), (std::vector<Keys>(2, Keys{{"company_id", "31"}, {"admin_id", "42"}})));
  // Without a stored company there is no id to send, so the read fails at once and the loop need
  // not run.
  mztest::storeCompany(std::nullopt);
  int argumentErrors = 0;
  MZVerifierService::fetchCompanyWithBlock(cb<MZCompanyInfoModel>([&](platform::Result<MZCompanyInfoModel> r) {
    argumentErrors += !r && r.error().code == PLServiceError::kArgumentError;
  }));
  EXPECT_EQ(argumentErrors, 1);
}

}  // namespace
