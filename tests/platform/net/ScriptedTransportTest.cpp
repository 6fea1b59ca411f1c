/*
 * Checks the scripted HTTP transport itself: how it picks a stub for a request, and how it fails a
 * test whose requests and stubs do not match up. Requests go through the shared HttpSession by way
 * of send(), while a ScriptedHttp is alive in the same scope.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/net/FormRequestBuilder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"

using namespace platform;

namespace {

// Runs one request to its end and returns its error, or nothing on success. The done flag tells
// success apart from a completion that never came, as both leave error empty.
std::optional<Error> send(const std::string& method, const std::string& url, const nlohmann::json& params) {
  std::optional<Error> error;
  bool done = false;
  auto task =
      HttpSession::shared().dataTaskWithRequest(FormRequestBuilder::requestWithMethod(method, url, params).value(),
                                                [&](const std::shared_ptr<HttpTask>&, const HttpTaskResult& r) {
                                                  error = r.error;
                                                  done = true;
                                                });
  task->resume();
  mztest::settle();
  EXPECT_TRUE(done);
  return error;
}

}  // namespace

TEST(ScriptedTransport, MatchesMethodPathAndApiMethod) {
  mztest::ScriptedHttp http;
  http->on("POST", "/gw/entry").withApiMethod("kdt.a.get").json({{"response", "a"}});
  http->on("POST", "/gw/entry").withApiMethod("kdt.b.get").json({{"response", "b"}});
  http->on("GET", "/gw/entry").json({{"response", "get"}});
  // The second stub is asked for first. Had the first one answered both POSTs, the second would be
  // reported as never used.
  EXPECT_FALSE(send("POST", "http://h/gw/entry", {{"method", "kdt.b.get"}}));
  EXPECT_FALSE(send("POST", "http://h/gw/entry", {{"method", "kdt.a.get"}}));
  EXPECT_FALSE(send("GET", "http://h/gw/entry", {{"x", 1}}));
  auto seen = http->requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].parameters().at("method"), "kdt.b.get");
  EXPECT_EQ(seen[2].query.at("x"), "1");
}

TEST(ScriptedTransport, UnmatchedRequestFailsTheTestAndCompletes) {
  std::optional<Error> error;
  // The block holds the whole life of http, so failures raised at its end are caught too. The
  // macro accepts exactly one failure, which is why /a is requested as well: its unused stub would
  // add a second.
  EXPECT_NONFATAL_FAILURE(
      {
        mztest::ScriptedHttp http;
        http->on("POST", "/gw/entry/a").json({{"response", 1}});
        (void)send("POST", "http://h/gw/entry/a", {});
        error = send("POST", "http://h/gw/entry/b", {{"k", "v"}});
      },
      "unscripted request:\nPOST http://h/gw/entry/b\n  form k=v");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, Error::kCannotConnect);
}

TEST(ScriptedTransport, UnusedStubFailsTheTest) {
  // Nothing is sent here, so the failure has to come by the end of the block, when http is
  // destroyed.
  EXPECT_NONFATAL_FAILURE(
      {
        mztest::ScriptedHttp http;
        http->on("GET", "/never").withApiMethod("m.x");
      },
      "stub never used: GET /never method=m.x");
}
