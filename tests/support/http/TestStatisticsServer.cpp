#include "tests/support/http/TestStatisticsServer.h"

#include <httplib.h>

#include <cctype>
#include <stdexcept>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlEncoding.h"

namespace mztest {

namespace {

std::string upperMd5(const std::string& text) {
  std::string hex = platform::md5Hex(text);
  for (auto& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

std::string textOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

std::vector<std::string> StatisticsRequest::eventNames() const {
  std::vector<std::string> names;
  if (!data.is_object() || !data.contains("events")) return names;
  for (const auto& e : data["events"]) names.push_back(e.value("event", ""));
  return names;
}

StatisticsRequest decodeStatisticsBody(const std::string& body) {
  StatisticsRequest r;
  std::string text = body;
  if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1f && static_cast<unsigned char>(body[1]) == 0x8b) {
    auto inflated = platform::gzipDecompress(body);
    if (!inflated) {
      r.problem = "damaged gzip: " + inflated.error().message;
      return r;
    }
    r.gzipped = true;
    text = *inflated;
  }
  std::size_t at = 0;
  while (at <= text.size()) {
    const auto amp = text.find('&', at);
    const std::string pair = text.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    const auto eq = pair.find('=');
    if (eq == std::string::npos) {
      r.problem = "not a form pair: " + pair;
      return r;
    }
    auto value = platform::percentDecode(pair.substr(eq + 1));
    if (!value) {
      r.problem = "bad escape in " + pair;
      return r;
    }
    r.fields[pair.substr(0, eq)] = *value;
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  if (r.isVerification()) {
    const auto& f = r.fields;
    for (const char* key : {"start_time", "sum", "end_time", "device_id", "client_id", "verify_code"}) {
      if (!f.count(key)) {
        r.problem = std::string("verification without ") + key;
        return r;
      }
    }
    r.verified = f.at("verify_code") == upperMd5(f.at("device_id") + "$$" + f.at("end_time") + "$$" + f.at("client_id"));
  } else {
    if (!r.fields.count("data") || r.fields["param_method"] != "add") {
      r.problem = "an event batch needs data and param_method=add";
      return r;
    }
    r.data = nlohmann::json::parse(r.fields["data"], nullptr, false);
    if (!r.data.is_object()) {
      r.problem = "data is not a JSON object";
      return r;
    }
    const auto& d = r.data;
    if (!d.contains("device_id") || !d.contains("request_time") || !d.contains("client_id") || !d.contains("verify_code")) {
      r.problem = "data without its verify fields";
      return r;
    }
    r.verified = textOf(d["verify_code"]) ==
                 upperMd5(textOf(d["device_id"]) + "$$" + textOf(d["request_time"]) + "$$" + textOf(d["client_id"]));
  }
  if (!r.verified) r.problem = "verify code does not match";
  return r;
}

TestStatisticsServer::TestStatisticsServer() : server_(std::make_unique<httplib::Server>()) {
  server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
    auto seen = decodeStatisticsBody(req.body);
    seen.path = req.path;
    int status = seen.verified ? 200 : 400;
    {
      std::unique_lock lock(mutex_);
      ++open_;
      mostAtOnce_ = std::max(mostAtOnce_, open_);
      requests_.push_back(seen);
      if (seen.verified && !statuses_.empty()) {
        status = statuses_.front();
        statuses_.pop_front();
      }
      changed_.wait(lock, [this] { return !holding_ || stopped_; });
      --open_;
    }
    res.status = status;
    res.set_content(seen.problem, "text/plain");
  });
  // As the platform server: one request per connection, and time for a slow client's first one.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(5);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the statistics server cannot bind a port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is lost on a server whose accept loop has not begun, and the thread would never end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

TestStatisticsServer::~TestStatisticsServer() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  server_->stop();
  thread_.join();
}

std::string TestStatisticsServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/app/active"; }

void TestStatisticsServer::answerNext(std::vector<int> statuses) {
  std::lock_guard lock(mutex_);
  statuses_.assign(statuses.begin(), statuses.end());
}

void TestStatisticsServer::hold() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void TestStatisticsServer::release() {
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
  }
  changed_.notify_all();
}

std::vector<StatisticsRequest> TestStatisticsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int TestStatisticsServer::mostAtOnce() const {
  std::lock_guard lock(mutex_);
  return mostAtOnce_;
}

bool TestStatisticsServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto enough = [&] { return requests().size() >= count; };
  while (!enough()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::RunLoop::main().runUntil(enough, std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace mztest
