/*
 * Drives HttpSession and HttpTask from end to end over scripted replies and checks when, where and
 * how often a completion runs. A typical test scripts a reply, creates a suspended task, resumes
 * or cancels it, and then calls mztest::settle(), during which the main loop delivers the
 * completion. Results land in an Outcome on the test's stack, held by reference, so a test has to
 * settle before that Outcome goes out of scope. The session and the counts of unfinished and lost
 * tasks outlive a single test, so a test must not leave work or counts behind.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/FormRequestBuilder.h"
#include "platform/net/HttpActivity.h"
#include "platform/net/HttpSession.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"

using namespace platform;

namespace {

struct Outcome {
  // Counted, not flagged, so that a completion delivered twice shows up as 2.
  int calls = 0;
  HttpTaskResult result;
  // Stays false if the completion never ran, so it means something only when calls is above zero.
  bool onLoopThread = false;
};

// The returned completion refers to out, which has to live until the task has completed or been
// abandoned. The result is copied, so a test can read it after the task is gone.
HttpTaskCompletion recordInto(Outcome& out) {
  return [&out](const std::shared_ptr<HttpTask>&, const HttpTaskResult& r) {
    ++out.calls;
    out.result = r;
    out.onLoopThread = RunLoop::main().isLoopThread();
  };
}

HttpRequest post(const std::string& path, nlohmann::json params = nlohmann::json::object()) {
  auto r = FormRequestBuilder::requestWithMethod("POST", "http://gw.test" + path, params);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns one.
  EXPECT_TRUE(r.ok());
  return r.value();
}

class HttpSessionTest : public testing::Test {
 protected:
  mztest::ScriptedHttp http;
  HttpSession& session = HttpSession::shared();
};

}  // namespace

TEST_F(HttpSessionTest, CompletesOnceOnTheMainLoopAfterResume) {
  http->on("POST", "/a").json({{"response", {{"id", 1}}}});
  Outcome out;
  auto task = session.dataTaskWithRequest(post("/a", {{"x", 1}}), recordInto(out));
  // Creating a task sends nothing: it stays suspended, with no request at the transport, until
  // resume().
  EXPECT_EQ(task->state(), HttpTask::State::Suspended);
  EXPECT_TRUE(http->requests().empty());
  task->resume();
  EXPECT_EQ(out.calls, 0) << "a completion never runs inside resume()";
  mztest::settle();
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.onLoopThread);
  EXPECT_FALSE(out.result.error);
  EXPECT_EQ(out.result.object["response"]["id"], 1);
  EXPECT_EQ(task->state(), HttpTask::State::Completed);
  ASSERT_EQ(http->requests().size(), 1u);
  // The integer 1 given as a parameter arrives as the form text "1".
  EXPECT_EQ(http->requests()[0].form.at("x"), "1");
}

TEST_F(HttpSessionTest, DecoderRefusalsReachTheCompletion) {
  // Two failures at different levels. /html does get a reply, which is refused for its content
  // type, so the result carries both an error and the 200 response; /down fails in transport and
  // has an error but no response.
  http->on("POST", "/html").reply(200, "text/html", "<html/>");
  http->on("POST", "/down").fail(Error::kNetworkConnectionLost, "lost");
  Outcome html, down;
  session.dataTaskWithRequest(post("/html"), recordInto(html))->resume();
  session.dataTaskWithRequest(post("/down"), recordInto(down))->resume();
  mztest::settle();
  ASSERT_TRUE(html.result.error);
  EXPECT_EQ(html.result.error->code, Error::kCannotDecodeContent);
  EXPECT_EQ(html.result.response->statusCode, 200);
  ASSERT_TRUE(down.result.error);
  EXPECT_EQ(down.result.error->code, Error::kNetworkConnectionLost);
  EXPECT_FALSE(down.result.response);
}

TEST_F(HttpSessionTest, CancelCompletesWithMinus999Once) {
  // A held request gets no reply, so cancellation is all that can end the running task.
  http->on("POST", "/slow").hold();
  Outcome running, suspended;
  auto task = session.dataTaskWithRequest(post("/slow"), recordInto(running));
  task->resume();
  task->cancel();
  task->cancel();
  auto never = session.dataTaskWithRequest(post("/slow"), recordInto(suspended));
  // Cancelling a task that never started still completes it with kCancelled; the resume() after it
  // must neither send the request nor complete the task again.
  never->cancel();
  never->resume();
  mztest::settle();
  for (Outcome* o : {&running, &suspended}) {
    EXPECT_EQ(o->calls, 1);
    ASSERT_TRUE(o->result.error);
    EXPECT_EQ(o->result.error->code, Error::kCancelled);
    EXPECT_EQ(o->result.error->domain, "NSURLErrorDomain");
  }
  EXPECT_EQ(http->requests().size(), 1u) << "a task cancelled before resume is never sent";
}

TEST_F(HttpSessionTest, AbandonAllSilencesUnfinishedTasks) {
  http->on("POST", "/slow").hold();
  http->on("GET", "/file").reply(200, "application/octet-stream", "bytes");
  // Both tasks record into this one Outcome, so a count of zero at the end speaks for the two of
  // them.
  Outcome out;
  bool destinationAsked = false;
  session.dataTaskWithRequest(post("/slow"), recordInto(out))->resume();
  // Answered, but not yet delivered on the main loop when the session is torn down.
  session
      .downloadTaskWithRequest(
          FormRequestBuilder::requestWithMethod("GET", "http://gw.test/file", {}).value(),
          [&](const HttpResponse&) {
            destinationAsked = true;
            return AppPaths::caches() / "f";
          },
          recordInto(out))
      ->resume();
  // Has to come before settle(), while the download's answer still waits for the main loop.
  // Settling afterwards gives a left-over delivery its chance to run and be caught by the checks
  // below.
  session.abandonAll();
  mztest::settle();
  EXPECT_EQ(out.calls, 0);
  EXPECT_FALSE(destinationAsked);
  EXPECT_EQ(http->heldCount(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(AppPaths::tmp()));
}

TEST_F(HttpSessionTest, DownloadPlacesTheFileAtTheDestination) {
  http->on("GET", "/file").reply(200, "application/octet-stream", "bytes");
  auto dest = AppPaths::caches() / "d" / "file.bin";
  // An older file is put in place first, so the download has to replace existing content: reading
  // back "bytes" and not "old" proves it.
  ASSERT_TRUE(createDirectories(dest.parent_path()).ok());
  ASSERT_TRUE(writeFileAtomically(dest, "old").ok());
  Outcome out;
  auto request = FormRequestBuilder::requestWithMethod("GET", "http://gw.test/file", {});
  session
      .downloadTaskWithRequest(
          request.value(), [&](const HttpResponse&) { return dest; }, recordInto(out))
      ->resume();
  mztest::settle();
  ASSERT_EQ(out.calls, 1);
  EXPECT_FALSE(out.result.error);
  EXPECT_EQ(out.result.location, dest);
  EXPECT_EQ(readFile(dest).valueOr(""), "bytes");
}

TEST_F(HttpSessionTest, RefusedDownloadIsAnErrorAndKeepsNoFile) {
  http->on("GET", "/missing").reply(404, "text/html", "<html>not found</html>");
  http->on("GET", "/nowhere").reply(200, "application/octet-stream", "bytes");
  auto dest = AppPaths::caches() / "missing.bin";
  // refused gets a 404, which is an error, and dest is not created although its callback would
  // offer it. unplaced gets a good reply but its callback names no destination: that is no error,
  // the result just has no location.
  Outcome refused, unplaced;
  auto get = [](const std::string& p) {
    return FormRequestBuilder::requestWithMethod("GET", "http://gw.test" + p, {}).value();
  };
  session
      .downloadTaskWithRequest(
          get("/missing"), [&](const HttpResponse&) { return dest; }, recordInto(refused))
      ->resume();
  session
      .downloadTaskWithRequest(
          get("/nowhere"), [](const HttpResponse&) { return std::nullopt; }, recordInto(unplaced))
      ->resume();
  mztest::settle();
  ASSERT_TRUE(refused.result.error);
  EXPECT_EQ(refused.result.error->code, Error::kBadServerResponse);
  EXPECT_FALSE(std::filesystem::exists(dest));
  EXPECT_FALSE(unplaced.result.error);
  EXPECT_FALSE(unplaced.result.location);
  EXPECT_TRUE(std::filesystem::is_empty(AppPaths::tmp())) << "temporary download files are removed";
}

TEST_F(HttpSessionTest, ProgressObserverHearsOnTheMainLoop) {
  http->on("POST", "/up").json({{"response", 1}});
  auto request =
      FormRequestBuilder::multipartFormRequestWithMethod("POST", "http://gw.test/up", {}, [](MultipartForm& f) {
        // Exactly 1000 bytes of file data, the figure completedUnitCount() is checked against
        // below; the part's headers and boundaries are not in that count.
        f.appendPartWithFileData(std::string(1000, 'x'), "file", "x.bin", "application/octet-stream");
      });
  Outcome out;
  auto task = session.uploadTaskWithRequest(request.value(), recordInto(out));
  std::vector<double> seen;
  // Set before resume(), so that no update is missed. The observer writes to seen by reference,
  // and settle() runs the updates while seen is still alive.
  task->uploadProgress()->setObserver([&](const Progress& p) {
    EXPECT_TRUE(RunLoop::main().isLoopThread());
    seen.push_back(p.fractionCompleted());
  });
  task->resume();
  mztest::settle();
  ASSERT_FALSE(seen.empty());
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  EXPECT_EQ(task->uploadProgress()->completedUnitCount(), 1000);
}

TEST_F(HttpSessionTest, DamagedResumeDataFailsTheTask) {
  // Three kinds of damage: text that is not JSON, JSON without fields, and filled-in fields that
  // name a partial file at a path that does not exist. A task is still created for each, and the
  // error reaches the completion after resume().
  for (std::string data :
       {std::string("not json"), std::string("{}"),
        std::string(R"({"url":"http://gw.test/f","method":"GET","partialFile":"/no/such","received":3})")}) {
    SCOPED_TRACE(data);
    Outcome out;
    auto task = session.downloadTaskWithResumeData(data, nullptr, recordInto(out));
    ASSERT_TRUE(task);
    task->resume();
    mztest::settle();
    ASSERT_EQ(out.calls, 1);
    ASSERT_TRUE(out.result.error);
    EXPECT_EQ(out.result.error->code, -3001);
  }
}

// A task dropped without being started reports itself lost with its URL: never with the token.
TEST_F(HttpSessionTest, ALostTaskLogsItsUrlWithoutCredentials) {
  mztest::LogCapture log;
  {
    // GET parameters travel in the query, so the token and the password are part of the task's own
    // URL.
    auto request = FormRequestBuilder::requestWithMethod(
        "GET", "http://gw.test/gw/oauthentry/a", {{"access_token", "secret-token"}, {"password", "pw-123"}, {"id", 7}});
    auto task = session.dataTaskWithRequest(request.value(), [](const auto&, const auto&) {});
  }
  EXPECT_EQ(platform::lostCompletionCount(), 1u);
  // The count outlives this test, so it is put back to zero once checked.
  platform::resetLostCompletionCount();
  // With an empty log the loop below would pass without checking anything.
  ASSERT_FALSE(log.lines().empty());
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
    EXPECT_EQ(line.find("pw-123"), std::string::npos) << line;
  }
  // The ordinary parameter is still there, so the query was not simply dropped as a whole.
  EXPECT_TRUE(log.contains("id=7"));
}

namespace {

// Answers each request at once with {"n":1} and keeps the trees handed back after completions.
class HandingBackTransport final : public HttpTransport {
 public:
  // Hands the reply over synchronously from inside start(), so no exchange is left open and
  // cancel() has nothing to stop.
  void start(const std::shared_ptr<HttpTask>& task) override {
    TransportResult result;
    result.response = HttpResponse{200, {{"Content-Type", "application/json"}}, task->originalRequest().url};
    result.body = R"({"n":1})";
    task->transportFinished(std::move(result));
  }
  void cancel(const std::shared_ptr<HttpTask>&, bool) override {}
  void releaseReply(nlohmann::json tree) override { released.push_back(std::move(tree)); }
  std::vector<nlohmann::json> released;
};

}  // namespace

TEST_F(HttpSessionTest, ARepliesTreeGoesBackToItsTransportOnlyWhenTheCompletionLeftIt) {
  auto transport = std::make_shared<HandingBackTransport>();
  struct Case {
    const char* name;
    bool takesTheReply;
    std::size_t released;
  };
  for (const auto& c : {Case{"left in the result", false, 1}, Case{"moved out", true, 0}}) {
    SCOPED_TRACE(c.name);
    // One transport serves both cases, so the trees of the previous case have to go.
    transport->released.clear();
    nlohmann::json kept;
    // Built directly and not through the session, so that this transport answers. The completion
    // takes the result by non-const reference, which is what lets it move the tree out.
    auto task = std::make_shared<HttpTask>(
        HttpTaskKind::Data, post("/a"), transport,
        [&](const std::shared_ptr<HttpTask>&, HttpTaskResult& result) {
          EXPECT_TRUE(transport->released.empty()) << "handed back only after the completion";
          // Moving leaves result.object null, and nothing is handed back: released stays at 0 and
          // the tree is found in kept. Left alone, the same tree comes back through releaseReply()
          // and released is 1.
          if (c.takesTheReply) kept = std::move(result.object);
        });
    task->resume();
    mztest::settle();
    ASSERT_EQ(transport->released.size(), c.released);
    EXPECT_EQ(c.takesTheReply ? kept : transport->released[0], (nlohmann::json{{"n", 1}}));
  }
}

// The exchanges under way are counted from resume, or a cancel before it, to the delivery of the
// completion: the program waits on the count, so a task that left it counted would hold every wait.
TEST_F(HttpSessionTest, AnExchangeCountsAsUnderWayUntilItsCompletionRan) {
  http->on("POST", "/a").json({{"response", {{"id", 1}}}});
  // The checks compare with the value at the start and not with zero, as the counter is not tied
  // to this test.
  const auto before = unfinishedHttpTasks();
  struct Case {
    const char* name;
    void (*start)(HttpTask&);
  } cases[] = {
      {"answered", [](HttpTask& t) { t.resume(); }},
      {"cancelled before it started", [](HttpTask& t) { t.cancel(); }},
      {"cancelled under way", [](HttpTask& t) { t.resume(); t.cancel(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out;
    auto task = session.dataTaskWithRequest(post("/a"), recordInto(out));
    EXPECT_EQ(unfinishedHttpTasks(), before) << "a task not started is not under way";
    c.start(*task);
    // One more in all three cases: cancelling, before or after resume(), does not lower the count
    // on the spot. It falls back once settle() has run the completion.
    EXPECT_EQ(unfinishedHttpTasks(), before + 1);
    mztest::settle();
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(unfinishedHttpTasks(), before);
  }
}
