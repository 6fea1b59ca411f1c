/*
 * Runs typed service calls against a scripted HTTP transport: an endpoint, parameters, a mapper
 * from JSON to int and a completion go in, and the answers that come out are recorded and
 * compared. The fixture installs the server config and a fake session before a test body starts. A
 * network answer is checked only after mztest::settle() has let pending work finish, while an
 * answer due before call() returns is checked ahead of it. The tests cover mapped replies, errors,
 * cancelled calls, stored replies, chained completion steps, and subclasses that change the error
 * or the decoder.
 */
#include <gtest/gtest.h>

#include "service/MZBaseService.h"
#include "service/MZOauthEntryService.h"
#include "service/MZServerConfig.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "tests/service/TorvaneTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"

using nlohmann::json;
using platform::Error;
using platform::Result;

namespace {

// The form without a method goes out as POST, which is why the stubs for kCount are registered
// under POST. kCountByGet has the same path and differs in its method only.
constexpr PLServiceEndpoint kCount{"mzv.count/1.0.0/get"};
constexpr PLServiceEndpoint kCountByGet{"mzv.count/1.0.0/get", "GET"};

// The mapper most of these calls use. {"response":{"count":3}} gives 3; a count of "three" gives
// kJsonWrongType with the offending value dumped into the message.
Result<int> countFromReply(const json& reply) {
  const json& count = PLServiceReply::at(reply, {"response", "count"});
  // Checked before get<int>(), which would turn 3.7 into 3 without a word and throw on a string.
  if (!count.is_number_integer()) {
    return Error(platform::kJsonMappingDomain, platform::kJsonWrongType, "count is " + count.dump());
  }
  return count.get<int>();
}

// Every answer a typed call gave, in order.
struct Answers {
  std::vector<Result<int>> calls;
  // The lambda keeps a pointer to this object, so an Answers must stay in place and outlive the
  // calls it was handed to. Asking again gives another completion that appends to the same list,
  // so one test can compare several calls.
  PLResultCompletion<int> completion() {
    return {[this](Result<int> r) { calls.push_back(std::move(r)); }, "count"};
  }
};

class ServiceCall : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the session, transport and answers start fresh,
  // but the config and the session are installed through static setters and must be set again
  // here.
  void SetUp() override {
    MZServerConfig config;
    config.gatewayBase = "http://gw.test";
    config.chatApiBase = "http://chat.test";
    MZServerConfig::set(config);
    MZServiceEnvironment::setSession(session);
  }
  std::shared_ptr<mztest::FakeSession> session = std::make_shared<mztest::FakeSession>();
  mztest::ScriptedHttp http;
  Answers out;
};

TEST_F(ServiceCall, AnswersOnceWithTheMappedReplyOrTheFirstError) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> reply;
    // A value means the call must succeed with it. nullopt means it must fail, and only then is
    // code compared.
    std::optional<int> count;
    std::int64_t code;
  };
  // The failures arise at different stages. "mapper refuses" gets through transport and decoding
  // and fails in countFromReply; "server error" is well-formed JSON whose error_response code,
  // 50001, becomes the error's code; "not JSON" has status 200 and still ends in a decoding error.
  const std::vector<Case> cases = {
      {"mapped", [](auto& s) { s.json({{"response", {{"count", 3}}}}); }, 3, 0},
      {"mapper refuses", [](auto& s) { s.json({{"response", {{"count", "three"}}}}); }, std::nullopt,
       platform::kJsonWrongType},
      {"server error", [](auto& s) { s.json({{"error_response", {{"code", 50001}, {"msg", "no"}}}}); }, std::nullopt,
       50001},
      {"transport error", [](auto& s) { s.fail(Error::kTimedOut); }, std::nullopt, Error::kTimedOut},
      {"not JSON", [](auto& s) { s.reply(200, "text/html", "<html>"); }, std::nullopt, Error::kCannotDecodeContent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    // The stub has to be in place before the call is made. The gateway class puts the endpoint's
    // path under /gw/oauthentry/, so the scripted path is that prefix followed by the path in
    // kCount.
    c.reply(scripted->on("POST", "/gw/oauthentry/mzv.count/1.0.0/get"));
    Answers answers;
    MZOauthEntryService::klass().call<int>(kCount, {{"a", 1}}, countFromReply, answers.completion());
    mztest::settle();
    // Catches a second answer as well as a missing one, and stops the test before calls[0] would
    // be read from an empty list.
    ASSERT_EQ(answers.calls.size(), 1u);
    const auto& got = answers.calls[0];
    if (c.count) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, *c.count);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().code, c.code);
    }
  }
}

