// The request road over loopback against its references, measured in the same iteration: libcurl
// alone on one reused handle, the JSON parse of the same reply, and one reply through the plain,
// the signed and the storing road, all against a lean keep-alive server on a thread of its own.
#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/PLAccountEntryService.h"
#include "bench/support/RequestBench.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/RunLoop.h"
#include "service/MZAPIEntryService.h"
#include "service/MZOauthEntryService.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string sampleReply() { return sampleListReply().dump(); }

// One thread, poll over every connection, one canned reply per request, connections kept open and
// TCP_NODELAY set: about as little as a server can do, so what is measured is the client.
class LeanServer {
 public:
  explicit LeanServer(const std::string& body) {
    reply_ = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\n" + body;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::pipe2(stopPipe_, O_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
  }
  ~LeanServer() {
    (void)!::write(stopPipe_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  struct Connection {
    std::string in;
  };

  void serve() {
    std::map<int, Connection> connections;
    std::vector<pollfd> fds;
    char buffer[16384];
    for (;;) {
      fds.clear();
      fds.push_back({stopPipe_[0], POLLIN, 0});
      fds.push_back({listener_, POLLIN, 0});
      for (const auto& [fd, c] : connections) fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          int one = 1;
          ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          connections[fd];
        }
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        const int fd = fds[i].fd;
        auto& c = connections[fd];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
          ::close(fd);
          connections.erase(fd);
          continue;
        }
        c.in.append(buffer, static_cast<std::size_t>(n));
        answerWhole(fd, c);
      }
    }
    for (const auto& [fd, c] : connections) ::close(fd);
  }

  // Answers every complete request (head and Content-Length body) the connection holds.
  void answerWhole(int fd, Connection& c) {
    for (;;) {
      auto headEnd = c.in.find("\r\n\r\n");
      if (headEnd == std::string::npos) return;
      std::size_t bodyLength = 0;
      std::string head = c.in.substr(0, headEnd);
      for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (auto at = head.find("content-length:"); at != std::string::npos) {
        bodyLength = std::strtoul(head.c_str() + at + 15, nullptr, 10);
      }
      const std::size_t whole = headEnd + 4 + bodyLength;
      if (c.in.size() < whole) return;
      c.in.erase(0, whole);
      std::size_t sent = 0;
      while (sent < reply_.size()) {
        ssize_t n = ::write(fd, reply_.data() + sent, reply_.size() - sent);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
      }
    }
  }

  std::string reply_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

const nlohmann::json kParameters = {{"page_no", 1},       {"page_size", 20},     {"order_by", "created_time"},
                                    {"show_sold_out", 0}, {"keyword", "连衣裙"}, {"tag_id", 1024}};
constexpr const char* kPath = "mzv.items.onsale/1.0.0/get";

// libcurl by itself: one easy handle, kept with its connection, posting a body of the road's size.
class BareCurl {
 public:
  BareCurl(const std::string& url, std::string body) : body_(std::move(body)) {
    easy_ = curl_easy_init();
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &BareCurl::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &reply_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  }
  ~BareCurl() { curl_easy_cleanup(easy_); }
  const std::string& fetch() {
    reply_.clear();
    curl_easy_perform(easy_);
    return reply_;
  }

 private:
  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
  }
  CURL* easy_ = nullptr;
  std::string body_;
  std::string reply_;
};

