#pragma once

// What the machine was like while a benchmark ran, printed beside its figures: the load average
// and a bare round trip to a sleeping thread. Every road that hands work to a sleeping thread pays
// that round trip, and on a loaded machine it is many times what it is on a quiet one, so a ratio
// read without it says little.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace machine {

// The 1-minute load average.
inline double loadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The median of `rounds` round trips, in µs: a word handed to a thread asleep on a condition
// variable and its answer back, the asking thread asleep meanwhile. A pause between rounds lets
// both threads' CPUs go idle, as they do between a program's hand-offs.
inline double bareRoundTripMicros(int rounds = 41) {
  std::mutex mutex;
  std::condition_variable asked, answered;
  int question = 0, answer = 0;
  bool done = false;
  std::thread other([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      asked.wait(lock, [&] { return done || question != answer; });
      if (done) return;
      answer = question;
      answered.notify_one();
    }
  });
  std::vector<double> took;
  took.reserve(static_cast<std::size_t>(rounds));
  for (int i = 1; i <= rounds; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    const auto start = std::chrono::steady_clock::now();
    {
      std::unique_lock lock(mutex);
      question = i;
      asked.notify_one();
      answered.wait(lock, [&] { return answer == i; });
    }
    took.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  asked.notify_one();
  other.join();
  std::nth_element(took.begin(), took.begin() + static_cast<std::ptrdiff_t>(took.size() / 2), took.end());
  return took[took.size() / 2];
}

// Puts both beside a benchmark's figures (`load`, `bare_rt_us`), taken after its timed part.
inline void note(benchmark::State& state) {
  state.counters["load"] = loadAverage();
  state.counters["bare_rt_us"] = bareRoundTripMicros();
}

}  // namespace machine
