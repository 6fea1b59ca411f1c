/*
 * Stands in for the network in tests: it records each request and answers it from the first stub
 * that fits, or hands it to a real transport when its URL has a pass-through prefix. start()
 * chooses the stub; answer() then finishes the task at once, or the task waits in a held list
 * until the test releases it or it is cancelled. One mutex guards the lists and is let go before a
 * task is finished, so what the finish sets off can start further requests. ScriptedHttp puts the
 * transport into the shared session for its own lifetime and checks the stubs at the end.
 */
#include "tests/support/http/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/net/HttpTask.h"

namespace mztest {
namespace {

// Takes a full copy when the request starts, body file contents included, so a test can look at it
// after the task and its file are gone.
RecordedRequest record(const platform::HttpTask& task) {
  const platform::HttpRequest& r = task.originalRequest();
  RecordedRequest out;
  out.method = r.method;
  out.url = r.url;
  out.headers = r.headers;
  out.timeout = r.timeout;
  out.maximumBodySize = r.maximumBodySize;
  out.kind = task.kind();
  // A URL that does not parse leaves path and query empty.
  if (auto parts = platform::parseUrl(r.url)) {
    out.path = parts->path;
    out.query = platform::parseFormText(parts->query);
  }
  if (r.multipart) {
    for (const auto& p : r.multipart->parts()) out.parts.push_back({p.name, p.fileName, p.mimeType, *p.data});
  } else if (r.bodyFile) {
    out.bodyFile = r.bodyFile;
    // A file that cannot be read leaves the body empty, with bodyFile still set.
    if (auto bytes = platform::readFile(*r.bodyFile)) out.body = *bytes;
  } else {
    out.body = r.body;
    // The content type must match exactly: with a charset added to it, the body is kept but not
    // split into form fields.
    if (r.header("Content-Type") == "application/x-www-form-urlencoded") out.form = platform::parseFormText(r.body);
  }
  return out;
}

}  // namespace

// On a name given twice the form wins over the query, and a multipart field over both: method=a in
// the query and method=b in the form give b. File parts are left out.
std::map<std::string, std::string> RecordedRequest::parameters() const {
  auto all = query;
  for (const auto& [k, v] : form) all[k] = v;
  for (const auto& p : parts) {
    if (!p.fileName) all[p.name] = p.data;
  }
  return all;
}

std::string RecordedRequest::describe() const {
  std::ostringstream out;
  out << method << " " << url;
  for (const auto& [k, v] : form) out << "\n  form " << k << "=" << v;
  for (const auto& p : parts) {
    out << "\n  part " << p.name;
    if (p.fileName)
      out << " file=" << *p.fileName << " type=" << p.mimeType << " (" << p.data.size() << " bytes)";
    else
      out << "=" << p.data;
  }
  // A body already listed as form fields is not mentioned again.
  if (!body.empty() && form.empty()) out << "\n  body (" << body.size() << " bytes)";
  return out.str();
}

// Narrows the stub to requests whose "method" parameter, from query, form or parts, has this
// value.
ScriptedTransport::Stub& ScriptedTransport::Stub::withApiMethod(std::string name) {
  apiMethod_ = std::move(name);
  return *this;
}

ScriptedTransport::Stub& ScriptedTransport::Stub::json(nlohmann::json body, int status) {
  return reply(status, "application/json", body.dump());
}

ScriptedTransport::Stub& ScriptedTransport::Stub::reply(int status, std::string contentType, std::string body) {
  status_ = status;
  contentType_ = std::move(contentType);
  body_ = std::move(body);
  // Clears an earlier fail(), since answer() looks at the error first: of reply() and fail(), the
  // last call decides.
  error_.reset();
  return *this;
}

ScriptedTransport::Stub& ScriptedTransport::Stub::fail(std::int64_t code, std::string message) {
  error_ = platform::Error(platform::Error::kURLDomain, code, std::move(message));
  return *this;
}

ScriptedTransport::Stub& ScriptedTransport::Stub::fail(platform::Error error) {
  error_ = std::move(error);
  return *this;
}

ScriptedTransport::Stub& ScriptedTransport::Stub::hold() {
  // Requests that match wait until releaseHeld() or releaseHeldAt().
  hold_ = true;
  return *this;
}

ScriptedTransport::Stub& ScriptedTransport::Stub::once() {
  once_ = true;
  return *this;
}

ScriptedTransport::Stub& ScriptedTransport::on(std::string method, std::string path) {
  std::lock_guard lock(mutex_);
  // Each stub has an allocation of its own, so the reference returned here and the pointers in the
  // held list stay valid as the vector grows. The calls chained onto it run without the lock, so
  // finish a stub before requests can reach it.
  auto stub = std::make_unique<Stub>();
  stub->method_ = std::move(method);
  stub->path_ = std::move(path);
  stubs_.push_back(std::move(stub));
  return *stubs_.back();
}

void ScriptedTransport::passThrough(std::string prefix) {
  std::lock_guard lock(mutex_);
  // The real transport is made with the first prefix, so a fully scripted test never creates one.
  if (!real_) real_ = platform::makeCurlTransport();
  passThrough_.push_back(std::move(prefix));
}

void ScriptedTransport::start(const std::shared_ptr<platform::HttpTask>& task) {
  std::shared_ptr<platform::HttpTransport> real;
  {
    std::lock_guard lock(mutex_);
    const auto& url = task->originalRequest().url;
    for (const auto& prefix : passThrough_) {
      // True only when the URL begins with the prefix.
      if (url.rfind(prefix, 0) == 0) real = real_;
    }
    // Remembered so that cancel() goes to the transport that runs the task. These requests are not
    // in requests().
    if (real) passed_.push_back(task);
  }
  if (real) return real->start(task);
  // Done before taking the lock, as it may read a file.
  RecordedRequest seen = record(*task);
  const Stub* match = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Recorded even if no stub turns out to fit.
    requests_.push_back(seen);
    auto params = seen.parameters();
    // Stubs are tried in the order they were scripted. A once() stub followed by a lasting one for
    // the same path answers the first request and leaves the rest to the other; the other way
    // round, the lasting one takes them all and verify() reports the second as unused.
    for (auto& stub : stubs_) {
      if (stub->method_ != seen.method || stub->path_ != seen.path) continue;
      if (stub->apiMethod_ && (!params.count("method") || params["method"] != *stub->apiMethod_)) continue;
      if (stub->once_ && stub->uses_ > 0) continue;
      // Counted when matched, so a request still held satisfies verify() too.
      ++stub->uses_;
      match = stub.get();
      break;
    }
    if (match && match->hold_) {
      held_.emplace_back(task, match);
      return;
    }
  }
  if (!match) {
    // Besides failing the test, the task is finished with an error, so code waiting for its answer
    // goes on instead of hanging.
    ADD_FAILURE() << "unscripted request:\n" << seen.describe();
    platform::TransportResult result;
    result.error = platform::Error(platform::Error::kURLDomain, platform::Error::kCannotConnect, "unscripted request");
    task->transportFinished(std::move(result));
    return;
  }
  answer(task, *match);
}