struct World {
  World() : server(sampleReply()) {
    home = std::filesystem::temp_directory_path() / ("mz-road-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(home);
    platform::AppPaths::setHome(home);
    platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
    MZServiceEnvironment::setSession(std::make_shared<BenchSession>());
    MZServiceEnvironment::setSignedEntryBuilder(
        [](const nlohmann::json& parameters) { return PLAccountEntryService::buildParam(parameters); });
    MZServerConfig config;
    config.gatewayBase = server.baseUrl();
    config.openApiBase = server.baseUrl();
    MZServerConfig::set(config);
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  LeanServer server;
  std::filesystem::path home;
};

World& world() {
  static World w;
  return w;
}

// The floor the road's two thread hand-offs set on this machine: one round trip to a sleeping
// thread and back through a condition variable, as the request reaches the transport's thread and
// its reply the main loop.
class HandOff {
 public:
  HandOff() : thread_([this] { serve(); }) {}
  ~HandOff() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void roundTrip() {
    std::unique_lock lock(mutex_);
    away_ = true;
    wake_.notify_all();
    wake_.wait(lock, [&] { return !away_; });
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return away_ || stop_; });
      if (stop_) return;
      away_ = false;
      wake_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  bool away_ = false, stop_ = false;
  std::thread thread_;
};

// One reply through a service's road, from the call to its completion on the main loop.
template <class Service>
bool roadReply(const Service& service, const nlohmann::json& parameters, PLTorvaneCachePolicy policy) {
  bool done = false, good = false;
  service.startDataTaskWithParameters(parameters, kPath, policy,
                                      [&](const auto&, const PLServiceResponse& response, const auto& error) {
                                        done = true;
                                        good = !error && response.object();
                                      });
  platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(10));
  return good;
}

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// CPU time of the calling (main) thread, in microseconds.
double threadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Each iteration measures the five in turn, so all see the same machine; counters are means per
// reply in microseconds, and each ratio is the road's overhead over libcurl alone divided by the
// parse. `store_ratio` is what storing adds to the plain road, divided by the parse. The roads take
// turns at going first: the first after the references finds the transport's thread asleep and
// pays its wake-up, which a fixed order would charge to one road alone.
void RoadAgainstLibcurl(benchmark::State& state) {
  auto& w = world();
  const auto& plain = MZOauthEntryService::klass();
  const auto& signedEntry = MZAPIEntryService::klass();
  auto request = plain.requestWithParameters(kParameters, kPath, "POST").value();
  BareCurl curl(request.url, request.body);
  (void)w;
  const auto signedParameters = MZAPIEntryService::buildParam(kParameters);
  struct Road {
    std::function<bool()> reply;
    double us = 0, cpu = 0;
  };
  std::array<Road, 3> roads{
      Road{[&] { return roadReply(plain, kParameters, PLCachePolicy::kNetworkOnly); }},
      Road{[&] { return roadReply(signedEntry, signedParameters, PLCachePolicy::kNetworkOnly); }},
      Road{[&] { return roadReply(plain, kParameters, PLCachePolicy::kStoreReply); }},
  };
  HandOff handOff;
  double curlUs = 0, parseUs = 0, handOffUs = 0, curlCpu = 0;
  bool good = true;
  std::size_t turn = 0;
  for (auto _ : state) {
    const double c0 = threadCpuMicroseconds();
    auto t0 = Clock::now();
    const std::string& body = curl.fetch();
    auto t1 = Clock::now();
    const double c1 = threadCpuMicroseconds();
    // The parse as the road does it: the tree is made and, once read, freed.
    benchmark::DoNotOptimize(nlohmann::json::parse(body).size());
    auto t2 = Clock::now();
    handOff.roundTrip();
    handOffUs += microseconds(Clock::now() - t2);
    curlUs += microseconds(t1 - t0);
    parseUs += microseconds(t2 - t1);
    curlCpu += c1 - c0;
    for (std::size_t i = 0; i < roads.size(); ++i) {
      auto& road = roads[(turn + i) % roads.size()];
      const double c = threadCpuMicroseconds();
      auto t = Clock::now();
      good &= road.reply();
      road.us += microseconds(Clock::now() - t);
      road.cpu += threadCpuMicroseconds() - c;
    }
    turn = (turn + 1) % roads.size();
    // Untimed: the stored reply is read back, which waits for its write, so the write does not
    // run beside the next iteration's references.
    good &= plain.cachedDataForRequest(request).has_value();
  }
  const double plainUs = roads[0].us, signedUs = roads[1].us, cachedUs = roads[2].us;
  const double plainCpu = roads[0].cpu, signedCpu = roads[1].cpu, cachedCpu = roads[2].cpu;
  if (!good) state.SkipWithError("a reply failed");
  const double n = static_cast<double>(state.iterations());
  curlUs /= n, parseUs /= n;
  state.counters["curl_us"] = curlUs;
  state.counters["parse_us"] = parseUs;
  state.counters["handoff_us"] = handOffUs / n;
  state.counters["plain_us"] = plainUs / n;
  state.counters["signed_us"] = signedUs / n;
  state.counters["cached_us"] = cachedUs / n;
  state.counters["plain_ratio"] = (plainUs / n - curlUs) / parseUs;
  state.counters["signed_ratio"] = (signedUs / n - curlUs) / parseUs;
  state.counters["cached_ratio"] = (cachedUs / n - curlUs) / parseUs;
  state.counters["store_ratio"] = (cachedUs - plainUs) / n / parseUs;
  // The main thread's own CPU time per reply: what the road costs the main loop.
  state.counters["curl_cpu_us"] = curlCpu / n;
  state.counters["plain_cpu_us"] = plainCpu / n;
  state.counters["signed_cpu_us"] = signedCpu / n;
  state.counters["cached_cpu_us"] = cachedCpu / n;
}
BENCHMARK(RoadAgainstLibcurl)->UseRealTime()->MinTime(2);

double processCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// libcurl alone against the tests' loopback server (0) and the lean one (1): wall time per reply,
// and the whole process's CPU time per reply (`cpu_us`, client and server together).
void ServerAgainstLean(benchmark::State& state) {
  auto& w = world();
  mztest::TestPlatformServer testServer;
  const std::string path = "/gw/oauthentry/" + std::string(kPath);
  testServer.replyRaw(path, 200, "application/json", sampleReply());
  const std::string base = state.range(0) == 0 ? testServer.baseUrl() : w.server.baseUrl();
  auto request = MZOauthEntryService::klass().requestWithParameters(kParameters, kPath, "POST").value();
  BareCurl curl(base + path, request.body);
  std::size_t bytes = 0;
  const double cpu0 = processCpuMicroseconds();
  for (auto _ : state) bytes += curl.fetch().size();
  const double cpu = processCpuMicroseconds() - cpu0;
  if (bytes != state.iterations() * sampleReply().size()) state.SkipWithError("a reply went missing");
  state.counters["cpu_us"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(ServerAgainstLean)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
