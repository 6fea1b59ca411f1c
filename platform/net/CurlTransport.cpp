#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/net/ContentDecoding.h"
#include "platform/net/HttpSession.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::int64_t kCannotFindHost = -1003;
constexpr std::int64_t kUnsupportedURL = -1002;
constexpr std::int64_t kTooManyRedirects = -1007;
constexpr std::int64_t kSecureConnectionFailed = -1200;
constexpr std::int64_t kServerCertificateUntrusted = -1202;
constexpr std::int64_t kFileDoesNotExist = -1100;
constexpr std::int64_t kCannotCreateFile = -3000;
constexpr std::int64_t kCannotWriteToFile = -3003;
// A transfer whose reply has begun must move at least this many bytes a second, measured over each
// time-out long stretch: a server dripping a byte a second never looks quiet, but is not served.
constexpr double kLowSpeedBytesPerSecond = 16;
// Data and upload tasks end at this many time-outs after they got their connection, however
// steadily bytes arrive. Downloads may be large and are held to the low-speed limit only.
constexpr int kDeadlineInTimeouts = 10;
constexpr int kMaximumRedirects = 10;
constexpr std::size_t kPooledHandles = 8;
constexpr std::size_t kSharedHeaderLists = 16;
// Delivered replies waiting to be freed while transfers run.
constexpr std::size_t kMaximumLitter = 64;

Error urlError(std::int64_t code, std::string message, const std::string& detail = {}) {
  Error e(Error::kURLDomain, code, std::move(message));
  if (!detail.empty()) e.addContext(redactSecrets(detail));
  return e;
}

Error errorForCurl(CURLcode code, const char* detail) {
  std::string d = detail && *detail ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return urlError(Error::kTimedOut, "The request timed out.", d);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return urlError(kCannotFindHost, "A server with the specified hostname could not be found.", d);
    case CURLE_COULDNT_CONNECT:
      return urlError(Error::kCannotConnect, "Could not connect to the server.", d);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return urlError(Error::kNetworkConnectionLost, "The network connection was lost.", d);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return urlError(kUnsupportedURL, "unsupported URL", d);
    case CURLE_URL_MALFORMAT:
      return urlError(-1000, "bad URL", d);
    case CURLE_TOO_MANY_REDIRECTS:
      return urlError(kTooManyRedirects, "too many HTTP redirects", d);
    case CURLE_PEER_FAILED_VERIFICATION:
      return urlError(kServerCertificateUntrusted, "The certificate for this server is invalid.", d);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return urlError(kSecureConnectionFailed, "An SSL error has occurred.", d);
    case CURLE_BAD_CONTENT_ENCODING:
      return urlError(Error::kCannotDecodeContent, "cannot decode raw data", d);
    default:
      return urlError(Error::kUnknown, "unknown error", d);
  }
}

// scheme://host:port, with the scheme's port when none is given; empty for what does not parse.
std::string originOf(const std::string& url) {
  auto parts = parseUrl(url);
  if (!parts) return {};
  std::string host = parts->host;
  for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const int port = parts->port != 0 ? parts->port : parts->scheme == "https" ? 443 : 80;
  return parts->scheme + "://" + host + ":" + std::to_string(port);
}

std::filesystem::path temporaryDownloadPath() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return AppPaths::tmp() / ("download-" + std::to_string(rng()) + ".part");
}