// Called without the lock, from start() or from a release. Error, oversized body and normal
// response exclude one another, and each ends in transportFinished().
void ScriptedTransport::answer(const std::shared_ptr<platform::HttpTask>& task, const Stub& stub) {
  platform::TransportResult result;
  const auto bound = platform::maximumBodySizeFor(task->originalRequest(), task->kind());
  if (stub.error_) {
    result.error = stub.error_;
  } else if (static_cast<std::int64_t>(stub.body_.size()) > bound) {
    // As the real transport: the body past its bound ends the exchange and nothing is kept.
    result.error = platform::bodyTooLargeError(bound);
  } else {
    platform::HttpResponse response;
    response.statusCode = stub.status_;
    response.url = task->originalRequest().url;
    if (!stub.contentType_.empty()) response.headers.emplace_back("Content-Type", stub.contentType_);
    result.response = response;
    if (task->kind() == platform::HttpTaskKind::Download) {
      // One generator per thread needs no lock, and its random seed keeps file names apart between
      // threads and processes.
      static thread_local std::mt19937_64 rng{std::random_device{}()};
      auto file = platform::AppPaths::tmp() / ("scripted-" + std::to_string(rng()) + ".part");
      if (auto written = platform::writeFileAtomically(file, stub.body_); !written) {
        ADD_FAILURE() << "cannot write scripted download: " << written.error();
      }
      result.downloadedFile = file;
    } else {
      result.body = stub.body_;
    }
    const auto& r = task->originalRequest();
    std::int64_t sent = static_cast<std::int64_t>(r.multipart ? r.multipart->contentLength() : r.body.size());
    // Progress jumps to complete in one step, before the task finishes; with nothing to send,
    // upload progress is left alone.
    if (sent > 0) task->uploadProgress()->update(sent, sent);
    auto received = static_cast<std::int64_t>(stub.body_.size());
    task->downloadProgress()->update(received, received);
  }
  task->transportFinished(std::move(result));
}