TEST_F(ServiceCall, SendsTheEndpointsMethodAndTheParameters) {
  http->on("GET", "/gw/oauthentry/mzv.count/1.0.0/get").json({{"response", {{"count", 1}}}});
  MZOauthEntryService::klass().call<int>(kCountByGet, {{"keyword", "x"}}, countFromReply, out.completion());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 1u);
  const auto sent = http->requests().at(0).parameters();
  EXPECT_EQ(sent.at("keyword"), "x");
  // The caller passed only keyword. The token is added by the service and comes from the fixture's
  // FakeSession, whose default is "tok".
  EXPECT_EQ(sent.at("access_token"), "tok");
}

// An array has no parameter names, so the call ends before anything is sent: it returns no task
// and runs the completion with kArgumentError from inside call().
TEST_F(ServiceCall, ParametersThatAreNoObjectAreRefusedAtOnce) {
  auto task = MZOauthEntryService::klass().call<int>(kCount, json::array({1}), countFromReply, out.completion());
  EXPECT_FALSE(task);
  ASSERT_EQ(out.calls.size(), 1u) << "answered before the call returns";
  EXPECT_EQ(out.calls[0].error().code, PLServiceError::kArgumentError);
  // Settling first gives a request that was merely queued the chance to show up, so the empty list
  // below means that none was made.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// hold() leaves the request unanswered, so the task is still pending when it is cancelled. The
// completion must then never run, and dropping it on a cancel must not be counted as a lost
// completion.
TEST_F(ServiceCall, ACancelledCallIsSilentAndNotLost) {
  http->on("POST", "/gw/oauthentry/mzv.count/1.0.0/get").hold();
  auto task = MZOauthEntryService::klass().call<int>(kCount, {}, countFromReply, out.completion());
  ASSERT_TRUE(task);
  task->cancel();
  mztest::settle();
  EXPECT_TRUE(out.calls.empty());
  EXPECT_EQ(platform::lostCompletionCount(), 0u);
}

// With this policy a call answers twice: from the store before it returns, then from the server,
// whose reply is kept for the next call. Traced through: an empty store kept quiet gives "server
// 2"; the same call again gives "stored 2", "server 2"; other parameters miss the store and give a
// stored error first.
TEST_F(ServiceCall, StoredReplyFirstThenTheFreshOne) {
  auto& gateway = MZOauthEntryService::klass();
  const auto policy = PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply;
  http->on("POST", "/gw/oauthentry/mzv.count/1.0.0/get").json({{"response", {{"count", 2}}}});
  std::vector<std::string> heard;
  // Makes a new completion for each call, all writing to heard. The origin is part of the text, so
  // one comparison checks order, source and value together.
  auto cached = [&heard] {
    return PLCachedCompletion<int>{[&heard](Result<int> r, PLReplyOrigin origin) {
                                     heard.push_back(std::string(origin == PLReplyOrigin::Stored ? "stored " : "server ") +
                                                     (r ? std::to_string(*r) : "error " + std::to_string(r.error().code)));
                                   },
                                   "count"};
  };
  const std::string nothingStored = "stored error " + std::to_string(PLServiceError::kNoStoredReply);

  // Without quietWhenNothingStored() a miss is reported as a stored error, as the call with page 2
  // below shows.
  gateway.call<int>(kCount, {}, countFromReply, cached().quietWhenNothingStored(), policy);
  EXPECT_TRUE(heard.empty()) << "told to keep quiet, an empty store says nothing";
  mztest::settle();
  EXPECT_EQ(heard, std::vector<std::string>{"server 2"});

  heard.clear();
  gateway.call<int>(kCount, {}, countFromReply, cached(), policy);
  EXPECT_EQ(heard, std::vector<std::string>{"stored 2"}) << "the stored answer comes before the call returns";
  mztest::settle();
  EXPECT_EQ(heard, (std::vector<std::string>{"stored 2", "server 2"}));
  // Built from the same parameters, path and method as the calls above, so it finds their entry.
  // The store holds the whole reply, not the mapped int.
  auto request = gateway.requestWithParameters({}, std::string(kCount.path), "POST").value();
  EXPECT_EQ(gateway.cachedResponseForRequest(request), (json{{"response", {{"count", 2}}}}));

  heard.clear();
  gateway.call<int>(kCount, {{"page", 2}}, countFromReply, cached(), policy);
  EXPECT_EQ(heard, std::vector<std::string>{nothingStored}) << "another request has nothing stored";
  // Lets the server's answer for page 2 arrive now, so that it falls before the next clear and
  // cannot be taken for an answer to the cancelled call.
  mztest::settle();

  // A cancelled call with a step between it and its caller is silent all the way.
  heard.clear();
  mztest::ScriptedHttp held;
  held->on("POST", "/gw/oauthentry/mzv.count/1.0.0/get").hold();
  // The step passes result and origin on unchanged, so whatever is heard comes from the call and
  // not from work done in the step.
  auto task = gateway.call<int>(
      kCount, {{"page", 3}}, countFromReply,
      PLCachedCompletionStep<int>(cached(), "count step",
                                  [](Result<int> r, PLReplyOrigin origin, const PLCachedCompletion<int>& next) {
                                    next(std::move(r), origin);
                                  }),
      policy);
  ASSERT_TRUE(task);
  task->cancel();
  mztest::settle();
  // The single entry is the miss for page 3, delivered before the cancel. The held server answer
  // adds nothing.
  EXPECT_EQ(heard, std::vector<std::string>{nothingStored});
  EXPECT_EQ(platform::lostCompletionCount(), 0u);
}

// kNoNetwork makes the store the only source, so a miss and a hit are both answered before call()
// returns. The sizes are therefore checked without settling; settle() runs only at the end, to
// show that no request was sent.
TEST_F(ServiceCall, StoreOnlyCallsAnswerFromTheStore) {
  auto& gateway = MZOauthEntryService::klass();
  const auto policy = PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kNoNetwork;
  gateway.call<int>(kCount, {}, countFromReply, out.completion(), policy);
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_EQ(out.calls[0].error().code, PLServiceError::kNoStoredReply);
  auto request = gateway.requestWithParameters({}, std::string(kCount.path), "POST").value();
  // Puts a reply in by hand under the request the next call will build. It still passes through
  // countFromReply on the way out, which reads the 4.
  ASSERT_TRUE(gateway.cacheResponse({{"response", {{"count", 4}}}}, request).ok());
  gateway.call<int>(kCount, {}, countFromReply, out.completion(), policy);
  ASSERT_EQ(out.calls.size(), 2u);
  EXPECT_EQ(*out.calls[1], 4);
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// The first call answers 3, the step starts a second call with after=3, and that call's answer, 3
// again from the same stub, is the only one the caller hears.
TEST_F(ServiceCall, AStepHandsTheAnswerOnAndACancelDropsTheWholeChain) {
  http->on("POST", "/gw/oauthentry/mzv.count/1.0.0/get").json({{"response", {{"count", 3}}}});
  auto& gateway = MZOauthEntryService::klass();
  // The first answer starts a second call, which answers the caller.
  auto chained = PLCompletionStep<int>(out.completion(), "first count",
                                       [&gateway](Result<int> first, const PLResultCompletion<int>& next) {
                                         // next is answered on one path only: here with the error,
                                         // or by the second call, which takes next as its own
                                         // completion. Answering it here and also passing it on
                                         // would reach the caller twice.
                                         if (!first) return next(std::move(first).error());
                                         gateway.call<int>(kCount, {{"after", *first}}, countFromReply, next);
                                       });
  gateway.call<int>(kCount, {}, countFromReply, std::move(chained));
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_EQ(*out.calls[0], 3);
  ASSERT_EQ(http->requests().size(), 2u);
  // The integer from the first reply is recorded among the sent parameters as text.
  EXPECT_EQ(http->requests().at(1).parameters().at("after"), "3");

  mztest::ScriptedHttp held;
  held->on("POST", "/gw/oauthentry/mzv.count/1.0.0/get").hold();
  auto task = gateway.call<int>(
      kCount, {}, countFromReply,
      PLCompletionStep<int>(out.completion(), "held count",
                            [](Result<int> first, const PLResultCompletion<int>& next) { next(std::move(first)); }));
  ASSERT_TRUE(task);
  task->cancel();
  mztest::settle();
  // Still the one answer from the first chain; the cancelled chain added none.
  EXPECT_EQ(out.calls.size(), 1u);
  EXPECT_EQ(platform::lostCompletionCount(), 0u);
}

// A class that reports every failure before its mapper as one error of its own.
class OneFailureService : public MZOauthEntryService {
 public:
  static constexpr std::int64_t kFailed = 777;
  // Replaces domain and code, but keeps the description of the original error as context, so the
  // cause can still be read.
  Error callError(Error error) const override {
    return Error(Error::kURLDomain, kFailed, "failed").addContext(error.describe());
  }
};

// Failures of the transport, the status, the server's error_response and the building of the
// request pass through callError and come out as 777. The mapper's own error does not, and keeps
// kJsonWrongType.
TEST_F(ServiceCall, AClassRewordsTheFailuresBeforeItsMapperOnly) {
  static const OneFailureService service;
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> reply;
    json parameters;
    std::int64_t code;
  };
  // The body of the "refused status" row is one the mapper would accept, so its failure can only
  // come from the 500.
  const std::vector<Case> cases = {
      {"transport error", [](auto& s) { s.fail(Error::kTimedOut); }, json::object(), OneFailureService::kFailed},
      {"refused status", [](auto& s) { s.reply(500, "application/json", R"({"response":{"count":1}})"); },
       json::object(), OneFailureService::kFailed},
      {"server error", [](auto& s) { s.json({{"error_response", {{"code", 50001}, {"msg", "no"}}}}); },
       json::object(), OneFailureService::kFailed},
      {"request not built", nullptr, json::array({1}), OneFailureService::kFailed},
      {"mapper refuses", [](auto& s) { s.json({{"response", {{"count", "three"}}}}); }, json::object(),
       platform::kJsonWrongType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    // The "request not built" row has no reply function because nothing is sent; calling an empty
    // std::function would throw.
    if (c.reply) c.reply(scripted->on("POST", "/gw/oauthentry/mzv.count/1.0.0/get"));
    Answers answers;
    service.call<int>(kCount, c.parameters, countFromReply, answers.completion());
    mztest::settle();
    ASSERT_EQ(answers.calls.size(), 1u);
    ASSERT_FALSE(answers.calls[0]);
    EXPECT_EQ(answers.calls[0].error().code, c.code);
  }
}

// A chat-side class that also takes plain-text replies.
class LenientChatService : public MZBaseService {
 public:
  // Starts from the default decoder and adds one type, so what is accepted by default stays
  // accepted.
  platform::JsonReplyDecoder responseSerializer() const override {
    platform::JsonReplyDecoder decoder;
    decoder.acceptableContentTypes.insert("text/plain");
    return decoder;
  }
};

TEST_F(ServiceCall, EachClassDecodesWithItsOwnDecoder) {
  static const LenientChatService lenient;
  // Valid JSON, sent below as text/plain. Only the content type makes the strict class refuse it.
  const std::string body = R"({"code":0,"data":7})";
  // A missing data field would give 0, so the 7 expected below shows that the field was read.
  auto data = [](const json& reply) -> Result<int> { return reply.value("data", 0); };
  http->on("GET", "/mobile/api/plain").reply(200, "text/plain", body);
  const PLServiceEndpoint plain{"plain", "GET"};
  // The strict class asks first; the lenient one still decodes its own way, and the strict one still refuses.
  MZBaseService::klass().call<int>(plain, {}, data, out.completion());
  mztest::settle();
  lenient.call<int>(plain, {}, data, out.completion());
  mztest::settle();
  MZBaseService::klass().call<int>(plain, {}, data, out.completion());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 3u);
  EXPECT_EQ(out.calls[0].error().code, Error::kCannotDecodeContent);
  ASSERT_TRUE(out.calls[1]) << out.calls[1].error();
  EXPECT_EQ(*out.calls[1], 7);
  EXPECT_EQ(out.calls[2].error().code, Error::kCannotDecodeContent);
}

}  // namespace
