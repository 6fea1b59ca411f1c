// The main loop's hand-off of work to a background queue and the answer posted back, the way a
// pushed chat line's store batch takes it: the queue works for a while (a spin: the store's batch
// is CPU work) and posts the answer; the loop runs it and hands off again. The same round trips
// with the watch for the answer at its shipped limit and turned off (limit 0), in the same run:
// wall time per round trip, and the process's CPU time per round trip beside it (getrusage: the
// watch spins on the loop's thread). An answer later than the limit shows what the window's
// adapting saves: the loop stops watching for answers that do not come soon.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace {

double processCpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void spin(std::chrono::microseconds length) {
  const auto until = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < until) {
  }
}

// range(0): the queue's work before it answers, µs; range(1): the watch's limit, µs (0: off).
void HandOffAndAnswer(benchmark::State& state) {
  const std::chrono::microseconds work(state.range(0));
  platform::RunLoop loop(std::make_shared<platform::SystemClock>());
  loop.setAnswerWatchLimit(std::chrono::microseconds(state.range(1)));
  platform::DispatchQueue queue("store");
  const double cpuBefore = processCpuMicros();
  for (auto _ : state) {
    bool answered = false;
    queue.asyncForAnswer([&] {
      spin(work);
      loop.post([&] { answered = true; });
    });
    loop.runUntil([&] { return answered; }, std::chrono::seconds(10));
  }
  const double rounds = static_cast<double>(state.iterations());
  const auto counts = loop.idleCounts();
  state.counters["cpu_us"] = (processCpuMicros() - cpuBefore) / rounds;
  state.counters["watched"] = static_cast<double>(counts.watches) / rounds;
  state.counters["caught"] = static_cast<double>(counts.caught) / rounds;
  state.counters["slept"] = static_cast<double>(counts.sleeps) / rounds;
}

}  // namespace

BENCHMARK(HandOffAndAnswer)
    ->ArgNames({"work_us", "limit_us"})
    ->ArgsProduct({{0, 35, 500}, {0, 100}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