void ScriptedTransport::cancel(const std::shared_ptr<platform::HttpTask>& task, bool produceResumeData) {
  std::shared_ptr<platform::HttpTransport> real;
  {
    std::lock_guard lock(mutex_);
    // Taken off the held list first, so a later release cannot finish the task a second time.
    std::erase_if(held_, [&](const auto& h) { return h.first == task; });
    // The list does not keep tasks alive; entries whose task is gone are cleared out here.
    std::erase_if(passed_, [](const auto& p) { return p.expired(); });
    for (const auto& p : passed_) {
      if (p.lock() == task) real = real_;
    }
  }
  if (real) return real->cancel(task, produceResumeData);
  platform::TransportResult result;
  result.error = platform::Error(platform::Error::kURLDomain, platform::Error::kCancelled, "cancelled");
  task->transportFinished(std::move(result));
}

std::vector<RecordedRequest> ScriptedTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedTransport::forgetRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

std::size_t ScriptedTransport::heldCount() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

void ScriptedTransport::releaseHeld() {
  std::vector<std::pair<std::shared_ptr<platform::HttpTask>, const Stub*>> held;
  {
    std::lock_guard lock(mutex_);
    // Empties the list under the lock and answers outside it. A request held while these are being
    // answered lands in the new list and waits for the next release.
    held.swap(held_);
  }
  for (auto& [task, stub] : held) answer(task, *stub);
}

// Index 0 is the request held longest. Those behind it move up: after releasing 0 of three, the
// former 1 is the new 0.
void ScriptedTransport::releaseHeldAt(std::size_t index) {
  std::pair<std::shared_ptr<platform::HttpTask>, const Stub*> one;
  {
    std::lock_guard lock(mutex_);
    if (index >= held_.size()) {
      ADD_FAILURE() << "no held request at " << index;
      return;
    }
    one = held_[index];
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  answer(one.first, *one.second);
}

// Copies the tasks so the caller can act on them without the lock; the held list keeps its
// entries.
std::vector<std::shared_ptr<platform::HttpTask>> ScriptedTransport::takeHeld() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<platform::HttpTask>> out;
  for (auto& [task, stub] : held_) out.push_back(task);
  return out;
}

// Fails the test for each stub that no request matched, which catches a call the code under test
// was expected to make and did not.
void ScriptedTransport::verify() const {
  std::lock_guard lock(mutex_);
  for (const auto& stub : stubs_) {
    if (stub->uses_ == 0) {
      ADD_FAILURE() << "stub never used: " << stub->method_ << " " << stub->path_
                    << (stub->apiMethod_ ? " method=" + *stub->apiMethod_ : std::string());
    }
  }
}

ScriptedHttp::ScriptedHttp() : transport_(std::make_shared<ScriptedTransport>()) {
  platform::HttpSession::shared().setTransport(transport_);
}

ScriptedHttp::~ScriptedHttp() {
  // Runs first, while the test is still current, so its failures count against that test.
  transport_->verify();
  // Requests still held belong to the finished test; they end silently.
  for (const auto& task : transport_->takeHeld()) task->abandon();
  platform::HttpSession::shared().setTransport(nullptr);
}

}  // namespace mztest
