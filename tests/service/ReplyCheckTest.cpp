/*
 * Checks how replies become errors and how errors become toasts. PLServiceError builds an error
 * from a code and a message or from a reply's envelope, the services' checkServerResponse decides
 * whether a reply counts as good, and MZErrorToast picks the text to show. Most tests are tables
 * whose rows pair a reply with the expected error, or with none when the reply is good.
 */
#include <gtest/gtest.h>

#include "service/MZBaseService.h"
#include "service/MZErrorToast.h"
#include "service/MZOauthEntryService.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "tests/service/TorvaneTestSupport.h"

using nlohmann::json;
using platform::Error;

namespace {

// The server flag records whether the message came from the server. In these tables it is true
// when the reply brings a readable text of its own and false when a stock text stands in.
struct Expect {
  std::int64_t code;
  std::string message;
  bool server;
};

// An empty expectation means that there must be no error. The error's domain is the same for every
// expected error, so it is checked here and not listed in the tables.
void expectError(const std::optional<Error>& actual, const std::optional<Expect>& expected) {
  if (!expected) {
    EXPECT_FALSE(actual) << *actual;
    return;
  }
  ASSERT_TRUE(actual);
  EXPECT_EQ(actual->domain, "NSURLErrorDomain");
  EXPECT_EQ(actual->code, expected->code);
  EXPECT_EQ(actual->message, expected->message);
  EXPECT_EQ(actual->serverResponse, expected->server);
}

// The checks need a task for its kind, so the request is blank and the other arguments are null.
std::shared_ptr<platform::HttpTask> taskOf(platform::HttpTaskKind kind) {
  return std::make_shared<platform::HttpTask>(kind, platform::HttpRequest{}, nullptr, nullptr);
}

}  // namespace

TEST(ReplyCheck, ErrorConstructors) {
  expectError(PLServiceError::errorWithCode(5, std::string("m"), true), Expect{5, "m", true});
  expectError(PLServiceError::errorWithCode(5, std::string("m")), Expect{5, "m", false});
  // Code 0 means no error, and so does an empty or missing message, whatever the code.
  // argumentError differs: it fills in a stock text and does return an error.
  expectError(PLServiceError::errorWithCode(0, std::string("m")), std::nullopt);
  expectError(PLServiceError::errorWithCode(5, std::string()), std::nullopt);
  expectError(PLServiceError::errorWithCode(5, std::nullopt), std::nullopt);
  expectError(PLServiceError::argumentError(std::string()), Expect{-100002, "参数错误", false});
  expectError(PLServiceError::argumentError(std::nullopt), Expect{-100002, "参数错误", false});
  expectError(PLServiceError::argumentError(std::string("缺少手机号")), Expect{-100002, "缺少手机号", false});
  Error e = PLServiceError::argumentError();
  EXPECT_FALSE(PLServiceError::isServerResponseError(e));
  PLServiceError::setIsServerResponseError(e, true);
  EXPECT_TRUE(PLServiceError::isServerResponseError(e));
}