struct Transfer {
  std::shared_ptr<HttpTask> task;
  CURL* easy = nullptr;
  // Shared with every transfer that sends the same headers; lives as long as its last user.
  std::shared_ptr<curl_slist> headerList;
  // A plain GET or in-memory POST leaves nothing on its handle that the next one does not set
  // again, so its handle goes back to the pool.
  bool reusable = false;
  curl_mime* mime = nullptr;
  std::FILE* bodyFile = nullptr;
  std::FILE* downloadFile = nullptr;
  std::filesystem::path downloadPath;
  std::int64_t resumeOffset = 0;
  // The most bytes of body taken (a resumed download's earlier part counts).
  std::int64_t maximumBody = kDefaultMaximumReplySize;
  HttpResponse response;
  std::string replyBody;
  std::optional<Error> failure;  // set by a callback that stopped the transfer
  char errorBuffer[CURL_ERROR_SIZE] = {};
  SteadyClock::time_point lastActivity = SteadyClock::now();
  std::chrono::milliseconds timeout{30000};
  curl_off_t lastUp = -1, lastDown = -1;
  // scheme://host:port: requests to one origin take turns on its one connection.
  std::string origin;
  std::optional<SteadyClock::time_point> deadline;
  // The low-speed window, from the first byte of the reply's body on.
  bool bodyStarted = false;
  SteadyClock::time_point windowStart;
  curl_off_t windowStartBytes = 0;
  int redirects = 0;

  curl_off_t moved() const { return std::max<curl_off_t>(lastUp, 0) + std::max<curl_off_t>(lastDown, 0); }
  bool isRedirect() const {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status >= 300 && status < 400;
  }

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (bodyFile) std::fclose(bodyFile);
    if (downloadFile) std::fclose(downloadFile);
  }
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = SteadyClock::now();
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new status line (after a redirect or "100 Continue") starts a new set of headers.
    t->response.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    value.remove_prefix(std::min(value.size(), value.find_first_not_of(" \t")));
    t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

// Past this a reply's body is long, and beyond what it announced it grows into a block of
// `kOwnBlock`, which the allocator maps on its own (its mmap threshold is at most 32 MB), so its
// untouched end costs nothing and a free gives it back.
constexpr std::size_t kLongBody = std::size_t{1} << 20;
constexpr std::size_t kOwnBlock = std::size_t{32} << 20;

// A buffer of many megabytes in huge pages where the system gives them on request: filling it then
// takes a few dozen page faults rather than thousands, each dear on a virtual machine. Advice only:
// refused, the buffer is as it was.
void adviseHugePages(char* buffer, std::size_t size) {
  constexpr std::uintptr_t kHuge = 2 << 20;
  if (size < 2 * kHuge) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(buffer) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kHuge - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = SteadyClock::now();
  const size_t n = size * count;
  // A redirect's own body is nobody's reply.
  if (t->isRedirect()) return n;
  if (!t->bodyStarted) {
    t->bodyStarted = true;
    t->windowStart = t->lastActivity;
    t->windowStartBytes = t->moved();
    // A body announced longer than the bound is refused before any of it is kept.
    curl_off_t announced = -1;
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    const std::int64_t before = status == 206 ? t->resumeOffset : 0;
    if (announced > 0 && before + announced > t->maximumBody) {
      t->failure = bodyTooLargeError(t->maximumBody);
      return CURL_WRITEFUNC_ERROR;
    }
    // A long reply is kept in one piece from the start rather than copied as it grows (the
    // length announced is within the bound; a compressed reply is kept as it came, so its length is
    // the one announced).
    if (announced > 0 && t->task->kind() != HttpTaskKind::Download) {
      t->replyBody.reserve(static_cast<std::size_t>(announced));
      adviseHugePages(t->replyBody.data(), t->replyBody.capacity());
    }
  }
  if (t->task->kind() == HttpTaskKind::Download) {
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (t->resumeOffset > 0 && status == 200 && std::ftell(t->downloadFile) == t->resumeOffset) {
      // The server ignored the range and sends the whole file again.
      if (std::fseek(t->downloadFile, 0, SEEK_SET) != 0 || ::ftruncate(fileno(t->downloadFile), 0) != 0) {
        t->failure = urlError(kCannotWriteToFile, "cannot write the download", t->downloadPath.string());
        return CURL_WRITEFUNC_ERROR;
      }
      t->resumeOffset = 0;
    }
    const long held = std::ftell(t->downloadFile);
    if (held < 0 || held + static_cast<std::int64_t>(n) > t->maximumBody) {
      t->failure = bodyTooLargeError(t->maximumBody);
      return CURL_WRITEFUNC_ERROR;
    }
    if (std::fwrite(data, 1, n, t->downloadFile) != n) {
      t->failure = urlError(kCannotWriteToFile, "cannot write the download", t->downloadPath.string());
      return CURL_WRITEFUNC_ERROR;
    }
    return n;
  }
  if (static_cast<std::int64_t>(t->replyBody.size() + n) > t->maximumBody) {
    t->failure = bodyTooLargeError(t->maximumBody);
    return CURL_WRITEFUNC_ERROR;
  }
  if (const std::size_t needed = t->replyBody.size() + n; needed > t->replyBody.capacity() && needed >= kLongBody) {
    // A long body that outgrows what it announced (one sent in chunks announces nothing) gets a
    // block of its own at once: grown by doubling through the heap, it was copied at
    // every step, and the steps' blocks stayed resident, freed, beside the reply being read. Not
    // advised into huge pages: their untouched tail would be cleared too, and on this virtual
    // machine a huge page cleared fresh cost more than the small pages the reply fills.
    t->replyBody.reserve(std::max(kOwnBlock, 2 * needed));
  }
  t->replyBody.append(data, n);
  return n;
}

