/*
 * Drives the account service against scripted HTTP replies and checks both ends of a call: the
 * form parameters that leave and the completion that comes back. Recorder structs hand the service
 * a completion and store what it delivers, with a call count so that a lost or repeated completion
 * shows. The usual order is to script the reply, start the call, let mztest::settle() run the
 * pending work, then look at the recorder and the recorded request. Calls refused for a missing
 * argument skip the settling, because their completion has to arrive before the service call
 * returns.
 */
#include <gtest/gtest.h>

#include "account/screens/MZAccountService.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "service/PLServiceError.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;
using platform::Error;

constexpr const char* kByNamePath = "/gw/oauthentry/mzvpartner.account.admin/1.0.0/get";
constexpr const char* kByIdPath = "/gw/oauthentry/mzv.account/1.0.0/get";
constexpr const char* kUpdatePath = "/gw/oauthentry/mzv.account/1.0.0/update";

// An unreadable file records a non-fatal failure and yields a null json, so the calling test runs
// on and may fail again later. Malformed JSON makes json::parse throw instead.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

// The completion from block() captures this, so the recorder must stay alive and in place until
// the call has completed. After a completion exactly one of model and error is set; with calls
// still 0, both are empty.
struct AccountResult {
  int calls = 0;
  std::shared_ptr<MZAccountModel> model;
  std::optional<Error> error;
  PLResultCompletion<MZAccountModel> block() {
    return {[this](platform::Result<MZAccountModel> m) {
              ++calls;
              if (m) model = std::make_shared<MZAccountModel>(*m);
              if (!m) error = m.error();
            },
            "account"};
  }
};

// A failed call and a server refusal both leave flag false; error tells them apart, since a
// refusal such as is_success false sets no error.
struct FlagResult {
  int calls = 0;
  bool flag = false;
  std::optional<Error> error;
  PLResultCompletion<bool> block() {
    return {[this](platform::Result<bool> f) {
              ++calls;
              flag = f.valueOr(false);
              if (!f) error = f.error();
            },
            "flag"};
  }
};

TEST_F(AccountTest, AccountRecordIsReadByUserNameOrById) {
  signIn();
  http->on("POST", kByNamePath).json(fixture("account-get-ok.json"));
  http->on("POST", kByIdPath).json(fixture("account-get-ok.json"));

  AccountResult byName, byId;
  EXPECT_TRUE(MZAccountService::getAccountByUserName(std::string("13800000000"), byName.block()));
  EXPECT_TRUE(MZAccountService::getAccountById(std::string("9001"), byId.block()));
  mztest::settle();

  for (auto* result : {&byName, &byId}) {
    // One call without an error means block() stored a model, so the dereferences below cannot
    // meet a null pointer.
    ASSERT_EQ(result->calls, 1);
    ASSERT_FALSE(result->error) << *result->error;
    EXPECT_EQ(result->model->admin_id, "42");
    EXPECT_EQ(result->model->gender, 1);
    EXPECT_EQ(result->model->nick_name, "小明");
    EXPECT_EQ(result->model->words, "你好");
  }
  // The whole map is compared, so an extra parameter fails as surely as a missing one. The lookup
  // by name sends the key account, the lookup by id sends account_id.
  EXPECT_EQ(requestsTo(kByNamePath).at(0).parameters(),
            (std::map<std::string, std::string>{{"access_token", "tok"}, {"account", "13800000000"}}));
  EXPECT_EQ(requestsTo(kByIdPath).at(0).parameters(),
            (std::map<std::string, std::string>{{"access_token", "tok"}, {"account_id", "9001"}}));
}

