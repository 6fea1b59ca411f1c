// The request road without the network: the cache path of a request, a stored-reply lookup, and
// one reply through the whole pipeline on the scripted transport.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "bench/support/RequestBench.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/RunLoop.h"
#include "service/MZOauthEntryService.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"

namespace {

// A fresh home and a manual clock for the whole program, removed at exit.
struct World {
  World() {
    // The random suffix gives separate runs separate folders, so one run's removal at exit does
    // not take another's files.
    home = std::filesystem::temp_directory_path() / ("mz-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(home);
    platform::AppPaths::setHome(home);
    platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
    MZServiceEnvironment::setSession(std::make_shared<BenchSession>());
  }
  ~World() {
    // The `error_code` overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  std::filesystem::path home;
};

// Built on the first call and shared by the benchmarks after it. Each one calls this before it
// touches the service, so the home, clock and session are in place by then.
World& world() {
  static World w;
  return w;
}

// nlohmann reads a list of pairs that each start with a string as one object, here with six keys;
// a single entry of another shape would turn the whole into an array.
const nlohmann::json kParameters = {{"page_no", 1},       {"page_size", 20},     {"order_by", "created_time"},
                                    {"show_sold_out", 0}, {"keyword", "连衣裙"}, {"tag_id", 1024}};

nlohmann::json sampleReply() { return sampleListReply(); }

void CachePathOfARequest(benchmark::State& state) {
  world();
  auto& service = MZOauthEntryService::klass();
  auto request = service.requestWithParameters(kParameters, "mzv.items.onsale/1.0.0/get", "POST").value();
  for (auto _ : state) benchmark::DoNotOptimize(service.cachePathForRequest(request));
}
BENCHMARK(CachePathOfARequest);

void StoredReplyLookup(benchmark::State& state) {
  world();
  auto& service = MZOauthEntryService::klass();
  auto request = service.requestWithParameters(kParameters, "mzv.items.onsale/1.0.0/get", "POST").value();
  // Stored once, outside the timing. After `SkipWithError` the loop below runs no iterations, so
  // `record` is not dereferenced when nothing was stored.
  if (!service.cacheResponse(sampleReply(), request).ok()) state.SkipWithError("cannot store the reply");
  for (auto _ : state) {
    auto record = service.cacheForRequest(request);
    benchmark::DoNotOptimize(record->cacheDictionary());
  }
}
BENCHMARK(StoredReplyLookup);

void ReplyPipeline(benchmark::State& state) {
  world();
  auto& service = MZOauthEntryService::klass();
  mztest::ScriptedHttp http;
  http->on("POST", "/gw/oauthentry/mzv.items.onsale/1.0.0/get").json(sampleReply());
  int done = 0;
  for (auto _ : state) {
    service.startDataTaskWithParameters(kParameters, "mzv.items.onsale/1.0.0/get",
                                        static_cast<PLTorvaneCachePolicy>(state.range(0)),
                                        [&](const auto&, const PLServiceResponse&, const auto& error) {
                                          if (!error) ++done;
                                        });
    // Runs what is pending on the main loop inside the timed iteration, so the reply's completion
    // counts towards its own request.
    platform::RunLoop::main().runPending();
  }
  // A completion that fails or has not run leaves `done` short, say 999 for 1000 iterations, and
  // the result is marked as an error.
  if (done != static_cast<int>(state.iterations())) state.SkipWithError("a reply went missing");
}
// 0: network only; 4: the reply is also stored (an atomic, flushed file write).
BENCHMARK(ReplyPipeline)->Arg(0)->Arg(4)->UseRealTime();

}  // namespace
