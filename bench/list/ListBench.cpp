// A list taking pages of any size: the loader of a bound list, as the customers tab binds it (the
// inbox's conversation rows, its key, the rows kept by the inbox's model), given a page of N
// conversations. Each iteration also times the reference, the work the program does on the same
// page just before: the reply's entries moved into the inbox's rows, one shared row per entry, each
// row's key hashed for the list as it is made. And the tab's showing of the inbox's N rows in the
// list, as it does on each change of its inbox, against the inbox's copy of its rows and hashes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench/support/Machine.h"
#include "chat/MZConversationList.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/RunLoop.h"
#include "ui/MZListLoader.h"

namespace {

using Row = MZConversationList::Row;
// As the customers tab binds its list: the rows are the inbox model's own.
using Loader = MZListLoader<Row, std::monostate>;
using Clock = std::chrono::steady_clock;
constexpr std::int32_t kNewest = 1767225600;

// A reply's entries as the chat service reads them: `count` conversations from `first`. Each
// iteration's buyers are others than the last one's (conversation i is buyer (i * 2654435761 +
// round) mod 10^6, one buyer a conversation, as long a uid as before): a page of the same keys
// taken thousands of times over lets the branch predictor learn the list's every turn on the
// shorter pages, which no list taking a new page ever sees.
long round = 0;
std::vector<MZUserMessageModel> entries(long first, long count) {
  std::vector<MZUserMessageModel> out;
  out.reserve(static_cast<std::size_t>(count));
  for (long i = first; i < first + count; ++i) {
    MZUserMessageModel m;
    m.m_id = 500 + i;
    m.fans_id = static_cast<std::int32_t>(i + 1);
    m.uid = "buyer-" + std::to_string((i * 2654435761L + round) % 1000000);
    m.buyer_id = static_cast<std::int32_t>(8000 + i);
    m.fans_type = 1;
    m.message_unread_count = static_cast<std::int32_t>(i % 3);
    m.created_time = static_cast<std::int32_t>(kNewest - i);
    m.message_type = "text";
    m.nickname = "客户" + std::to_string(i);
    m.content = "你好,龙井还有货吗? " + std::to_string(i);
    m.avatar = "https://img.example/avatar/" + std::to_string(i) + ".png";
    m.type = "weixin";
    m.register_type = "weixin";
    out.push_back(std::move(m));
  }
  return out;
}

// The reference: the entries moved into rows, as the inbox model makes a reply's page.
Loader::Page rowsOf(std::vector<MZUserMessageModel> page) {
  Loader::Page rows;
  rows.items.reserve(page.size());
  rows.keys.reserve(page.size());
  for (auto& entry : page) {
    rows.keys.push_back(MZListKeyHash(entry.uid));
    rows.items.push_back(std::make_shared<MZUserMessageModel>(std::move(entry)));
  }
  return rows;
}

// The inbox's N conversations (the chat's store read, or the pages and pushes it took), with the
// hashes it made as it read them.
MZConversationList inboxOf(long count) {
  auto rows = rowsOf(entries(0, count));
  MZConversationList inbox;
  inbox.assign(std::move(rows.items), std::move(rows.keys));
  return inbox;
}

// The tab's showing of its inbox in the list (`MZCustomerViewController::loadDataFromServer`).
void show(Loader& loader, const MZConversationList& inbox) { loader.setItemsFrom(inbox, inbox.keys()); }

// A loader with the inbox's key whose pages the benchmark answers. The loader it owns holds its
// callbacks, which therefore never outlive it; it stays where it was made.
struct List {
  std::deque<platform::Completion<Loader::PageReply>> pending;
  std::shared_ptr<Loader> loader;
  long changes = 0;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  List() {
    Loader::Source source;
    source.key = &MZConversationList::keyOf;
    source.pagedFetch = [this](const MZListRequest&, Loader::CachedSink, platform::Completion<Loader::PageReply> done) {
      pending.push_back(std::move(done));
    };
    loader = Loader::make(std::move(source));
    loader->setOnChange([this](const std::optional<platform::Error>&) { ++changes; });
  }
  void answer(Loader::Page rows, bool hasNext) {
    auto done = std::move(pending.front());
    pending.pop_front();
    rows.hasNext = hasNext;
    done(std::move(rows));
    platform::RunLoop::main().runPending();
  }
};

// The allocator keeps the memory let go (no trimming, no blocks of their own for large requests):
// an iteration's rows go back to it as the next begins, and on this virtual machine the page faults
// of memory handed back to the kernel and asked again cost more than either side's own work,
// falling on whichever side asks first.
void keepFreedMemory() {
  static const bool kept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most the allocator takes
    return true;
  }();
  benchmark::DoNotOptimize(kept);
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
double threadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A benchmark's takes and their references, added up: each take timed on the wall clock (the
// iteration's time) and on the main thread's CPU clock, which a machine shared with other work does
// not stretch by the time the thread waited to run.
struct Takes {
  double taken = 0, reference = 0, cpu = 0;
  template <class Take>
  void time(benchmark::State& state, Take take) {
    const double cpuBefore = threadCpu();
    const auto start = Clock::now();
    take();
    const double wall = since(start);
    cpu += threadCpu() - cpuBefore;
    state.SetIterationTime(wall);
    taken += wall;
  }
  void report(benchmark::State& state, long items) const {
    const double n = static_cast<double>(state.iterations());
    state.counters["per_item_cpu_ns"] = cpu / n / static_cast<double>(items) * 1e9;
    state.counters["take_ms"] = taken / n * 1e3;
    state.counters["reference_ms"] = reference / n * 1e3;
    state.counters["ratio"] = reference > 0 ? taken / reference : 0;
    state.counters["per_item_ns"] = taken / n / static_cast<double>(items) * 1e9;
    machine::note(state);
  }
};

// A list that took page 1 of twenty and showed the inbox, as the tab does.
void showAfterPage1(List& list, const MZConversationList& inbox) {
  list.loader->load();
  list.answer(rowsOf(entries(0, 20)), true);
  show(*list.loader, inbox);
}

// Page 1 of N conversations (the tab's first answer, or the stored copy shown before it).
void FirstPage(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  keepFreedMemory();
  const long count = state.range(0);
  Takes takes;
  for (auto _ : state) {
    ++round;
    auto page = entries(0, count);
    List list;
    list.loader->load();
    const auto t0 = Clock::now();
    auto rows = rowsOf(std::move(page));
    takes.reference += since(t0);
    takes.time(state, [&] { list.answer(std::move(rows), false); });
    if (static_cast<long>(list.loader->items().size()) != count) {
      state.SkipWithError("the page was not taken whole");
      break;
    }
  }
  takes.report(state, count);
}

// A later page of N conversations after N listed: the tab took page 1, then showed the store's N
// conversations (as it does while the chat connection stays up), and the person pulls for more.
void LaterPage(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  keepFreedMemory();
  const long count = state.range(0);
  Takes takes;
  for (auto _ : state) {
    ++round;
    auto later = entries(count, count);
    List list;
    // The store's rows, shown as the tab shows them: with the hashes the inbox's list made as it read them.
    const auto inbox = inboxOf(count);
    showAfterPage1(list, inbox);
    list.loader->loadMore();
    const auto t0 = Clock::now();
    auto rows = rowsOf(std::move(later));
    takes.reference += since(t0);
    takes.time(state, [&] { list.answer(std::move(rows), true); });
    if (static_cast<long>(list.loader->items().size()) != 2 * count) {
      state.SkipWithError("the later page was not taken whole");
      break;
    }
  }
  takes.report(state, count);
}

// The tab's showing of the inbox's N conversations in its list, as on each change of the inbox: the
// list showed them before (page 1, then the inbox once). The reference: the inbox's copy of its rows
// and their hashes, the least another list of the same rows costs.
void ShowInbox(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  keepFreedMemory();
  const long count = state.range(0);
  Takes takes;
  for (auto _ : state) {
    ++round;
    const auto inbox = inboxOf(count);
    List list;
    showAfterPage1(list, inbox);
    const auto t0 = Clock::now();
    {
      auto rows = inbox.rows();
      auto keys = inbox.keys();
      benchmark::DoNotOptimize(rows.data());
      benchmark::DoNotOptimize(keys.data());
      takes.reference += since(t0);
    }
    takes.time(state, [&] { show(*list.loader, inbox); });
    if (static_cast<long>(list.loader->items().size()) != count) {
      state.SkipWithError("the inbox was not shown whole");
      break;
    }
  }
  takes.report(state, count);
}

}  // namespace

// Each iteration makes its page's entries untimed, many times the take at 1,000 items: a tenth of a
// second of takes a size keeps a run to about a minute, still thousands of pages at 1,000.
BENCHMARK(FirstPage)
    ->ArgName("items")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(0.1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LaterPage)
    ->ArgName("items")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(0.1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ShowInbox)
    ->ArgName("items")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(0.1)
    ->Unit(benchmark::kMillisecond);