TEST_F(AccountTest, ABrokenAccountReplyGivesAnErrorAndNoModel) {
  struct Case {
    const char* name;
    json reply;
    std::int64_t code;
    const char* domain;
  };
  // Both broken replies start from the good fixture and differ from it in one field, so that field
  // alone must make the mapping fail. A missing words is an error, not an empty default.
  json withoutWords = fixture("account-get-ok.json");
  withoutWords["response"]["account"].erase("words");
  // Gender becomes an empty array, which cannot be read as a number.
  json genderText = fixture("account-get-ok.json");
  genderText["response"]["account"]["gender"] = json::array();
  const std::vector<Case> cases = {
      {"a field missing", withoutWords, platform::kJsonMissingKey, platform::kJsonMappingDomain},
      {"a field of the wrong type", genderText, platform::kJsonWrongType, platform::kJsonMappingDomain},
      {"no account object",
       {{"response", {{"is_success", true}}}},
       platform::kJsonNotAnObject,
       platform::kJsonMappingDomain},
      {"account is a list",
       {{"response", {{"account", json::array()}}}},
       platform::kJsonNotAnObject,
       platform::kJsonMappingDomain},
      {"server error", {{"error_response", {{"code", 50000}, {"msg", "没有这个帐号"}}}}, 50000, "NSURLErrorDomain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own script, which ends with the loop pass, so no reply carries over into
    // the next case.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kByIdPath).json(c.reply);
    AccountResult result;
    MZAccountService::getAccountById(std::string("9001"), result.block());
    mztest::settle();
    ASSERT_EQ(result.calls, 1);
    EXPECT_FALSE(result.model);
    ASSERT_TRUE(result.error);
    // A mapping failure reports a local JSON code, while an error_response passes the server's own
    // number through: 50000 in the reply is 50000 here.
    EXPECT_EQ(result.error->code, c.code);
    EXPECT_EQ(result.error->domain, c.domain);
  }
}

TEST_F(AccountTest, MissingArgumentsCompleteAtOnceWithoutARequest) {
  // This model has no account at all and the next one has an empty account; both must be refused.
  // The nickname shows that having something to update does not make up for the missing id.
  auto noAccount = std::make_shared<MZAccountModel>();
  noAccount->nick_name = "x";
  auto emptyAccount = std::make_shared<MZAccountModel>();
  emptyAccount->account = "";
  // A real image, so that the empty id is what gets the last avatar call refused. The call before
  // it is the reverse: a good id with no picture.
  auto picture = std::make_shared<platform::Image>(4, 4);

  AccountResult emptyName, noName, emptyId;
  FlagResult nullModel, modelWithoutId, modelWithEmptyId, noPicture, avatarWithoutId;
  EXPECT_FALSE(MZAccountService::getAccountByUserName(std::string(""), emptyName.block()));
  EXPECT_FALSE(MZAccountService::getAccountByUserName(std::nullopt, noName.block()));
  EXPECT_FALSE(MZAccountService::getAccountById(std::string(""), emptyId.block()));
  EXPECT_FALSE(MZAccountService::updateUserInfo(nullptr, nullModel.block()));
  EXPECT_FALSE(MZAccountService::updateUserInfo(noAccount, modelWithoutId.block()));
  EXPECT_FALSE(MZAccountService::updateUserInfo(emptyAccount, modelWithEmptyId.block()));
  EXPECT_FALSE(MZAccountService::updateAvatarWithImage(nullptr, std::string("9001"), nullptr, noPicture.block()));
  EXPECT_FALSE(MZAccountService::updateAvatarWithImage(picture, std::string(""), nullptr, avatarWithoutId.block()));

  // Nothing has settled yet, so a count of 1 proves that the completion ran inside the service
  // call. The false return value goes together with a delivered error, so a caller must not report
  // the failure a second time.
  for (auto* r : {&emptyName, &noName, &emptyId}) {
    EXPECT_EQ(r->calls, 1);
    EXPECT_FALSE(r->model);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->code, PLServiceError::kArgumentError);
  }
  for (auto* r : {&nullModel, &modelWithoutId, &modelWithEmptyId, &noPicture, &avatarWithoutId}) {
    EXPECT_EQ(r->calls, 1);
    EXPECT_FALSE(r->flag);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->code, PLServiceError::kArgumentError);
  }
  EXPECT_TRUE(http->requests().empty());
}