TEST(ReplyCheck, ErrorWithResponseReadsTheEnvelope) {
  struct Case {
    std::string name;
    json reply;
    std::optional<Expect> expected;
  };
  // The code and message are read from "error_response", or from the top level without it. A
  // missing code becomes -100001, and a missing or non-text message becomes the stock text. Text
  // codes are read by their leading number, so " -12abc" gives -12. Code 0 yields no error.
  std::vector<Case> cases = {
      {"token error", {{"error_response", {{"code", 40010}, {"msg", "x"}}}}, Expect{40010, "x", true}},
      {"code as text, no msg", {{"error_response", {{"code", "40009"}}}}, Expect{40009, "服务器请求错误", false}},
      {"code 0", {{"error_response", {{"code", 0}, {"msg", "x"}}}}, std::nullopt},
      {"flat", {{"code", 5}, {"msg", "y"}}, Expect{5, "y", true}},
      {"no code", {{"error_response", {{"msg", "z"}}}}, Expect{-100001, "z", true}},
      {"text with leading number", {{"code", " -12abc"}}, Expect{-12, "服务器请求错误", false}},
      {"msg of wrong type", {{"code", 3}, {"msg", 7}}, Expect{3, "服务器请求错误", false}},
      {"error_response not an object", {{"error_response", "oops"}}, Expect{-100001, "服务器请求错误", false}},
      {"array", json::array({1}), Expect{-100001, "服务器请求错误", false}},
      {"none", json(), Expect{-100001, "服务器请求错误", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectError(PLServiceError::errorWithResponse(c.reply), c.expected);
  }
}

// The gateway's check (the default one): a reply is good only with "response".
TEST(ReplyCheck, GatewayEnvelope) {
  struct Case {
    std::string name;
    PLServiceResponse reply;
    std::optional<Expect> expected;
  };
  // Having "response" is enough, even when it is null. Without it the reply must fail, so a code
  // that is 0 or unreadable is replaced by -100001 while a message sent with it is kept.
  std::vector<Case> cases = {
      {"response", json{{"response", {{"a", 1}}}}, std::nullopt},
      {"response null", json{{"response", nullptr}}, std::nullopt},
      {"token error", json{{"error_response", {{"code", 40010}, {"msg", "x"}}}}, Expect{40010, "x", true}},
      {"code as text", json{{"error_response", {{"code", "40009"}}}}, Expect{40009, "服务器请求错误", false}},
      {"flat code", json{{"code", 5}, {"msg", "y"}}, Expect{5, "y", true}},
      // Never a success without "response".
      {"code 0 with msg", json{{"error_response", {{"code", 0}, {"msg", "x"}}}}, Expect{-100001, "x", true}},
      {"code 0 without msg", json{{"error_response", {{"code", 0}}}}, Expect{-100001, "服务器请求错误", false}},
      {"unreadable code", json{{"error_response", {{"code", "abc"}, {"msg", "m"}}}}, Expect{-100001, "m", true}},
      {"code of wrong type", json{{"error_response", {{"code", json::array()}}}},
       Expect{-100001, "服务器请求错误", false}},
      {"empty object", json::object(), Expect{-100001, "服务器请求错误", false}},
      {"array", json::array({1, 2}), Expect{-100001, "服务器请求错误", false}},
      {"text", json("response"), Expect{-100001, "服务器请求错误", false}},
      {"nothing", PLServiceResponse(), Expect{-100001, "服务器请求错误", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectError(MZOauthEntryService::klass().checkServerResponse(c.reply, taskOf(platform::HttpTaskKind::Data)),
                c.expected);
  }
}

// A download is judged by whether the response holds a file path; no envelope is read.
TEST(ReplyCheck, DownloadNeedsAFile) {
  auto download = taskOf(platform::HttpTaskKind::Download);
  expectError(
      PLTorvaneService::klass().checkServerResponse(PLServiceResponse(std::filesystem::path("/tmp/f")), download),
      std::nullopt);
  expectError(PLTorvaneService::klass().checkServerResponse(PLServiceResponse(), download),
              Expect{-100004, "下载失败", false});
}

TEST(ReplyCheck, ChatBackEndCode) {
  struct Case {
    std::string name;
    PLServiceResponse reply;
    std::optional<Expect> expected;
  };
  // Here the code decides and "response" is not needed: a missing, null or zero code is good, also
  // as the text "0". A code of the wrong type is still an error, -100001, with the reply's message
  // kept.
  std::vector<Case> cases = {
      {"code 0 without response", json{{"code", 0}, {"data", {{"x", 1}}}}, std::nullopt},
      {"code as text 0", json{{"code", "0"}}, std::nullopt},
      {"no code", json{{"data", 1}}, std::nullopt},
      {"null code", json{{"code", nullptr}}, std::nullopt},
      {"gateway token code is a plain error", json{{"code", 40009}, {"msg", "x"}}, Expect{40009, "x", true}},
      {"own token code", json{{"code", 10004}}, Expect{10004, "服务器请求错误", false}},
      {"code as text", json{{"code", "12"}, {"msg", "m"}}, Expect{12, "m", true}},
      {"code of wrong type", json{{"code", json::object()}, {"msg", "m"}}, Expect{-100001, "m", true}},
      {"array", json::array(), Expect{-100001, "服务器请求错误", false}},
      {"nothing", PLServiceResponse(), Expect{-100001, "服务器请求错误", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectError(MZBaseService::klass().checkServerResponse(c.reply, taskOf(platform::HttpTaskKind::Data)), c.expected);
  }
  // Unlike the base check, this service accepts a download that brings no file.
  expectError(MZBaseService::klass().checkServerResponse(PLServiceResponse(), taskOf(platform::HttpTaskKind::Download)),
              std::nullopt);
}

TEST(ReplyCheck, IsSuccess) {
  struct Case {
    json reply;
    bool expected;
  };
  // The flag is looked up inside "response" when that is an object, and at the top level when
  // "response" is absent or null. Non-zero numbers count as true, even 0.5, and so do the texts
  // "YES", "True" and "1", but not "ok".
  std::vector<Case> cases = {
      {{{"response", {{"is_success", "YES"}}}}, true},
      {{{"is_success", 1}}, true},
      {{{"response", {{"is_success", "ok"}}}}, false},
      {{{"response", {{"is_success", true}}}}, true},
      {{{"response", {{"is_success", "True"}}}}, true},
      {{{"response", {{"is_success", "1"}}}}, true},
      {{{"response", {{"is_success", 0}}}}, false},
      {{{"response", {{"is_success", 0.5}}}}, true},
      {{{"response", {{"is_success", nullptr}}}}, false},
      {{{"response", json::object()}}, false},
      {{{"response", 1}}, false},
      {{{"response", nullptr}, {"is_success", 1}}, true},
      {json::array(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    EXPECT_EQ(MZService::isSuccess(c.reply), c.expected);
  }
}

TEST(ReplyCheck, ErrorToast) {
  std::vector<std::string> toasts;
  MZServiceEnvironment::setToast([&](const std::string& t) { toasts.push_back(t); });
  // A server error shows its own text, even when the caller passes a default. A transport error's
  // English message is not shown; the caller's text or the stock text takes its place.
  Error server(Error::kURLDomain, 40010, "登录已过期", true);
  Error transport(Error::kURLDomain, Error::kTimedOut, "The request timed out.");
  Error serverWithoutText(Error::kURLDomain, 1, "", true);
  MZErrorToast::show(server, std::string("默认"));
  MZErrorToast::show(transport);
  MZErrorToast::show(transport, std::string("网络不给力"));
  // An empty text from the caller is still a given text and is shown as it is, not replaced by the
  // stock one.
  MZErrorToast::show(transport, std::string());
  MZErrorToast::show(serverWithoutText);
  // Even without an error a toast appears, with the stock text, so six calls give six toasts.
  MZErrorToast::show(std::nullopt);
  EXPECT_EQ(toasts, (std::vector<std::string>{"登录已过期", "服务器请求错误", "网络不给力", "", "服务器请求错误",
                                              "服务器请求错误"}));
}
