/*
 * Checks the way a picture or a block of data takes to the upload host. The first tests feed
 * stored JSON replies to the mapping functions alone. The UploadRoad tests run the whole tool
 * against two loopback servers: one issues the upload token, the other takes the files and demands
 * that same token. Results come back through blocks, so most tests start the tool, run the loop
 * until a block has reported, and then compare what the blocks received with what the servers
 * recorded.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "media/MZPeLoraUploadTokenService.h"
#include "media/MZQiniuService.h"
#include "media/MZQiniuTokenService.h"
#include "media/MZUploadImageTool.h"
#include "platform/graphics/ImageCodec.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "tests/media/UploadServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"

namespace {

using nlohmann::json;

// The file part of an upload as the host received it.
mztest::ServerRequest::File filePart(const mztest::ServerRequest& request) {
  for (const auto& f : request.files)
    if (f.name == "file") return f;
  // ADD_FAILURE marks the test failed without returning, so it can be used in a function that has
  // a result; the blank part lets the caller carry on.
  ADD_FAILURE() << "no file part";
  return {};
}

// A fixture that is missing or malformed makes the parser throw, which fails the test that asked
// for it.
json fixture(const std::string& name) {
  std::ifstream in(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name + ".json");
  return json::parse(in);
}

TEST(UploadReplies, TokenRepliesNeedANonEmptyToken) {
  struct Case {
    const char* fixture;
    platform::Result<std::string> (*mapper)(const json&);
    // Empty where the mapper must refuse the reply.
    std::optional<std::string> token;
  };
  // The last row hands a good reply of one service to the other's mapper, which must refuse it:
  // the two replies are not interchangeable.
  const std::vector<Case> cases = {
      {"qiniu-token-ok", &MZQiniuTokenService::uploadTokenFromReply, "up-token-1"},
      {"qiniu-token-missing", &MZQiniuTokenService::uploadTokenFromReply, std::nullopt},
      {"qiniu-token-empty", &MZQiniuTokenService::uploadTokenFromReply, std::nullopt},
      {"team-token-ok", &MZPeLoraUploadTokenService::uploadTokenFromReply, "team-token-9"},
      {"team-token-wrong-type", &MZPeLoraUploadTokenService::uploadTokenFromReply, std::nullopt},
      {"qiniu-token-ok", &MZPeLoraUploadTokenService::uploadTokenFromReply, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    auto token = c.mapper(fixture(c.fixture));
    if (c.token) {
      ASSERT_TRUE(token) << token.error();
      EXPECT_EQ(*token, *c.token);
    } else {
      ASSERT_FALSE(token);
      EXPECT_EQ(token.error().code, PLServiceError::kReplyWithoutResponse);
    }
  }
}

TEST(UploadReplies, DataIsTheResultAndAnythingElseIsTheRepliesError) {
  struct Case {
    const char* fixture;
    // Empty means a failure is expected. A JSON null is a value here, so the reply with null data
    // counts as a success whose result is null.
    std::optional<json> data;
    std::int64_t code;
    std::string message;
    bool fromServer;
  };
  // The flag tells whether the message was taken from the reply. Where the reply has a code but no
  // message beside it, the code is kept and the general text fills in, as in the 503 rows; where
  // it has no usable code either, -100001 stands in.
  const std::vector<Case> cases = {
      {"upload-ok", fixture("upload-ok")["data"], 0, "", false},
      {"upload-null-data", json(), 0, "", false},
      {"upload-error", std::nullopt, 40120, "文件过大", true},
      {"upload-error-response", std::nullopt, 503, "服务器请求错误", false},
      {"upload-error-response-msg", std::nullopt, 41001, "上传凭证已过期", true},
      // The message belongs to the object the code came from, not to the reply around it.
      {"upload-error-response-outer-msg", std::nullopt, 503, "服务器请求错误", false},
      {"upload-no-data", std::nullopt, -100001, "服务器请求错误", false},
      {"upload-not-object", std::nullopt, -100001, "服务器请求错误", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    auto result = MZQiniuService::uploadResultFromReply(fixture(c.fixture));
    if (c.data) {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(*result, *c.data);
      continue;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().serverResponse, c.fromServer);
  }
}

TEST(UploadReplies, ScopeAndKindTexts) {
  // Two fans types map to scope 2; any other text, an empty one and an absent one give 0.
  const std::vector<std::pair<std::optional<std::string>, int>> scopes = {
      {"pelora", 2}, {"fenxiao", 2}, {"weixin", 0}, {"", 0}, {std::nullopt, 0}};
  for (const auto& [fans, scope] : scopes) {
    EXPECT_EQ(MZQiniuTokenService::uploadTokenParameters(fans), json({{"scope_id", scope}})) << fans.value_or("nil");
  }
  EXPECT_EQ(MZQiniuService::getMimeTypeString(1), "image/jpeg");
  EXPECT_EQ(MZQiniuService::getMimeTypeString(2), "audio/AMR");
  EXPECT_EQ(MZQiniuService::getMimeTypeString(5), "unknow");
}

// Gives fixed answers, so the tests can recognise them in the requests: "acc-1" returns as
// access_token and "42" as mzv_id.
class FixedSession : public MZSessionReader {
 public:
  std::string token() const override { return "acc-1"; }
  std::string userName() const override { return "merchant"; }
  std::optional<std::string> teamId() const override { return "42"; }
  void setAndCheckTokenError(bool) override {}
};

// The tool over libcurl against the loopback token entries and upload host.
class UploadRoad : public ::testing::Test {
 protected:
  // Both servers are fixture members and already listen when this runs, so their addresses are
  // known. The configuration, session and entry builder are process-wide and are set here before
  // any tool starts.
  void SetUp() override {
    MZServerConfig config = MZServerConfig::current();
    config.openApiBase = platformServer.baseUrl();
    config.gatewayBase = platformServer.baseUrl();
    config.cloudUploadBase = uploads.baseUrl();
    MZServerConfig::set(config);
    MZServiceEnvironment::setSession(std::make_shared<FixedSession>());
    // Adds a recognisable mark to a copy of the parameters, which shows later that a request went
    // through this builder.
    MZServiceEnvironment::setSignedEntryBuilder([](const json& p) {
      json signed_ = p;
      signed_["sign"] = "S";
      return signed_;
    });
    // Both token entries issue "T1", the token the upload host is built with; a test that wants a
    // refusal changes this side.
    platformServer.replyJson("/api/oauthentry", {{"response", {{"upload_token", "T1"}}}});
    platformServer.replyJson("/gw/entry/mzvpartner.account.team.uploadtoken/1.0.0/get", {{"response", {{"token", "T1"}}}});
  }

  static std::vector<std::shared_ptr<platform::Image>> pictures(int n) {
    std::vector<std::shared_ptr<platform::Image>> out;
    // The red value rises by 40 per picture, so the pictures differ; up to seven of them stay
    // within 255.
    for (int i = 0; i < n; ++i)
      out.push_back(std::make_shared<platform::Image>(16, 8, 1, platform::Color::rgb255(40 * i, 10, 10)));
    return out;
  }

  struct ListRun {
    std::vector<std::pair<std::int64_t, bool>> ones;  // index, success
    // The outer optional says whether the final block ran, the inner one whether it was given
    // results. A failed list therefore has a filled outer and an empty inner value.
    std::optional<std::optional<std::vector<json>>> all;
    std::optional<platform::Error> error;
    std::vector<double> progress;
  };

  // The blocks write into `run` by reference, so it has to outlive the tool; the tests declare it
  // first. Without `withAll` the tool gets an empty final block and must report through the
  // per-picture block.
  std::shared_ptr<MZUploadImageTool> listTool(int n, ListRun& run, bool withAll = true) {
    MZUploadImageTool::CompletionAllBlock all;
    if (withAll) {
      all = [&run](const std::optional<std::vector<json>>& results, const std::optional<platform::Error>& error) {
        run.all = results;
        run.error = error;
      };
    }
    return MZUploadImageTool::initWithUploadImages(
        pictures(n), [&run](double f) { run.progress.push_back(f); },
        [&run](const std::optional<json>& result, std::int64_t index, const std::optional<platform::Error>& error) {
          run.ones.emplace_back(index, result.has_value());
          // Errors from either block land in the same place, so a test can wait for one without
          // knowing which block reports it.
          if (error) run.error = error;
        },
        all);
  }

  mztest::TestPlatformServer platformServer;
  mediatest::UploadServer uploads{"T1"};
};

TEST_F(UploadRoad, AListGoesUpInOrderWithTheTokenAndOneFilePartEach) {
  ListRun run;
  auto tool = listTool(3, run);
  // Has to precede startUpload, because the fans type decides the scope sent with the token
  // request: "pelora" gives 2.
  tool->setFansType("pelora");
  tool->startUpload();
  ASSERT_TRUE(mztest::runUntil([&] { return run.all.has_value(); }));
  ASSERT_FALSE(run.error) << *run.error;
  EXPECT_EQ(run.ones, (std::vector<std::pair<std::int64_t, bool>>{{0, true}, {1, true}, {2, true}}));
  ASSERT_TRUE(*run.all);
  ASSERT_EQ((*run.all)->size(), 3u);
  // The host numbers uploads from 1 as they arrive, so result i having id i + 1 shows that
  // pictures were sent, and results kept, in list order.
  for (int i = 0; i < 3; ++i) EXPECT_EQ((**run.all)[i]["attachment_id"], i + 1);

  const auto token = platformServer.requests().at(0);
  EXPECT_EQ(token.param("scope_id"), "2");
  EXPECT_EQ(token.param("method"), MZQiniuTokenService::kMethod);
  EXPECT_EQ(token.param("access_token"), "acc-1");

  const auto sent = uploads.uploads();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& r : sent) {
    // The parameters of the token request must not travel on to the upload host.
    EXPECT_EQ(r.param("access_token"), "");
    EXPECT_EQ(r.param("method"), "");
    ASSERT_EQ(r.files.size(), 2u);  // the token field and the file
    const auto file = filePart(r);
    EXPECT_EQ(file.name, "file");
    EXPECT_EQ(file.fileName, "imageTitle");
    EXPECT_EQ(file.contentType, "image/jpg");
    // The bytes themselves are examined, since the declared content type alone would not show that
    // the picture was encoded as JPEG.
    EXPECT_EQ(platform::ImageCodec::sniff(file.content), platform::ImageCodec::Format::JPEG);
  }
  // Overall progress never goes back and never passes the end.
  for (std::size_t i = 1; i < run.progress.size(); ++i) EXPECT_GE(run.progress[i], run.progress[i - 1]);
  // The bound is inclusive: 1.0 itself may be reported.
  for (double f : run.progress) EXPECT_LE(f, 1.0);
}

TEST_F(UploadRoad, AFailedPictureStopsTheListAndNamesItsIndex) {
  for (bool withAll : {true, false}) {
    SCOPED_TRACE(withAll ? "final block" : "per-picture block only");
    // Each pass gets its own host because uploads are numbered per host; the script for number 2
    // then hits the second picture both times.
    mediatest::UploadServer failing("T1");
    MZServerConfig config = MZServerConfig::current();
    config.cloudUploadBase = failing.baseUrl();
    MZServerConfig::set(config);
    // The HTTP status is 200, so only the body reveals the failure.
    failing.replyTo(2, 200, {{"code", 40120}, {"msg", "文件过大"}});
    ListRun run;
    auto tool = listTool(3, run, withAll);
    tool->startUpload();
    ASSERT_TRUE(mztest::runUntil([&] { return run.error.has_value(); }));
    EXPECT_EQ(run.error->message, "文件过大");
    // With a final block the failure goes there alone, and the per-picture block hears only of the
    // success before it. Without one, the failing picture is reported under its own index, 1.
    if (withAll) {
      EXPECT_EQ(run.ones, (std::vector<std::pair<std::int64_t, bool>>{{0, true}}));
      EXPECT_FALSE(*run.all);
    } else {
      EXPECT_EQ(run.ones, (std::vector<std::pair<std::int64_t, bool>>{{0, true}, {1, false}}));
    }
    EXPECT_EQ(failing.uploads().size(), 2u);  // the third is never sent
  }
}

TEST_F(UploadRoad, ARefusedStatusIsAFailureEvenWithData) {
  // The body alone would pass as a success, so the failure can only come from the status.
  uploads.replyTo(1, 500, {{"data", {{"attachment_id", 1}}}});
  // The outer optional records that the block ran, the inner one the error it received; waiting on
  // the error alone would hang if the block ran without one.
  std::optional<std::optional<platform::Error>> done;
  auto tool = MZUploadImageTool::initWithUploadData(std::string("#!AMR\n"), 2, nullptr,
                                                    [&](const std::optional<json>& result, const auto& error) {
                                                      EXPECT_FALSE(result);
                                                      done = error;
                                                    });
  tool->startUpload();
  ASSERT_TRUE(mztest::runUntil([&] { return done.has_value(); }));
  ASSERT_TRUE(*done);
  EXPECT_EQ((*done)->code, PLServiceError::kReplyWithoutResponse);
}

TEST_F(UploadRoad, DataUploadsSendTheirBytesTypedByKindThroughEitherToken) {
  struct Case {
    std::int64_t kind;
    bool privateToken;
    const char* type;
  };
  for (const auto& c : std::vector<Case>{{2, false, "audio/AMR"}, {1, true, "image/jpeg"}, {5, false, "unknow"}}) {
    SCOPED_TRACE(c.type);
    // The servers keep their records across the three passes, so the counts taken here are the
    // indexes of this pass's own upload and token request.
    const auto before = uploads.uploads().size();
    const auto tokensBefore = platformServer.requests().size();
    std::optional<json> result;
    const std::string bytes("#!AMR\n\x3c\x01\x02", 9);
    auto tool = MZUploadImageTool::initWithUploadData(bytes, c.kind, nullptr,
                                                      [&](const std::optional<json>& r, const auto& error) {
                                                        EXPECT_FALSE(error);
                                                        result = r;
                                                      });
    tool->setPrivateToken(c.privateToken);
    tool->setFansType("pelora");
    tool->startUpload();
    ASSERT_TRUE(mztest::runUntil([&] { return result.has_value(); }));
    const auto sent = filePart(uploads.uploads().at(before));
    EXPECT_EQ(sent.fileName, "dataTitle");
    EXPECT_EQ(sent.contentType, c.type);
    EXPECT_EQ(sent.content, bytes);
    const auto token = platformServer.requests().at(tokensBefore);
    // The private token comes from the gateway entry and carries the session's team id and the
    // builder's mark. The other rows use the general entry.
    if (c.privateToken) {
      EXPECT_EQ(token.path, "/gw/entry/mzvpartner.account.team.uploadtoken/1.0.0/get");
      EXPECT_EQ(token.param("env"), "online");
      EXPECT_EQ(token.param("mzv_id"), "42");
      EXPECT_EQ(token.param("sign"), "S");
      EXPECT_EQ(token.param("scope_id"), "");  // the fans type plays no part
    } else {
      EXPECT_EQ(token.path, "/api/oauthentry");
    }
  }
}

TEST_F(UploadRoad, EveryRunWithoutSomethingToSendEndsInAnError) {
  struct Case {
    const char* name;
    json tokenReply;
    int pictures;
    bool perPictureOnly;
    std::size_t tokenRequests;
  };
  // The last column shows how far a run gets: an empty list fails before a token is requested,
  // while the other two fail on the token reply.
  const std::vector<Case> cases = {
      {"token failure, per-picture block only", {{"error_response", {{"code", 50001}, {"msg", "签名错误"}}}}, 2, true, 1},
      {"token reply without a token", {{"response", json::object()}}, 2, false, 1},
      {"empty list", {{"response", {{"upload_token", "T1"}}}}, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = platformServer.requests().size();
    // Takes the place of the reply that SetUp or the previous row registered for this path.
    platformServer.replyJson("/api/oauthentry", c.tokenReply);
    ListRun run;
    auto tool = listTool(c.pictures, run, !c.perPictureOnly);
    tool->startUpload();
    ASSERT_TRUE(mztest::runUntil([&] { return run.error.has_value(); }));
    if (c.perPictureOnly) {
      // Two pictures were waiting, yet the token failure is reported once, under index 0.
      EXPECT_EQ(run.ones, (std::vector<std::pair<std::int64_t, bool>>{{0, false}}));
    }
    EXPECT_EQ(platformServer.requests().size() - before, c.tokenRequests);
  }
  // Covers every row together: none of them got as far as the upload host.
  EXPECT_TRUE(uploads.uploads().empty());

  std::optional<platform::Error> error;
  auto empty = MZUploadImageTool::initWithUploadData(std::string(), 2, nullptr,
                                                     [&](const auto&, const auto& e) { error = e; });
  empty->startUpload();
  // There is no waiting here: with no bytes to send, the error has to be reported before
  // startUpload returns.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, PLServiceError::kArgumentError);
}

TEST_F(UploadRoad, AWrongTokenIsRefusedByTheUploadHost) {
  // The tool takes any non-empty token, so the mismatch shows only at the host, which expects "T1"
  // and answers 401.
  platformServer.replyJson("/api/oauthentry", {{"response", {{"upload_token", "stale"}}}});
  ListRun run;
  auto tool = listTool(1, run);
  tool->startUpload();
  ASSERT_TRUE(mztest::runUntil([&] { return run.error.has_value(); }));
  // The host records an upload before checking its token, so the refused one counts.
  EXPECT_EQ(uploads.uploads().size(), 1u);
  EXPECT_FALSE(*run.all);
}

}  // namespace