// An unset field is left out of the request, while a field holding an empty text is sent as empty.
// The first case sets nick_name and sends three parameters: the token, the account id and the
// nickname.
TEST_F(AccountTest, AnUpdateSendsOnlyTheFieldsTheModelHolds) {
  signIn();
  struct Case {
    const char* name;
    std::function<void(MZAccountModel&)> fill;
    std::map<std::string, std::string> sent;
    json reply;
    bool success;
  };
  const std::vector<Case> cases = {
      {"nickname only",
       [](MZAccountModel& m) { m.nick_name = "新名字"; },
       {{"access_token", "tok"}, {"account_id", "9001"}, {"nick_name", "新名字"}},
       {{"response", {{"is_success", true}}}},
       true},
      {"every field, refused",
       [](MZAccountModel& m) {
         m.nick_name = "n";
         m.gender = 2;
         m.qq = "1";
         m.weixin_id = "w";
         // Empty but set, so it is expected in the request as words with no text. This is how a
         // signature can be cleared.
         m.words = "";
         m.avatar = "http://a";
       },
       {{"access_token", "tok"},
        {"account_id", "9001"},
        {"nick_name", "n"},
        {"gender", "2"},
        {"qq", "1"},
        {"weixin_id", "w"},
        {"words", ""},
        {"avatar", "http://a"}},
       {{"response", {{"is_success", false}}}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kUpdatePath).json(c.reply);
    auto model = std::make_shared<MZAccountModel>();
    model->account = "9001";
    model->mobile = "13800000000";  // never sent: the mobile number is not changed here
    c.fill(*model);
    FlagResult result;
    EXPECT_TRUE(MZAccountService::updateUserInfo(model, result.block()));
    mztest::settle();
    ASSERT_EQ(result.calls, 1);
    // For the refused case the flag is false and error stays empty: the server's is_success false
    // is an answer, not a failure of the call.
    EXPECT_EQ(result.flag, c.success);
    EXPECT_FALSE(result.error);
    // The request is read from this case's own script, so index 0 is the update just made. An
    // exact match also proves that mobile was left out.
    EXPECT_EQ(scripted->requests().at(0).parameters(), c.sent);
  }
}

TEST_F(AccountTest, AnAvatarIsUploadedAsOneJpegPartWithItsProgress) {
  signIn();
  http->on("POST", kUpdatePath).json({{"response", {{"is_success", true}}}});
  auto picture = std::make_shared<platform::Image>(20, 10, 1, platform::Color::rgb255(255, 80, 80));
  // Filled in by the call through the pointer argument, and checked before settling, so a caller
  // can follow the upload from its start.
  std::shared_ptr<platform::Progress> progress;
  FlagResult result;
  EXPECT_TRUE(MZAccountService::updateAvatarWithImage(picture, std::string("9001"), &progress, result.block()));
  EXPECT_TRUE(progress);
  mztest::settle();
  ASSERT_EQ(result.calls, 1);
  EXPECT_TRUE(result.flag);

  const auto sent = requestsTo(kUpdatePath).at(0);
  EXPECT_EQ(sent.parameters().at("account_id"), "9001");
  // Parts without a file name are passed over, so the count below covers uploaded files alone.
  std::vector<mztest::RecordedPart> files;
  for (const auto& part : sent.parts) {
    if (part.fileName) files.push_back(part);
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "avatar[]");
  EXPECT_EQ(files[0].fileName, "avatar.jpg");
  EXPECT_EQ(files[0].mimeType, "image/jpg");
  // The size is compared and not the pixels, because JPEG is lossy. The unequal sides, 20 by 10,
  // would reveal a swapped width and height.
  auto decoded = platform::ImageCodec::decodeJPEG(files[0].data);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->pixelWidth(), 20);
  EXPECT_EQ(decoded->pixelHeight(), 10);
}

}  // namespace
