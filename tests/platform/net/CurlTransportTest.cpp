/*
 * Runs HTTP tasks through the shared session against a local test server and compares what the
 * caller is told with what the server saw. Each test scripts the server's replies by path, starts
 * tasks with run(), and uses wait() to turn the main loop until the completion has filled an
 * Outcome. It then checks the error or the object, the requests the server recorded, and for
 * downloads the files on disk. Session and main loop are shared by the whole process, while the
 * server and the outcomes belong to one test, so a late completion must not touch an outcome that
 * is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ContentDecoding.h"
#include "platform/net/FormRequestBuilder.h"
#include "platform/net/HttpSession.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// What one task reported. The count separates a task that has not finished (0) from one that
// finished once (1) or reported twice (2), which the result alone could not show.
struct Outcome {
  int calls = 0;
  HttpTaskResult result;
  // A task that finishes after its test gave up on it finds its outcome gone and writes nothing.
  std::shared_ptr<int> alive = std::make_shared<int>();
};

class CurlTransportTest : public testing::Test {
 protected:
  // Starts a task of the given kind, whose completion fills the outcome. The completion holds the
  // outcome by plain reference and its token by weak pointer, so it must look at the token first:
  // once the outcome is destroyed the reference dangles and the weak pointer has expired. The
  // destination is used for downloads only.
  std::shared_ptr<HttpTask> run(HttpTaskKind kind, HttpRequest request, Outcome& out, DownloadDestination dest = {}) {
    auto done = [&out, alive = std::weak_ptr<int>(out.alive)](const std::shared_ptr<HttpTask>&, const HttpTaskResult& r) {
      if (alive.expired()) return;
      ++out.calls;
      out.result = r;
    };
    auto& s = HttpSession::shared();
    auto task = kind == HttpTaskKind::Download ? s.downloadTaskWithRequest(std::move(request), dest, done)
                : kind == HttpTaskKind::Upload ? s.uploadTaskWithRequest(std::move(request), done)
                                               : s.dataTaskWithRequest(std::move(request), done);
    task->resume();
    return task;
  }
  // A failed ASSERT here leaves only this helper, not the test that called it. After ten seconds
  // without a completion the caller goes on with calls at 0 and an empty result, so each test
  // still has to check what it got.
  void wait(Outcome& out) {
    ASSERT_TRUE(mztest::runUntil([&] { return out.calls > 0; }, 10s));
  }

  // Calling value() presumes that the builder accepts the parameters, so this is for well-formed
  // requests only; params has to be a JSON object.
  HttpRequest post(const std::string& path, nlohmann::json params = nlohmann::json::object()) {
    return FormRequestBuilder::requestWithMethod("POST", server.baseUrl() + path, params).value();
  }

  // The fixture is built anew for each test, so the list of requests starts empty and the checks
  // on its size and indexes count this test's requests alone.
  mztest::TestPlatformServer server;
};

}  // namespace

TEST_F(CurlTransportTest, FormBodyAndQueryReachTheServer) {
  // Both tasks are started before either is waited for. The indexes below rely on the requests
  // reaching the server in the order they were started.
  Outcome posted, got;
  run(HttpTaskKind::Data, post("/gw/oauthentry/a.b/1.0.0/get", {{"access_token", "tok"}, {"name", "店 铺&="}}), posted);
  run(HttpTaskKind::Data,
      FormRequestBuilder::requestWithMethod("GET", server.baseUrl() + "/mobile/api/x", {{"page", 2}}).value(), got);
  wait(posted);
  wait(got);
  ASSERT_FALSE(posted.result.error) << *posted.result.error;
  // The value itself contains & and =. Sent unescaped, the & would end the field early and the
  // server would echo a shorter name.
  EXPECT_EQ(posted.result.object["response"]["echo"]["name"], "店 铺&=");
  EXPECT_EQ(posted.result.response->statusCode, 200);
  ASSERT_FALSE(got.result.error);
  // The number 2 was put in, but a query carries only text, so it comes back as a string.
  EXPECT_EQ(got.result.object["data"]["echo"]["page"], "2");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_NE(seen[0].headers.at("User-Agent").find("mzv/"), std::string::npos);
  EXPECT_EQ(seen[1].method, "GET");
}

// Finished transfers hand their handles on and requests share header lists: each request must go
// out with its own method, body and headers, whatever the one before it carried.
TEST_F(CurlTransportTest, EachRequestCarriesOnlyItsOwnMethodBodyAndHeaders) {
  const auto file = AppPaths::tmp() / "body.txt";
  ASSERT_TRUE(writeFileAtomically(file, "from=file").ok());
  struct Case {
    const char* name;
    std::string method, path, body;
    bool fromFile;
    HttpHeaders headers;
    std::string seenBody;
  };
  // The order of the rows is part of the test, since each follows one that differs in method, body
  // or header. A GET after a POST would show a body left behind, and the X-Probe values run one,
  // none, two, none, one, none, two, one, so a stale header list shows up as a wrong or unexpected
  // value.
  const std::vector<Case> cases = {
      {"post with a header", "POST", "/mobile/api/a", "a=1", false, {{"X-Probe", "one"}}, "a=1"},
      {"get after a post", "GET", "/mobile/api/b?page=2", "", false, {}, ""},
      {"post after a get", "POST", "/mobile/api/c", "c=3", false, {{"X-Probe", "two"}}, "c=3"},
      {"file body after a form body", "POST", "/mobile/api/d", "", true, {}, "from=file"},
      {"put", "PUT", "/mobile/api/e", "e=5", false, {{"X-Probe", "one"}}, "e=5"},
      {"empty post after a put", "POST", "/mobile/api/f", "", false, {}, ""},
      {"delete", "DELETE", "/mobile/api/g", "", false, {{"X-Probe", "two"}}, ""},
      {"get after a delete", "GET", "/mobile/api/h", "", false, {{"X-Probe", "one"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    request.method = c.method;
    request.url = server.baseUrl() + c.path;
    request.headers = c.headers;
    request.body = c.body;
    if (c.fromFile) request.bodyFile = file;
    Outcome out;
    run(HttpTaskKind::Data, request, out);
    // Waiting inside the loop lets each transfer finish before the next starts, so there is a
    // finished handle to hand on. It also makes the last request recorded the one of this case.
    wait(out);
    ASSERT_FALSE(out.result.error) << *out.result.error;
    const auto seen = server.requests().back();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.seenBody);
    const auto probe = seen.headers.find("X-Probe");
    // A missing header counts as an empty string on both sides, so the rows without X-Probe also
    // check that none was sent.
    EXPECT_EQ(probe == seen.headers.end() ? "" : probe->second, request.header("X-Probe"));
  }
  EXPECT_EQ(server.requests().size(), cases.size());
}

TEST_F(CurlTransportTest, MultipartAndFileBodies) {
  auto multipart = FormRequestBuilder::multipartFormRequestWithMethod(
      "POST", server.baseUrl() + "/mobile/api/upload", {{"kind", "avatar"}}, [](MultipartForm& f) {
        // The length is given because the data holds a zero byte: 2 + 4 + 1 + 5 = 12 bytes. Built
        // from the literal alone, the string would stop after the first 6.
        f.appendPartWithFileData(std::string("\xff\xd8jpeg\0bytes", 12), "file", "a.jpg", "image/jpeg");
      });
  Outcome up;
  auto task = run(HttpTaskKind::Upload, multipart.value(), up);
  wait(up);
  ASSERT_FALSE(up.result.error) << *up.result.error;
  auto seen = server.requests().at(0);
  EXPECT_EQ(seen.param("kind"), "avatar");
  // The form has two parts, the text field and the file, and the server lists both here. The next
  // line picks the file by name, so their order does not matter.
  ASSERT_EQ(seen.files.size(), 2u);
  const auto& file = seen.files[0].name == "file" ? seen.files[0] : seen.files[1];
  EXPECT_EQ(file.fileName, "a.jpg");
  EXPECT_EQ(file.contentType, "image/jpeg");
  EXPECT_EQ(file.content, std::string("\xff\xd8jpeg\0bytes", 12));
  EXPECT_GT(task->uploadProgress()->completedUnitCount(), 0);

  auto path = AppPaths::tmp() / "body.bin";
  ASSERT_TRUE(writeFileAtomically(path, "raw body bytes").ok());
  auto fromFile = post("/gw/entry/raw");
  // post() has prepared a form request. The body is emptied and the content type replaced, so that
  // what arrives can only have come from the file.
  fromFile.body.clear();
  fromFile.setHeader("Content-Type", "application/octet-stream");
  fromFile.bodyFile = path;
  Outcome raw;
  run(HttpTaskKind::Upload, fromFile, raw);
  wait(raw);
  EXPECT_EQ(server.requests().at(1).body, "raw body bytes");

  // Same request, but its file does not exist. The failure has to arrive through the completion
  // like any other; otherwise wait() would run into its limit.
  fromFile.bodyFile = AppPaths::tmp() / "gone.bin";
  Outcome gone;
  run(HttpTaskKind::Upload, fromFile, gone);
  wait(gone);
  ASSERT_TRUE(gone.result.error);
  EXPECT_EQ(gone.result.error->code, -1100);
}

TEST_F(CurlTransportTest, StalledServerTimesOut) {
  server.stall("/gw/oauthentry/stall");
  auto request = post("/gw/oauthentry/stall");
  // Far below the ten seconds that wait() allows, so the task's own time-out ends the request. The
  // 5 s bound further down leaves room for a slow machine while still proving that the short limit
  // was the one applied.
  request.timeout = 300ms;
  Outcome out;
  auto started = std::chrono::steady_clock::now();
  run(HttpTaskKind::Data, request, out);
  wait(out);
  ASSERT_TRUE(out.result.error);
  EXPECT_EQ(out.result.error->code, Error::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// A server that drips its reply a byte at a time never goes quiet; the low-speed limit ends it
// (reported as a time-out, not a success), and the request queued behind it on the same host is
// sent once it ends, its own clock starting only then.
TEST_F(CurlTransportTest, ADrippingServerTimesOutAndDoesNotStarveTheNextRequest) {
  // The body is 18 + 300 + 2 = 320 bytes, so at 100 ms a byte it would take about 32 s. The gaps
  // stay below the 400 ms time-out, so a limit on silence alone would never end it.
  server.drip("/mobile/api/drip", "application/json", R"({"code":0,"data":")" + std::string(300, 'x') + R"("})", 100ms);
  auto slowRequest = post("/mobile/api/drip");
  slowRequest.timeout = 400ms;
  auto nextRequest = post("/mobile/api/next");
  // As short as the limit of the request ahead of it. If this clock ran while the request was
  // queued, the 400 ms would be used up before the connection came free and the request would fail
  // too.
  nextRequest.timeout = 400ms;
  Outcome slow, next;
  const auto started = std::chrono::steady_clock::now();
  run(HttpTaskKind::Data, slowRequest, slow);
  run(HttpTaskKind::Data, nextRequest, next);
  wait(slow);
  wait(next);
  ASSERT_TRUE(slow.result.error);
  EXPECT_EQ(slow.result.error->code, Error::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s) << "the whole drip would take 30 s";
  EXPECT_FALSE(next.result.error) << *next.result.error;
  EXPECT_EQ(server.requests().size(), 2u);
}

// Redirects are followed within the origin only: credentials never reach another server, and an
// https request is never sent on over http.
TEST_F(CurlTransportTest, RedirectsStayOnTheirOwnServer) {
  // A second server on this machine has a port of its own, and that alone makes it another origin.
  mztest::TestPlatformServer other;
  // A 307 keeps method and body when it is followed, so following this one would post the token
  // and the password again to the other server.
  server.redirect("/gw/oauthentry/away", 307, other.baseUrl() + "/gw/oauthentry/stolen");
  server.redirect("/gw/oauthentry/moved", 302, "/gw/oauthentry/here");
  Outcome away, moved;
  run(HttpTaskKind::Data, post("/gw/oauthentry/away", {{"access_token", "tok"}, {"password", "pw"}}), away);
  wait(away);
  ASSERT_TRUE(away.result.error);
  EXPECT_EQ(away.result.error->code, Error::kBadServerResponse);
  EXPECT_TRUE(other.requests().empty()) << "the other server received the credentials";

  run(HttpTaskKind::Data, post("/gw/oauthentry/moved", {{"access_token", "tok"}}), moved);
  wait(moved);
  ASSERT_FALSE(moved.result.error) << *moved.result.error;
  // The redirect named only a path. It is resolved against the server's own address, and the
  // response carries the final URL, not the one first asked for.
  EXPECT_EQ(moved.result.response->url, server.baseUrl() + "/gw/oauthentry/here");
  auto seen = server.requests();
  // One request for the refused redirect, one for the path that moved, and one for the place it
  // moved to.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].method, "GET") << "a 302 after a POST asks for a GET";
}

// One connection per host: a request queued behind a stalled one waits its turn, and its quiet
// time counts from when it gets the connection.
TEST_F(CurlTransportTest, RequestsToOneHostShareOneConnection) {
  server.stall("/gw/oauthentry/stall");
  Outcome stalled, queued;
  auto first = run(HttpTaskKind::Data, post("/gw/oauthentry/stall"), stalled);
  // The stalled request must have the connection before the second is started; otherwise it would
  // not be certain which of the two is waiting.
  ASSERT_TRUE(server.waitForRequests(1));
  run(HttpTaskKind::Data, post("/gw/oauthentry/next", {{"access_token", "t"}}), queued);
  // Nothing signals that a request was not sent, so the test gives the second one 200 ms in which
  // to show up wrongly.
  EXPECT_FALSE(server.waitForRequests(2, 200ms));
  EXPECT_EQ(server.requests().size(), 1u) << "the second request may not open a second connection";
  // Cancelling frees the connection, and only then can the queued request go out and complete.
  first->cancel();
  wait(queued);
  EXPECT_FALSE(queued.result.error);
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CurlTransportTest, BadServersGiveClearErrors) {
  server.closeConnection("/gw/oauthentry/close");
  server.replyRaw("/gw/oauthentry/html", 200, "text/html", "<html>maintenance</html>");
  server.replyRaw("/gw/oauthentry/500", 500, "application/json", R"({"error":"boom"})");
  server.replyRaw("/gw/oauthentry/empty", 200, "application/json", "");
  // A port nobody listens on, held bound (not listening) so that no test beside this one is given it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The zeroed address leaves the port at 0, which asks the system for any free one. The
  // getsockname call then writes the chosen port back into addr, in network byte order, hence the
  // ntohs below.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // Closes the socket when the test ends, also when an ASSERT returns early. It points at the
  // local fd, which is declared before it and so outlives it.
  const std::unique_ptr<int, void (*)(int*)> held(&fd, [](int* f) { ::close(*f); });
  const std::string closedPort = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  struct Case {
    std::string name, url;
    std::int64_t code;
  };
  // A status of 200 is not enough: the HTML and the empty body both fail as undecodable. The 500
  // fails on its status although its body is valid JSON.
  std::vector<Case> cases = {
      {"close", server.baseUrl() + "/gw/oauthentry/close", Error::kNetworkConnectionLost},
      {"html", server.baseUrl() + "/gw/oauthentry/html", Error::kCannotDecodeContent},
      {"500", server.baseUrl() + "/gw/oauthentry/500", Error::kBadServerResponse},
      {"empty", server.baseUrl() + "/gw/oauthentry/empty", Error::kCannotDecodeContent},
      {"nobody listens", closedPort + "/x", Error::kCannotConnect},
  };
  // Given its full size at once, because each completion keeps a reference to its element; growing
  // the vector later would move the elements and leave those references dangling.
  std::vector<Outcome> outs(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto request = FormRequestBuilder::requestWithMethod("POST", cases[i].url, {{"access_token", "t"}}).value();
    run(HttpTaskKind::Data, request, outs[i]);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    wait(outs[i]);
    // A broken connection must be reported once, not once for the loss and again for the end of
    // the task.
    EXPECT_EQ(outs[i].calls, 1);
    ASSERT_TRUE(outs[i].result.error);
    EXPECT_EQ(outs[i].result.error->domain, Error::kURLDomain);
    EXPECT_EQ(outs[i].result.error->code, cases[i].code) << *outs[i].result.error;
  }
}

TEST_F(CurlTransportTest, CancelEndsAStalledRequest) {
  server.stall("/gw/oauthentry/stall");
  Outcome out;
  auto task = run(HttpTaskKind::Data, post("/gw/oauthentry/stall"), out);
  // Makes sure that the cancel meets a request already in progress at the server, not one that has
  // yet to be sent.
  ASSERT_TRUE(server.waitForRequests(1));
  task->cancel();
  wait(out);
  ASSERT_TRUE(out.result.error);
  EXPECT_EQ(out.result.error->code, Error::kCancelled);
}

TEST_F(CurlTransportTest, DownloadsAndResumes) {
  std::string content(200000, 'd');
  // Every 97th byte becomes a letter that depends on its position, for example 't' at 97, since 97
  // % 26 is 19. A piece that is lost, repeated or shifted then changes the content, which a run of
  // equal bytes would hide.
  for (std::size_t i = 0; i < content.size(); i += 97) content[i] = static_cast<char>('a' + i % 26);
  server.replyRaw("/files/big.bin", 200, "application/octet-stream", content);
  ASSERT_TRUE(createDirectories(AppPaths::caches()).ok());
  auto dest = AppPaths::caches() / "big.bin";
  Outcome out;
  auto get = FormRequestBuilder::requestWithMethod("GET", server.baseUrl() + "/files/big.bin", {}).value();
  auto task = run(HttpTaskKind::Download, get, out, [&](const HttpResponse&) { return dest; });
  wait(out);
  ASSERT_FALSE(out.result.error) << *out.result.error;
  EXPECT_EQ(out.result.location, dest);
  // Compared inside EXPECT_TRUE so that a mismatch does not print 200,000 bytes.
  EXPECT_TRUE(readFile(dest).valueOr("") == content);
  EXPECT_EQ(task->downloadProgress()->completedUnitCount(), static_cast<std::int64_t>(content.size()));

  // Resume data written by hand for a half-finished file: the rest arrives (or the whole, if the
  // server ignores the range) and the result is the full file.
  auto partial = AppPaths::tmp() / "half.part";
  ASSERT_TRUE(writeFileAtomically(partial, content.substr(0, 1000)).ok());
  // The received count has to match the length of the partial file, here 1000, because the rest is
  // joined on at that point.
  nlohmann::json resume = {{"url", get.url},
                           {"method", "GET"},
                           {"headers", nlohmann::json::array()},
                           {"partialFile", partial.string()},
                           {"received", 1000}};
  auto resumedDest = AppPaths::caches() / "resumed.bin";
  Outcome resumed;
  // Started directly on the session, since run() builds tasks from a request and has no way to
  // take resume data.
  HttpSession::shared()
      .downloadTaskWithResumeData(
          resume.dump(), [&](const HttpResponse&) { return resumedDest; },
          [&](const std::shared_ptr<HttpTask>&, const HttpTaskResult& r) {
            ++resumed.calls;
            resumed.result = r;
          })
      ->resume();
  wait(resumed);
  ASSERT_FALSE(resumed.result.error) << *resumed.result.error;
  auto whole = readFile(resumedDest).valueOr("");
  EXPECT_EQ(whole.size(), content.size())
      << resumed.result.response->statusCode << " " << server.requests().back().headers["Range"];
  EXPECT_TRUE(whole == content);
}

TEST_F(CurlTransportTest, CutOffDownloadResumesFromItsResumeData) {
  std::string content(300000, 'r');
  for (std::size_t i = 0; i < content.size(); i += 101) content[i] = static_cast<char>('A' + i % 26);
  // The server sends 120,000 of the 300,000 bytes and then holds back the rest, which fixes the
  // point at which the download is cut off.
  server.trickle("/files/cut.bin", "application/octet-stream", content, 120000);
  ASSERT_TRUE(createDirectories(AppPaths::caches()).ok());
  auto dest = AppPaths::caches() / "cut.bin";
  auto get = FormRequestBuilder::requestWithMethod("GET", server.baseUrl() + "/files/cut.bin", {}).value();
  Outcome first;
  auto task = run(HttpTaskKind::Download, get, first, [&](const HttpResponse&) { return dest; });
  // Wait (polling, bounded) until the first part has arrived.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The task does not complete at this stage, so progress is the only thing to watch. The
  // condition given to runUntil is never true; it just runs the main loop for 5 ms a turn, and the
  // deadline ends the polling if the bytes never come.
  while (task->downloadProgress()->completedUnitCount() < 120000 && std::chrono::steady_clock::now() < deadline) {
    RunLoop::main().runUntil([] { return false; }, 5ms);
  }
  ASSERT_EQ(task->downloadProgress()->completedUnitCount(), 120000);
  std::string resumeData;
  bool handed = false;
  task->cancelByProducingResumeData([&](const std::string& data) {
    resumeData = data;
    handed = true;
  });
  // The resume data and the cancelled completion are separate callbacks. The test expects the data
  // to have been handed over by the time the completion has run.
  wait(first);
  ASSERT_TRUE(handed);
  EXPECT_EQ(first.result.error->code, Error::kCancelled);
  ASSERT_FALSE(resumeData.empty());
  EXPECT_EQ(nlohmann::json::parse(resumeData)["received"], 120000);
  // A cancelled download leaves nothing at its destination; the bytes received so far are kept
  // elsewhere for the resume.
  EXPECT_FALSE(std::filesystem::exists(dest));

  Outcome resumed;
  auto again = HttpSession::shared().downloadTaskWithResumeData(
      resumeData, [&](const HttpResponse&) { return dest; },
      [&](const std::shared_ptr<HttpTask>&, const HttpTaskResult& r) {
        ++resumed.calls;
        resumed.result = r;
      });
  again->resume();
  wait(resumed);
  ASSERT_FALSE(resumed.result.error) << *resumed.result.error;
  EXPECT_EQ(resumed.result.response->statusCode, 206);
  auto whole = readFile(dest).valueOr("");
  EXPECT_EQ(whole.size(), content.size());
  EXPECT_TRUE(whole == content);
  // Offsets count from 0, so the 120,000 bytes already held are 0 to 119999 and the first one
  // missing is 120000. Together with the 206 this shows that only the rest was sent.
  EXPECT_EQ(server.requests().back().headers["Range"], "bytes=120000-");
}

namespace {

// Files a download left in the temporary folder.
std::vector<std::string> leftoverDownloads() {
  std::vector<std::string> names;
  // With an error code the iterator does not throw when the folder cannot be opened: the loop then
  // has no entries and the list is empty. Whatever lies in the folder is listed, so callers must
  // not keep files of their own there.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(AppPaths::tmp(), ec)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace

// A long reply is kept whole however its length was told: announced, or not at all (chunked, as a
// compressed reply's length is never its own), past the point where it is given a block of its own.
TEST_F(CurlTransportTest, ALongReplyArrivesWholeWithOrWithoutItsLength) {
  nlohmann::json items = nlohmann::json::array();
  // Past a mebibyte in long strings rather than many small items: a debug build's parser, under
  // the thread checker, spends its time per item.
  for (int i = 0; i < 1500; ++i) items.push_back({{"id", i}, {"title", "item " + std::to_string(i) + std::string(800, 'x')}});
  const nlohmann::json reply = {{"response", {{"items", items}}}};
  const std::string text = reply.dump();
  // Guards the test's own premise: 1500 titles of more than 800 characters give over 1,200,000
  // bytes, above the 1,048,576 of a mebibyte. With a smaller text the cases would pass without
  // reaching the size they are about.
  ASSERT_GT(text.size(), std::size_t{1} << 20);
  server.replyRaw("/gw/oauthentry/announced", 200, "application/json", text);
  server.replyChunked("/gw/oauthentry/chunked", "application/json", text);
  for (const std::string path : {"/gw/oauthentry/announced", "/gw/oauthentry/chunked"}) {
    SCOPED_TRACE(path);
    Outcome out;
    // Compressed as gzip: the server's brotli at its highest quality spends seconds on megabytes.
    auto request = post(path);
    request.setHeader("Accept-Encoding", "gzip");
    run(HttpTaskKind::Data, std::move(request), out);
    wait(out);
    ASSERT_FALSE(out.result.error) << *out.result.error;
    EXPECT_EQ(out.result.object, reply);
  }
}

// A reply is asked for in the codings the transport decodes itself, and decoded whole once it is
// in: what the server compressed arrives as it was, and one that expands past the request's bound
// is refused like a body sent that long, though its compressed bytes were within it.
TEST_F(CurlTransportTest, ACompressedReplyIsDecodedWholeWithinItsBound) {
  // 400,000 equal characters pack into far fewer than 100,000 bytes. The smaller bound below is
  // therefore broken only by the decoded length, while 1 << 20 holds the whole text.
  const nlohmann::json reply = {{"response", {{"text", std::string(400000, 'x')}}}};
  server.replyJson("/gw/oauthentry/packed", reply);
  struct Case {
    const char* name;
    std::int64_t bound;
    bool fits;
  };
  for (const Case& c : {Case{"within its bound", 1 << 20, true}, Case{"decoded past its bound", 100000, false}}) {
    SCOPED_TRACE(c.name);
    auto request = post("/gw/oauthentry/packed");
    request.maximumBodySize = c.bound;
    Outcome out;
    run(HttpTaskKind::Data, std::move(request), out);
    wait(out);
    if (c.fits) {
      ASSERT_FALSE(out.result.error) << *out.result.error;
      EXPECT_EQ(out.result.object, reply);
      // The header stays as the server sent it even though the body has been decoded, which proves
      // that the reply really travelled compressed.
      EXPECT_EQ(out.result.response->header("Content-Encoding"), "gzip");
    } else {
      ASSERT_TRUE(out.result.error);
      EXPECT_EQ(out.result.error->code, kDataLengthExceedsMaximum);
    }
  }
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  // The test sets no Accept-Encoding itself, so the value found here is the one added on the way
  // out.
  const auto accepts = requests.back().headers.find("Accept-Encoding");
  ASSERT_NE(accepts, requests.back().headers.end());
  EXPECT_EQ(accepts->second, kDecodedContentCodings);
}

// A server that never stops sending must not fill the disk (or the memory): past the request's
// bound the exchange ends with -1103 and nothing of it is kept.
TEST_F(CurlTransportTest, BodiesPastTheirBoundEndTheExchangeAndKeepNothing) {
  server.endless("/files/endless.bin", "application/octet-stream");
  // Announces 1 << 40 bytes, a tebibyte, against a bound of 1 << 20 in its case.
  server.endless("/files/announced.bin", "application/octet-stream", std::size_t{1} << 40);
  server.endless("/gw/oauthentry/endless", "application/json");
  // Served for two cases that mark the edge: 1000 bytes fail under a bound of 999 and pass under
  // one of 1000, so the bound itself is still allowed.
  server.replyRaw("/files/exact.bin", 200, "application/octet-stream", std::string(1000, 'e'));
  ASSERT_TRUE(createDirectories(AppPaths::caches()).ok());
  struct Case {
    const char* name;
    HttpTaskKind kind;
    std::string path;
    std::int64_t bound;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"endless download", HttpTaskKind::Download, "/files/endless.bin", 1 << 20, false},
      {"download announced too long", HttpTaskKind::Download, "/files/announced.bin", 1 << 20, false},
      {"endless reply", HttpTaskKind::Data, "/gw/oauthentry/endless", 100000, false},
      {"download one byte too long", HttpTaskKind::Download, "/files/exact.bin", 999, false},
      {"download as long as allowed", HttpTaskKind::Download, "/files/exact.bin", 1000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = FormRequestBuilder::requestWithMethod("GET", server.baseUrl() + c.path, {}).value();
    request.maximumBodySize = c.bound;
    const auto dest = AppPaths::caches() / "bounded.bin";
    Outcome out;
    run(c.kind, request, out, [&](const HttpResponse&) { return dest; });
    wait(out);
    EXPECT_EQ(out.calls, 1);
    if (c.fits) {
      ASSERT_FALSE(out.result.error) << *out.result.error;
      EXPECT_EQ(readFile(dest).valueOr("").size(), 1000u);
      // The cases share one destination, so a file kept here would make a later case's check for
      // an absent file fail.
      std::filesystem::remove(dest);
      continue;
    }
    ASSERT_TRUE(out.result.error);
    EXPECT_EQ(out.result.error->code, kDataLengthExceedsMaximum) << *out.result.error;
    EXPECT_NE(out.result.error->describe().find("more than " + std::to_string(c.bound) + " bytes"), std::string::npos)
        << *out.result.error;
    EXPECT_FALSE(out.result.location);
    EXPECT_FALSE(std::filesystem::exists(dest));
    // The destination alone would not show a partial file left behind in the temporary folder, so
    // that is checked as well.
    EXPECT_EQ(leftoverDownloads(), std::vector<std::string>{});
  }
}

TEST_F(CurlTransportTest, ADiskThatFillsDuringADownloadKeepsNoPartialFile) {
  server.replyRaw("/files/large.bin", 200, "application/octet-stream", std::string(4 << 20, 'f'));
  ASSERT_TRUE(createDirectories(AppPaths::caches()).ok());
  ASSERT_TRUE(createDirectories(AppPaths::tmp()).ok());
  const auto dest = AppPaths::caches() / "large.bin";
  Outcome out;
  {
    // The limit of 256 KiB is far below the 4 MiB served, so writing fails partway through. The
    // wait has to stay inside this block, because the limit is meant to hold for the whole
    // transfer and to be lifted before the checks.
    mztest::FileSizeLimit fullAt(256 * 1024);
    run(HttpTaskKind::Download, FormRequestBuilder::requestWithMethod("GET", server.baseUrl() + "/files/large.bin", {}).value(),
        out, [&](const HttpResponse&) { return dest; });
    wait(out);
  }
  ASSERT_TRUE(out.result.error);
  EXPECT_EQ(out.result.error->code, -3003) << *out.result.error;
  EXPECT_FALSE(out.result.location);
  EXPECT_FALSE(std::filesystem::exists(dest));
  EXPECT_EQ(leftoverDownloads(), std::vector<std::string>{});
}
