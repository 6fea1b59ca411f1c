/*
 * Drives PLTorvaneService through a probe subclass over a scripted transport, from building a
 * request to calling the completion. A test sets the probe's hooks, scripts replies by method and
 * path, starts tasks and lets mztest::settle() run the loop. It then reads the deliveries in out,
 * the sent requests in http and the step log in the probe. Hooks and replies have to be in place
 * before the loop runs. Failures found before anything is sent reach the completion inside the
 * start call, so those tests read out without settling first.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/net/FormRequestBuilder.h"
#include "service/MZOauthEntryService.h"
#include "service/PLServiceError.h"
#include "tests/service/TorvaneTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"

using nlohmann::json;
using platform::Error;

namespace {

// A service whose hooks a test sets, and which logs the pipeline's steps.
class ProbeService : public PLTorvaneService {
 public:
  // The path part, /gw/oauthentry, is what the scripted routes below begin with; a test that
  // changes base must script its routes to match.
  std::string base = "http://gw.test/gw/oauthentry";
  std::string tokenText = "tok";
  // Together with tokenText this puts access_token=tok into requests by default, which is why it
  // turns up among the sent parameters of tests that never set it.
  bool needs = true;
  std::string methodParameter;
  std::string defaultPath;
  double timeout = 30;
  bool allowCache = true;
  PLGeneralErrorHandler handler;
  // Mutable because the hooks are const overrides and still have to append to the log.
  mutable std::vector<std::string> steps;

  std::string baseURL() const override { return base; }
  std::string token() const override { return tokenText; }
  bool needsToken() const override { return needs; }
  std::string parameterMethod() const override { return methodParameter; }
  std::string defaultApiPath() const override { return defaultPath; }
  double timeOutInterval() const override { return timeout; }
  // Returns null when no handler is set, so the service sees a class without a general handler and
  // "handler" is not logged. Otherwise the wrapper logs first and passes on the handler's verdict.
  // It captures this, so the probe has to outlive the tasks it starts.
  PLGeneralErrorHandler generalErrorHandlingBlock() const override {
    if (!handler) return nullptr;
    return [this](const auto& task, const auto& response, const auto& error) {
      steps.push_back("handler");
      return handler(task, response, error);
    };
  }
  std::optional<Error> checkServerResponse(const PLServiceResponse& response,
                                           const std::shared_ptr<platform::HttpTask>& task) const override {
    // Logged before the base class decides, so "check" appears for rejected replies too.
    steps.push_back("check");
    return PLTorvaneService::checkServerResponse(response, task);
  }
  // Logs that the question was asked, not that anything was stored; allowCache is the answer.
  bool shouldCacheResponse(const json&, const std::shared_ptr<platform::HttpTask>&) const override {
    steps.push_back("store?");
    return allowCache;
  }
};

// gtest builds a new fixture for each test, so hooks, routes and deliveries do not carry over.
// Members are destroyed in reverse order, which keeps the scripted transport in place until the
// service and the deliveries are gone.
class RequestService : public testing::Test {
 protected:
  mztest::ScriptedHttp http;
  ProbeService service;
  mztest::Deliveries out;
};

}  // namespace

TEST_F(RequestService, BuildsTheUrlAndMergesParameters) {
  struct Case {
    std::string name, base, apiPath, defaultPath;
    json params;
    bool needs;
    std::string tokenText, methodParameter;
    std::string url;
    std::map<std::string, std::string> form;
  };
  // Numbers become text in the form, so id 42 is expected as "42". A token is added when it is
  // needed, not empty and not already among the caller's parameters; a non-empty method parameter
  // goes in as "method".
  std::vector<Case> cases = {
      {"api path appended",
       "http://gw.test/gw/oauthentry",
       "mzv.account/1.0.0/get",
       "",
       {{"id", 42}},
       true,
       "tok",
       "",
       "http://gw.test/gw/oauthentry/mzv.account/1.0.0/get",
       {{"access_token", "tok"}, {"id", "42"}}},
      {"leading slash adds no second one",
       "http://gw.test/mobile/api/",
       "/chat/list",
       "",
       json::object(),
       true,
       "tok",
       "",
       "http://gw.test/mobile/api/chat/list",
       {{"access_token", "tok"}}},
      {"empty path and default: the base itself",
       "http://gw.test/gw/entry",
       "",
       "",
       json::object(),
       false,
       "tok",
       "",
       "http://gw.test/gw/entry",
       {}},
      {"default path",
       "http://gw.test/gw/entry",
       "",
       "d.x/1.0.0/get",
       json::object(),
       false,
       "",
       "",
       "http://gw.test/gw/entry/d.x/1.0.0/get",
       {}},
      {"caller's token wins",
       "http://gw.test/g",
       "a",
       "",
       {{"access_token", "mine"}},
       true,
       "tok",
       "",
       "http://gw.test/g/a",
       {{"access_token", "mine"}}},
      {"empty token sends none", "http://gw.test/g", "a", "", json::object(), true, "", "", "http://gw.test/g/a", {}},
      {"method parameter",
       "http://gw.test/g",
       "a",
       "",
       {{"x", "1"}},
       false,
       "tok",
       "kdt.items.get",
       "http://gw.test/g/a",
       {{"method", "kdt.items.get"}, {"x", "1"}}},
  };
  // One service runs through all the cases, so the loop sets all five hooks each time; a hook left
  // out would keep the value of the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.base = c.base;
    service.defaultPath = c.defaultPath;
    service.needs = c.needs;
    service.tokenText = c.tokenText;
    service.methodParameter = c.methodParameter;
    auto request = service.requestWithParameters(c.params, c.apiPath, "POST");
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request->url, c.url);
    // The body is parsed back into a map, so the comparison does not depend on field order or on
    // how characters were escaped.
    EXPECT_EQ(platform::parseFormText(request->body), c.form);
    EXPECT_EQ(request->timeout, std::chrono::seconds(30));
  }
}

// The hook counts in seconds and may return a fraction: 12.5 has to arrive as 12500 ms, not cut to
// 12 s. The call gives neither path nor method, which also shows that POST is the default.
TEST_F(RequestService, TimeOutComesFromTheHook) {
  service.timeout = 12.5;
  auto request = service.requestWithParameters(json::object());
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->timeout, std::chrono::milliseconds(12500));
}

// A null completion makes the data, upload and download calls return null. The rule covers resumed
// downloads as well, where there are no parameters to build a request from.
TEST_F(RequestService, WithoutACompletionNothingIsSent) {
  EXPECT_EQ(service.startDataTaskWithParameters({{"a", 1}}, "x", PLCachePolicy::kStoreReply, nullptr), nullptr);
  EXPECT_EQ(service.startUploadTaskWithParameters(
                {}, [](platform::MultipartForm&) {}, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(service.startUploadTaskWithParametersFromData({}, std::string("b"), nullptr, nullptr), nullptr);
  EXPECT_EQ(service.startDownloadTaskWithParameters({}, nullptr, nullptr), nullptr);
  EXPECT_EQ(service.startDownloadTaskWithResumeData("{}", nullptr, nullptr), nullptr);
  // Gives any work that was merely queued a chance to run; without it the empty request list would
  // prove nothing.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// The overload without a method sends POST with the parameters in the form body; the one given
// "GET" puts them in the query, the token included.
TEST_F(RequestService, DataTaskMethods) {
  http->on("POST", "/gw/oauthentry/a").json({{"response", 1}});
  http->on("GET", "/gw/oauthentry/b").json({{"response", 2}});
  ASSERT_TRUE(service.startDataTaskWithParameters({{"k", "v"}}, "a", PLCachePolicy::kNetworkOnly, out.completion()));
  ASSERT_TRUE(service.startDataTaskWithParameters({{"k", "v"}}, "b", "GET", 0, out.completion()));
  // For a task that was really started, the completion waits for the loop, so a caller can keep
  // the returned task before hearing of its result.
  EXPECT_TRUE(out.calls.empty());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 2u);
  for (const auto& d : out.calls) {
    EXPECT_TRUE(d.task);
    EXPECT_FALSE(d.error);
    EXPECT_TRUE(d.onLoopThread);
  }
  // Read by index in the order the tasks were started: the POST is 0, the GET is 1.
  auto seen = http->requests();
  EXPECT_EQ(seen[0].form.at("k"), "v");
  EXPECT_EQ(seen[1].query.at("k"), "v");
  EXPECT_EQ(seen[1].query.at("access_token"), "tok");
}

// A base that is no URL fails while the request is being built. There is no task to return, so the
// completion gets a null task and the builder's error, all before the start call returns.
TEST_F(RequestService, UnbuildableRequestFailsAtOnce) {
  service.base = "not a url";
  auto task = service.startDataTaskWithParameters({}, "a", 0, out.completion());
  EXPECT_EQ(task, nullptr);
  ASSERT_EQ(out.calls.size(), 1u) << "reported before the start call returns";
  EXPECT_FALSE(out.last().task);
  ASSERT_TRUE(out.last().error);
  EXPECT_EQ(out.last().error->code, platform::FormRequestBuilder::kBadURL);
}

// The base class throws from hooks that a subclass has to supply, and the exception passes out
// through the start or build call instead of going to the completion.
TEST_F(RequestService, HooksThatMustBeOverridden) {
  try {
    PLTorvaneService::klass().startDataTaskWithParameters({}, out.completion());
    FAIL() << "no exception";
  } catch (const PLNeedsOverriding& e) {
    // Compares the whole text, so the message has to name the hook that was missing.
    EXPECT_STREQ(e.what(), "Method baseURL must be overrided to provide concrete implementaion.");
  }
  // Supplies a base URL but no token(). The build throws while needs is true and succeeds once it
  // is false, so token() must not be consulted when no token is needed.
  struct OnlyBase : PLTorvaneService {
    bool needs = true;
    std::string baseURL() const override { return "http://gw.test/x"; }
    bool needsToken() const override { return needs; }
  } onlyBase;
  EXPECT_THROW(onlyBase.requestWithParameters({}), PLNeedsOverriding);
  onlyBase.needs = false;
  EXPECT_TRUE(onlyBase.requestWithParameters({}).ok());
}

// Follows a multipart upload from the body callback to the finished progress. The call passes
// "GET" on purpose, to show that the method is overridden.
TEST_F(RequestService, MultipartUpload) {
  http->on("POST", "/gw/oauthentry/up").json({{"response", {{"url", "http://img/1.jpg"}}}});
  std::shared_ptr<platform::Progress> progress;
  auto task = service.startUploadTaskWithParameters(
      {{"kind", "avatar"}}, "up", "GET",
      [](platform::MultipartForm& form) { form.appendPartWithFileData("JPEG", "file", "a.jpg", "image/jpeg"); },
      &progress, out.completion());
  ASSERT_TRUE(task);
  // The progress object is handed out before the start call returns, so a caller can observe it
  // from the beginning; it is the task's own object, not a copy.
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress, task->uploadProgress());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_FALSE(out.last().error);
  auto seen = http->requests().at(0);
  EXPECT_EQ(seen.method, "POST") << "multipart is always POST";
  // One token, one parameter and one file make three parts. The parameters come before whatever
  // the callback appends, so the file is at index 2.
  ASSERT_EQ(seen.parts.size(), 3u);
  EXPECT_EQ(seen.parts[0].name, "access_token");
  EXPECT_EQ(seen.parts[1].name, "kind");
  EXPECT_EQ(seen.parts[2].fileName, "a.jpg");
  EXPECT_EQ(seen.parts[2].mimeType, "image/jpeg");
  EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 1.0);
}

// Uploads that lack their content, or whose content cannot be read, return null and complete
// exactly once inside the start call. The code tells the two apart: kArgumentError for a missing
// argument, the system's errno value for a file that cannot be opened.
TEST_F(RequestService, UploadArgumentsAndBuilderErrors) {
  struct Case {
    std::string name;
    // The start is wrapped in a function so that it runs inside the loop below, after out has been
    // cleared for its case.
    std::function<std::shared_ptr<platform::HttpTask>()> start;
    std::int64_t code;
  };
  std::vector<Case> cases = {
      {"no body callback",
       [&] { return service.startUploadTaskWithParameters({}, "up", nullptr, nullptr, out.completion()); },
       PLServiceError::kArgumentError},
      {"no bytes",
       [&] { return service.startUploadTaskWithParametersFromData({}, std::nullopt, nullptr, out.completion()); },
       PLServiceError::kArgumentError},
      {"no file",
       [&] { return service.startUploadTaskWithParametersFromFile({}, std::nullopt, nullptr, out.completion()); },
       PLServiceError::kArgumentError},
      // The builder's failure completes the call instead of leaving it hanging.
      {"unreadable file part",
       [&] {
         // The callback returns nothing and drops the result of the append, yet ENOENT still has
         // to reach the completion. The failure must therefore be picked up from the form after
         // the callback has run.
         return service.startUploadTaskWithParameters(
             {}, "up",
             [](platform::MultipartForm& f) {
               (void)f.appendPartWithFileURL("/no/such.jpg", "file", "f.jpg", "image/jpeg");
             },
             nullptr, out.completion());
       },
       ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out.calls.clear();
    EXPECT_EQ(c.start(), nullptr);
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_FALSE(out.last().task);
    ASSERT_TRUE(out.last().error);
    EXPECT_EQ(out.last().error->code, c.code);
  }
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// Sends a ready-made body from memory and from a file. Such a body takes the place of the form, so
// for POST the parameter a=1 is neither in the body nor in the query; for DELETE it goes into the
// query.
TEST_F(RequestService, UploadFromBytesAndFile) {
  // Two routes share the path "raw" and differ by method, so the POST and the DELETE below each
  // find their own reply.
  http->on("POST", "/gw/oauthentry/raw").json({{"response", 1}});
  http->on("PUT", "/gw/oauthentry/file").json({{"response", 1}});
  http->on("DELETE", "/gw/oauthentry/raw").json({{"response", 1}});
  auto file = platform::AppPaths::tmp() / "body.bin";
  ASSERT_TRUE(platform::writeFileAtomically(file, "file bytes").ok());
  service.startUploadTaskWithParametersFromData({{"a", 1}}, "raw", std::string("raw bytes"), nullptr, out.completion());
  service.startUploadTaskWithParametersFromFile({{"a", 1}}, "file", "PUT", file, nullptr, out.completion());
  service.startUploadTaskWithParametersFromData({{"a", 1}}, "raw", "DELETE", std::string("x"), nullptr,
                                                out.completion());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 3u);
  auto seen = http->requests();
  EXPECT_EQ(seen[0].body, "raw bytes") << "the bytes replace the form body";
  EXPECT_TRUE(seen[0].query.empty());
  // The request carries the path of the file, while the transport's record also shows the content
  // that was read from it.
  EXPECT_EQ(seen[1].bodyFile, file);
  EXPECT_EQ(seen[1].body, "file bytes");
  EXPECT_EQ(seen[2].query.at("a"), "1") << "parameters travel in the URL for DELETE";
}

// Fixes the order for a good reply: the reply is checked, then considered for storing, then shown
// to the general handler, and last given to the caller. The completion writes to the same log as
// the hooks, so one comparison covers all four steps.
TEST_F(RequestService, PipelineOrder) {
  http->on("POST", "/gw/oauthentry/a").json({{"response", {{"v", 1}}}});
  // Returning true lets the delivery go on; with false the last step would be missing.
  service.handler = [&](const auto&, const auto&, const auto&) { return true; };
  service.startDataTaskWithParameters({}, "a", PLCachePolicy::kStoreReply, [&](const auto&, const auto&, const auto&) {
    service.steps.push_back("completion");
  });
  mztest::settle();
  EXPECT_EQ(service.steps, (std::vector<std::string>{"check", "store?", "handler", "completion"}));
}

// A failed transfer goes straight to the general handler and then to the caller. A time-out and a
// 502 page are both transport errors here, as neither gives a usable reply to check.
TEST_F(RequestService, TransportErrorsSkipTheCheck) {
  http->on("POST", "/gw/oauthentry/a").fail(Error::kTimedOut, "timed out");
  http->on("POST", "/gw/oauthentry/b").reply(502, "text/html", "<html>bad gateway</html>");
  service.handler = [&](const auto&, const auto&, const auto&) { return true; };
  service.startDataTaskWithParameters({}, "a", PLCachePolicy::kStoreReply, out.completion());
  service.startDataTaskWithParameters({}, "b", PLCachePolicy::kStoreReply, out.completion());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 2u);
  EXPECT_EQ(out.calls[0].error->code, Error::kTimedOut);
  EXPECT_EQ(out.calls[1].error->code, Error::kBadServerResponse);
  EXPECT_TRUE(out.calls[1].response.isNone());
  // One "handler" for each of the two tasks, with no "check" or "store?" between them.
  EXPECT_EQ(service.steps, (std::vector<std::string>{"handler", "handler"}));
  // Both tasks asked for the reply to be stored, so an empty cache shows that the failures left
  // nothing behind.
  EXPECT_EQ(service.sizeOfAllCaches(), 0u);
}

// A handler that returns false takes over the reply completely, for a success as well as for an
// error. It gets an empty error for the good reply and code 7, taken from error_response, for the
// bad one.
TEST_F(RequestService, GeneralHandlerCanSuppressTheCompletion) {
  http->on("POST", "/gw/oauthentry/good").json({{"response", 1}});
  http->on("POST", "/gw/oauthentry/bad").json({{"error_response", {{"code", 7}, {"msg", "m"}}}});
  std::vector<std::optional<Error>> seenByHandler;
  service.handler = [&](const auto&, const auto&, const std::optional<Error>& e) {
    seenByHandler.push_back(e);
    return false;
  };
  service.startDataTaskWithParameters({}, "good", 0, out.completion());
  service.startDataTaskWithParameters({}, "bad", 0, out.completion());
  mztest::settle();
  EXPECT_TRUE(out.calls.empty());
  ASSERT_EQ(seenByHandler.size(), 2u);
  EXPECT_FALSE(seenByHandler[0]);
  EXPECT_EQ(seenByHandler[1]->code, 7);
}

// The held route keeps the task unfinished until it is cancelled. The handler is set so that an
// empty step log means it was skipped, not that there was none to call.
TEST_F(RequestService, CancelledTaskIsSilent) {
  http->on("POST", "/gw/oauthentry/slow").hold();
  service.handler = [&](const auto&, const auto&, const auto&) { return true; };
  auto task = service.startDataTaskWithParameters({}, "slow", PLCachePolicy::kStoreReply, out.completion());
  ASSERT_TRUE(task);
  task->cancel();
  mztest::settle();
  EXPECT_TRUE(out.calls.empty());
  EXPECT_TRUE(service.steps.empty()) << "neither the check nor the handler runs";
}

// The code alone does not make an error a cancel: the domain has to match as well. The reply fails
// with kCancelled from another domain, and the completion still runs.
TEST_F(RequestService, OnlyTheSessionsOwnCancelIsSilent) {
  // -999 of another domain is an error the caller must hear about.
  http->on("POST", "/gw/oauthentry/a").fail(Error("platform.store", Error::kCancelled, "not a cancel"));
  service.startDataTaskWithParameters({}, "a", 0, out.completion());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_EQ(out.calls[0].error->domain, "platform.store");
}

// Separate instances and separate service classes use the same manager object, compared here by
// address. The two base URLs differ in host and path, so the shared session cannot be tied to one
// base.
TEST_F(RequestService, ServiceClassesShareOneSession) {
  http->on("POST", "/gw/oauthentry/a").json({{"response", 1}});
  http->on("POST", "/other/b").json({{"response", 2}});
  ProbeService other;
  other.base = "http://other.test/other";
  EXPECT_EQ(&service.sharedManager(), &other.sharedManager());
  EXPECT_EQ(&service.sharedManager(), &MZOauthEntryService::klass().sharedManager());
  service.startDataTaskWithParameters({}, "a", 0, out.completion());
  other.startDataTaskWithParameters({}, "b", 0, out.completion());
  mztest::settle();
  EXPECT_EQ(http->requests().size(), 2u);
}

// A finished download delivers a file location instead of an object, and that location is the
// cache path worked out from the task's original request. The 404 has a body too, but it must not
// be offered as the downloaded file.
TEST_F(RequestService, DownloadGoesToTheCachePath) {
  http->on("GET", "/gw/oauthentry/file").reply(200, "image/png", "PNGDATA");
  http->on("GET", "/gw/oauthentry/missing").reply(404, "text/html", "<html/>");
  std::shared_ptr<platform::Progress> progress;
  auto task = service.startDownloadTaskWithParameters({{"id", 3}}, "file", "GET", &progress, out.completion());
  service.startDownloadTaskWithParameters({{"id", 4}}, "missing", "GET", nullptr, out.completion());
  ASSERT_TRUE(task);
  EXPECT_EQ(progress, task->downloadProgress());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 2u);
  EXPECT_FALSE(out.calls[0].error);
  // The path comes from the request the task was created with, so the caller can find the file
  // again from the same request.
  auto expected = service.cachePathForRequest(task->originalRequest());
  EXPECT_EQ(out.calls[0].response.fileLocation(), expected);
  EXPECT_EQ(platform::readFile(expected).valueOr(""), "PNGDATA");
  ASSERT_TRUE(out.calls[1].error);
  EXPECT_EQ(out.calls[1].error->code, Error::kBadServerResponse);
  EXPECT_FALSE(out.calls[1].response.fileLocation());
}

// Resume data that cannot be read still yields a task, and the error arrives later through the
// loop, unlike the argument errors of uploads. With a handler set, the empty log shows that
// resumed downloads go past both the check and the handler.
TEST_F(RequestService, ResumedDownloadSkipsCheckAndHandler) {
  service.handler = [&](const auto&, const auto&, const auto&) { return true; };
  auto task = service.startDownloadTaskWithResumeData("damaged", nullptr, out.completion());
  ASSERT_TRUE(task);
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 1u);
  ASSERT_TRUE(out.last().error);
  EXPECT_EQ(out.last().error->code, -3001);
  EXPECT_FALSE(out.last().response.fileLocation());
  EXPECT_TRUE(service.steps.empty());
}

// The resume data holds a URL and a method but no parameters, and the file must still land where
// the first download would have put it. So the cache path has to follow from what the resume data
// describes.
TEST_F(RequestService, ResumedDownloadLandsAtTheOriginalCachePath) {
  http->on("GET", "/gw/oauthentry/file").reply(200, "application/octet-stream", "whole file");
  service.handler = [&](const auto&, const auto&, const auto&) { return true; };
  // Built but not sent; it supplies the URL for the resume data and the path to expect.
  auto original = service.requestWithParameters({{"id", 3}}, "file", "GET").value();
  auto partial = platform::AppPaths::tmp() / "part";
  ASSERT_TRUE(platform::writeFileAtomically(partial, "whole").ok());
  // received matches the partial file: "whole" is 5 bytes. The server answers 200 with the whole
  // body rather than the rest of it, so the result has to be "whole file", not "wholewhole file".
  json resume = {{"url", original.url}, {"method", "GET"}, {"partialFile", partial.string()}, {"received", 5}};
  std::shared_ptr<platform::Progress> progress;
  auto task = service.startDownloadTaskWithResumeData(resume.dump(), &progress, out.completion());
  ASSERT_TRUE(task);
  EXPECT_EQ(progress, task->downloadProgress());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_FALSE(out.last().error);
  auto expected = service.cachePathForRequest(original);
  EXPECT_EQ(out.last().response.fileLocation(), expected);
  EXPECT_EQ(platform::readFile(expected).valueOr(""), "whole file");
  EXPECT_TRUE(service.steps.empty());
}

// When the finished file cannot be moved to its place, the caller is still told that the download
// has ended. The delivery then has neither an error nor a location, so an absent error does not
// promise a file.
TEST_F(RequestService, ResumedDownloadThatCannotBePlacedStillCompletes) {
  http->on("GET", "/gw/oauthentry/file").reply(200, "application/octet-stream", "whole file");
  // A file where the cache folder should be: the destination folder cannot be made.
  ASSERT_TRUE(platform::writeFileAtomically(service.serviceCacheDirectory(), "in the way").ok());
  auto original = service.requestWithParameters({{"id", 3}}, "file", "GET").value();
  auto partial = platform::AppPaths::tmp() / "part";
  ASSERT_TRUE(platform::writeFileAtomically(partial, "whole").ok());
  json resume = {{"url", original.url}, {"method", "GET"}, {"partialFile", partial.string()}, {"received", 5}};
  service.startDownloadTaskWithResumeData(resume.dump(), nullptr, out.completion());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_FALSE(out.last().error) << "no -100004: the reply check does not run for resumed downloads";
  EXPECT_FALSE(out.last().response.fileLocation());
}