size_t onReadFile(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = SteadyClock::now();
  size_t n = std::fread(buffer, 1, size * count, t->bodyFile);
  if (n == 0 && std::ferror(t->bodyFile)) return CURL_READFUNC_ABORT;
  return n;
}

int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* t = static_cast<Transfer*>(user);
  if (dlNow != t->lastDown || ulNow != t->lastUp) {
    t->lastActivity = SteadyClock::now();
    t->lastDown = dlNow;
    t->lastUp = ulNow;
    if (ulTotal > 0) t->task->uploadProgress()->update(ulNow, ulTotal);
    if (dlTotal > 0 || dlNow > 0) {
      t->task->downloadProgress()->update(t->resumeOffset + dlNow, dlTotal > 0 ? t->resumeOffset + dlTotal : -1);
    }
  }
  return 0;
}

// libcurl's multi interface on one I/O thread. Requests to one host share one connection and are
// carried one after another.
class CurlTransport final : public HttpTransport {
 public:
  CurlTransport() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, HttpSession::kMaximumConnectionsPerHost);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { loop(); });
  }

  ~CurlTransport() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    thread_.join();
    litter_.clear();
    dropping_.clear();
    for (auto& [easy, transfer] : active_) {
      curl_multi_remove_handle(multi_, easy);
      transfer->task->abandon();
    }
    active_.clear();
    for (auto& [origin, queue] : waiting_) {
      for (auto& transfer : queue) transfer->task->abandon();
    }
    waiting_.clear();
    for (CURL* e : idle_) curl_easy_cleanup(e);
    curl_multi_cleanup(multi_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }

  void start(const std::shared_ptr<HttpTask>& task) override {
    {
      std::lock_guard lock(mutex_);
      commands_.push_back({task, Command::Start, false});
    }
    wake();
  }

  void cancel(const std::shared_ptr<HttpTask>& task, bool produceResumeData) override {
    {
      std::lock_guard lock(mutex_);
      commands_.push_back({task, Command::Cancel, produceResumeData});
    }
    wake();
  }

  // Freed at the I/O thread's next turn, where the tree was made; it is not woken for this.
  void releaseReply(nlohmann::json tree) override {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    litter_.push_back(std::move(tree));
    // A thread asleep with nothing in flight would hold the tree until the next request.
    if (sleeping_) wake();
  }

 private:
  struct Command {
    std::shared_ptr<HttpTask> task;
    enum Kind { Start, Cancel } kind;
    bool resumeData;
  };

  // An eventfd costs less to signal than curl's own wake-up socket, and a thread already due to
  // look at its commands is not signalled again.
  void wake() {
    if (wakePending_.exchange(true)) return;
    if (wakeFd_ < 0) {
      curl_multi_wakeup(multi_);
      return;
    }
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
  }

  void loop() {
    curl_waitfd wakeWait{wakeFd_, CURL_WAIT_POLLIN, 0};
    while (true) {
      if (wakeWait.revents) {
        std::uint64_t count = 0;
        (void)!::read(wakeFd_, &count, sizeof count);
        wakeWait.revents = 0;
      }
      // Cleared before the commands are taken: whatever is queued after this signals again.
      wakePending_.store(false);
      std::deque<Command> commands;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        commands.swap(commands_);
        for (auto& tree : litter_) dropping_.push_back(std::move(tree));
        litter_.clear();
      }
      for (auto& c : commands) {
        if (c.kind == Command::Start) {
          begin(c.task);
        } else {
          end(c.task, c.resumeData);
        }
      }
      // Held no longer than the transfers: see HttpTask::transportFinished.
      commands.clear();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
      }
      checkTimeouts();
      // Freed while nothing is in flight, so that no reply waits for it.
      if (active_.empty() || dropping_.size() >= kMaximumLitter) dropping_.clear();
      int wait = pollMilliseconds();
      // Nothing in flight and nothing to free: sleep until a command (or curl's own timer) comes,
      // rather than looking every 200 ms of an idle program.
      if (active_.empty() && wakeFd_ >= 0) {
        std::lock_guard lock(mutex_);
        sleeping_ = litter_.empty() && commands_.empty();
        if (sleeping_) wait = kIdleWaitMilliseconds;
      }
      curl_multi_poll(multi_, wakeFd_ >= 0 ? &wakeWait : nullptr, wakeFd_ >= 0 ? 1 : 0, wait, nullptr);
      if (wait == kIdleWaitMilliseconds) {
        std::lock_guard lock(mutex_);
        sleeping_ = false;
      }
    }
  }

  int pollMilliseconds() const {
    auto wait = std::chrono::milliseconds(200);
    auto now = SteadyClock::now();
    for (const auto& [easy, t] : active_) {
      auto due = t->lastActivity + t->timeout;
      if (t->deadline) due = std::min(due, *t->deadline);
      if (t->bodyStarted) due = std::min(due, t->windowStart + t->timeout);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
      wait = std::max(std::chrono::milliseconds(1), std::min(wait, left + std::chrono::milliseconds(1)));
    }
    return static_cast<int>(wait.count());
  }

  void checkTimeouts() {
    auto now = SteadyClock::now();
    std::vector<std::pair<CURL*, std::string>> expired;
    for (const auto& [easy, t] : active_) {
      if (now - t->lastActivity >= t->timeout) {
        expired.emplace_back(easy, "");
      } else if (t->deadline && now >= *t->deadline) {
        expired.emplace_back(easy, "no reply within " + std::to_string(kDeadlineInTimeouts) + " time-outs");
      } else if (t->bodyStarted && now - t->windowStart >= t->timeout) {
        const double seconds = std::chrono::duration<double>(now - t->windowStart).count();
        if (static_cast<double>(t->moved() - t->windowStartBytes) < kLowSpeedBytesPerSecond * seconds) {
          expired.emplace_back(easy, "the reply arrived more slowly than the low-speed limit");
        } else {
          t->windowStart = now;
          t->windowStartBytes = t->moved();
        }
      }
    }
    for (const auto& [easy, why] : expired) {
      auto t = take(easy);
      TransportResult result;
      result.error = urlError(Error::kTimedOut, "The request timed out.", why);
      complete(std::move(t), std::move(result));
    }
  }

  std::unique_ptr<Transfer> take(CURL* easy) {
    auto it = active_.find(easy);
    if (it == active_.end()) return nullptr;
    auto t = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    release(t->origin);
    return t;
  }

  // A pooled handle keeps the options every transfer shares; only what differs is set per transfer.
  CURL* acquireHandle(bool pooled) {
    if (pooled && !idle_.empty()) {
      CURL* e = idle_.back();
      idle_.pop_back();
      return e;
    }
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed by hand, within the request's origin only (followRedirect).
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    return e;
  }

  // Hands a finished transfer's handle back to the pool when nothing of its own is left on it.
  void releaseHandle(Transfer& t) {
    if (!t.easy || !t.reusable || t.redirects > 0 || idle_.size() >= kPooledHandles) return;
    // Nothing may point into the finished transfer while the handle waits.
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, nullptr);
    idle_.push_back(t.easy);
    t.easy = nullptr;
  }

  // Requests of one service send the same headers, so their curl list is made once and shared.
  std::shared_ptr<curl_slist> headerListFor(const HttpHeaders& headers) {
    headerKey_.clear();
    for (const auto& [name, value] : headers) {
      headerKey_.append(name).append(": ").append(value).push_back('\n');
    }
    if (auto it = headerLists_.find(headerKey_); it != headerLists_.end()) return it->second;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    list = curl_slist_append(list, "Expect:");
    std::shared_ptr<curl_slist> shared(list, curl_slist_free_all);
    // A few header sets are in use at a time; one per request (a token that changes) must not pile up.
    if (headerLists_.size() >= kSharedHeaderLists) headerLists_.clear();
    headerLists_.emplace(headerKey_, shared);
    return shared;
  }

  // Starts the transfer, or queues it behind the one its origin is busy with. Its clocks (quiet
  // time, deadline) start when it gets the connection, so a queued request is never timed out
  // unsent; the one ahead of it is bounded by the deadline and the low-speed limit.
  void admit(std::unique_ptr<Transfer> t) {
    auto& running = running_[t->origin];
    if (running >= HttpSession::kMaximumConnectionsPerHost) {
      waiting_[t->origin].push_back(std::move(t));
      return;
    }
    ++running;
    const auto now = SteadyClock::now();
    t->lastActivity = now;
    if (t->task->kind() != HttpTaskKind::Download) t->deadline = now + kDeadlineInTimeouts * t->timeout;
    CURL* key = t->easy;
    active_.emplace(key, std::move(t));
    curl_multi_add_handle(multi_, key);
  }

  void release(const std::string& origin) {
    auto running = running_.find(origin);
    if (running != running_.end() && --running->second <= 0) running_.erase(running);
    auto queue = waiting_.find(origin);
    if (queue == waiting_.end()) return;
    auto next = std::move(queue->second.front());
    queue->second.pop_front();
    if (queue->second.empty()) waiting_.erase(queue);
    admit(std::move(next));
  }

  // Follows a redirect within the request's own origin (same scheme, host and port): credentials
  // in the query or the re-sent body never go to another server, nor from https to plain http.
  // Answers false when the reply is to be delivered as it is.
  bool followRedirect(CURL* easy, Transfer& t) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (!location || !(status == 301 || status == 302 || status == 303 || status == 307 || status == 308)) return false;
    if (originOf(location) != t.origin || t.origin.empty()) {
      logWarning("not following a redirect to another server: " + redactedUrl(location));
      return false;
    }
    if (++t.redirects > kMaximumRedirects) {
      t.failure = urlError(kTooManyRedirects, "too many HTTP redirects");
      return false;
    }
    const std::string method = t.task->originalRequest().method;
    curl_multi_remove_handle(multi_, easy);
    curl_easy_setopt(easy, CURLOPT_URL, location);
    // As browsers do: 303 asks for a GET, and so do 301 and 302 after a POST.
    if (method != "HEAD" && (status == 303 || ((status == 301 || status == 302) && method == "POST"))) {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    t.replyBody.clear();
    t.response = HttpResponse{};
    t.bodyStarted = false;
    t.lastActivity = SteadyClock::now();
    curl_multi_add_handle(multi_, easy);
    return true;
  }

  void complete(std::unique_ptr<Transfer> t, TransportResult result) {
    if (t->downloadFile) {
      std::fclose(t->downloadFile);
      t->downloadFile = nullptr;
      if (!result.error)
        result.downloadedFile = t->downloadPath;
      else if (result.resumeData.empty()) {
        std::error_code ec;
        std::filesystem::remove(t->downloadPath, ec);
      }
    }
    const bool clean = !result.error;
    // The reply goes first; tidying the transfer overlaps with the main loop taking it.
    HttpTask::transportFinished(std::move(t->task), std::move(result));
    if (clean) releaseHandle(*t);
    t.reset();
  }

  void fail(const std::shared_ptr<HttpTask>& task, Error error) {
    TransportResult result;
    result.error = std::move(error);
    task->transportFinished(std::move(result));
  }

  void begin(const std::shared_ptr<HttpTask>& task) {
    if (task->state() == HttpTask::State::Canceling) {
      fail(task, urlError(Error::kCancelled, "cancelled"));
      return;
    }
    const HttpRequest& r = task->originalRequest();
    auto t = std::make_unique<Transfer>();
    t->task = task;
    t->timeout = r.timeout.count() > 0 ? r.timeout : std::chrono::milliseconds(30000);
    t->maximumBody = maximumBodySizeFor(r, task->kind());
    t->reusable = task->kind() != HttpTaskKind::Download && !r.multipart && !r.bodyFile &&
                  (r.method == "GET" || r.method == "POST");
    t->easy = acquireHandle(t->reusable);
    if (!t->easy) return fail(task, urlError(Error::kUnknown, "cannot create a transfer"));
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    t->headerList = headerListFor(r.headers);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList.get());
    // A reply kept in memory comes as it was sent and is decoded whole once it is in (`finish`):
    // curl's inflate, its checksum and its copies in pieces cost several times libdeflate's one
    // pass. A download is decoded by curl on its way to the file.
    const bool decodedWhole = task->kind() != HttpTaskKind::Download;
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, decodedWhole ? kDecodedContentCodings : "");
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, decodedWhole ? 0L : 1L);

    if (r.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.multipart) {
      t->mime = curl_mime_init(e);
      for (const auto& part : r.multipart->parts()) {
        curl_mimepart* p = curl_mime_addpart(t->mime);
        curl_mime_name(p, part.name.c_str());
        curl_mime_data(p, part.data->data(), part.data->size());
        if (part.fileName) curl_mime_filename(p, part.fileName->c_str());
        if (!part.mimeType.empty()) curl_mime_type(p, part.mimeType.c_str());
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    } else if (r.bodyFile) {
      t->bodyFile = std::fopen(r.bodyFile->c_str(), "rb");
      std::error_code ec;
      auto size = std::filesystem::file_size(*r.bodyFile, ec);
      if (!t->bodyFile || ec) {
        return fail(task, urlError(kFileDoesNotExist, "The file does not exist.", r.bodyFile->string()));
      }
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_READFUNCTION, onReadFile);
      curl_easy_setopt(e, CURLOPT_READDATA, t.get());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    } else {
      // The task, and so its request, outlives the transfer.
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
    if (r.method != "GET" && r.method != "HEAD" && r.method != "POST") {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }

    if (task->kind() == HttpTaskKind::Download) {
      (void)createDirectories(AppPaths::tmp());
      if (auto resume = task->resumeFrom()) {
        t->downloadPath = resume->first;
        t->downloadFile = std::fopen(t->downloadPath.c_str(), "r+b");
        if (t->downloadFile && std::fseek(t->downloadFile, resume->second, SEEK_SET) == 0 &&
            ::ftruncate(fileno(t->downloadFile), resume->second) == 0) {
          t->resumeOffset = resume->second;
          curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resume->second));
        }
      } else {
        t->downloadPath = temporaryDownloadPath();
        // The user's alone, as every file of the program.
        const int fd = ::open(t->downloadPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        t->downloadFile = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (fd >= 0 && !t->downloadFile) ::close(fd);
      }
      if (!t->downloadFile) {
        return fail(task, urlError(kCannotCreateFile, "cannot create the download file", t->downloadPath.string()));
      }
    }

    t->origin = originOf(r.url);
    admit(std::move(t));
  }

  void end(const std::shared_ptr<HttpTask>& task, bool produceResumeData) {
    for (auto queue = waiting_.begin(); queue != waiting_.end(); ++queue) {
      auto& transfers = queue->second;
      auto it = std::find_if(transfers.begin(), transfers.end(), [&](const auto& t) { return t->task == task; });
      if (it == transfers.end()) continue;
      auto taken = std::move(*it);
      transfers.erase(it);
      if (transfers.empty()) waiting_.erase(queue);
      TransportResult result;
      result.error = urlError(Error::kCancelled, "cancelled");
      complete(std::move(taken), std::move(result));
      return;
    }
    for (auto& [easy, t] : active_) {
      if (t->task != task) continue;
      auto taken = take(easy);
      TransportResult result;
      result.error = urlError(Error::kCancelled, "cancelled");
      if (produceResumeData && taken->downloadFile) {
        std::fflush(taken->downloadFile);
        const auto& r = task->originalRequest();
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : r.headers) headers.push_back({name, value});
        result.resumeData = nlohmann::json{{"url", r.url},
                                           {"method", r.method},
                                           {"headers", headers},
                                           {"body", r.body},
                                           {"timeoutMs", r.timeout.count()},
                                           {"maximumBodySize", r.maximumBodySize},
                                           {"partialFile", taken->downloadPath.string()},
                                           {"received", static_cast<std::int64_t>(std::ftell(taken->downloadFile))}}
                                .dump();
      }
      complete(std::move(taken), std::move(result));
      return;
    }
    // Not started yet or already finished: a start still queued meets the Canceling state.
  }

  void finish(CURL* easy, CURLcode code) {
    if (auto it = active_.find(easy); it != active_.end() && code == CURLE_OK && !it->second->failure &&
                                      followRedirect(easy, *it->second)) {
      return;
    }
    auto t = take(easy);
    if (!t) return;
    TransportResult result;
    if (t->failure) {
      result.error = *t->failure;
    } else if (code != CURLE_OK) {
      result.error = errorForCurl(code, t->errorBuffer);
    } else {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      char* url = nullptr;
      curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
      t->response.statusCode = static_cast<int>(status);
      t->response.url = url ? url : "";
      if (!t->downloadFile) {
        auto body = decodeContent(t->response.header("Content-Encoding"), std::move(t->replyBody), t->maximumBody);
        if (body) {
          result.body = std::move(*body);
        } else {
          result.error = std::move(body).error();
        }
      }
      result.response = std::move(t->response);
      if (t->downloadFile && std::fflush(t->downloadFile) != 0) {
        result.error = urlError(kCannotWriteToFile, "cannot write the download", t->downloadPath.string());
      }
    }
    complete(std::move(t), std::move(result));
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Command> commands_;
  std::vector<nlohmann::json> litter_;
  std::vector<nlohmann::json> dropping_;  // the I/O thread's own
  bool stopping_ = false;
  // The I/O thread waits with nothing in flight (under `mutex_`): a reply's tree wakes it.
  bool sleeping_ = false;
  static constexpr int kIdleWaitMilliseconds = 60'000;
  int wakeFd_ = -1;
  std::atomic<bool> wakePending_{false};
  std::map<CURL*, std::unique_ptr<Transfer>> active_;
  std::map<std::string, int> running_;
  std::map<std::string, std::deque<std::unique_ptr<Transfer>>> waiting_;
  std::vector<CURL*> idle_;
  std::map<std::string, std::shared_ptr<curl_slist>, std::less<>> headerLists_;
  std::string headerKey_;
};

}  // namespace

std::shared_ptr<HttpTransport> makeCurlTransport() { return std::make_shared<CurlTransport>(); }

}  // namespace platform
