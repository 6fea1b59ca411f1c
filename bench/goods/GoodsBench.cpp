// A goods list's reply of N items taken as the goods list takes it, against its reference: the
// parse of the same reply text alone as the program parses it (its list handed over element by
// element, on the same threads, each element dropped as it is made); nlohmann's parse of the whole
// tree is timed beside it (`tree_parse_ms`). The road: the
// reply decoded as the transport decodes a goods page's reply, its items read row by row as they
// are parsed (`MZProductService::pageReader`), the page finished from the rest, and its items taken
// by a list loader with the goods list's key. Beside the times, the memory: the peak resident size
// during the road above what the process held before it, against the reply's bytes, and what is
// still held once the list is gone and the main loop has rested; and the CPU time of every thread
// over the road and over the parse (`road_cpu_ms`, `parse_cpu_ms`), both spread over threads.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/Machine.h"
#include "goods/MZProductService.h"
#include "platform/foundation/JsonListStream.h"
#include "platform/net/JsonReplyDecoder.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/ProcessHeap.h"
#include "platform/foundation/RunLoop.h"
#include "ui/MZListLoader.h"

namespace {

using Clock = std::chrono::steady_clock;
using Loader = MZListLoader<MZProductModel>;

// The program's own setting of the allocator, made before anything is allocated.
[[maybe_unused]] const bool kHeapKept = (platform::keepHeapForLargeLists(), true);

// A goods list reply of `count` items, each about 2.3 KB as the server sends them: the fields the
// list reads, pictures, and a description it does not read. Written out item by item, so that
// making it leaves no tree's memory behind in the heap.
std::string replyOf(long count) {
  std::string text = R"({"response":{"total_results":)" + std::to_string(count) + R"(,"items":[)";
  for (long i = 0; i < count; ++i) {
    const std::string id = std::to_string(100000 + i);
    nlohmann::json pictures = nlohmann::json::array();
    for (int p = 0; p < 8; ++p) pictures.push_back({{"url", "https://img.example/goods/" + id + "/" + std::to_string(p) + ".jpg"}});
    const nlohmann::json item = {{"num_iid", 100000 + i},
                                 {"num", 12},
                                 {"sold_num", i % 50},
                                 {"price", "19.90"},
                                 {"post_fee", "0.00"},
                                 {"delivery_template_id", 7},
                                 {"delivery_template_fee", "8.00"},
                                 {"delivery_template_name", "江浙沪包邮"},
                                 {"ump_level", {1, 2}},
                                 {"ump_level_text", {"会员价", "满减"}},
                                 {"is_listing", true},
                                 {"is_supplier_item", false},
                                 {"item_type", 0},
                                 {"outer_id", "SKU-" + id},
                                 {"title", "棉麻衬衫 春夏款 宽松 " + id},
                                 {"created", "2026-01-01 09:00:00"},
                                 {"share_url", "https://shop.example/item/" + id + "?share=1"},
                                 {"detail_url", "https://shop.example/item/" + id},
                                 {"pic_url", "https://img.example/goods/" + id + "/0.jpg"},
                                 {"pic_thumb_url", "https://img.example/goods/" + id + "/0_thumb.jpg"},
                                 {"item_tags", nlohmann::json::array({{{"id", 3}, {"name", "新品"}, {"created", "2025-12-01 10:00:00"},
                                                                       {"tag_url", "https://shop.example/tag/3"}, {"item_num", 40}, {"type", 0}}})},
                                 {"is_lock", false},
                                 {"item_imgs", pictures},
                                 {"desc", std::string(900, 'x')}};
    if (i > 0) text += ',';
    text += item.dump();
  }
  text += "]}}";
  return text;
}

// The process's resident size and its peak since the last reset, in bytes (Linux).
struct Resident {
  double now = 0, peak = 0;
};
Resident resident() {
  Resident r;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) r.now = std::stod(line.substr(6)) * 1024;
    if (line.rfind("VmHWM:", 0) == 0) r.peak = std::stod(line.substr(6)) * 1024;
  }
  return r;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A loader with the goods list's key, whose one page the benchmark answers.
struct List {
  std::deque<platform::Completion<Loader::Reply>> pending;
  std::shared_ptr<Loader> loader;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  List() {
    Loader::Source source;
    source.key = [](const MZProductModel& item) { return std::to_string(item.num_iid); };
    source.fetch = [this](const MZListRequest&, platform::Completion<Loader::Reply> done) { pending.push_back(std::move(done)); };
    loader = Loader::make(std::move(source));
  }
};

// The reply as the gateway sends it.
const platform::HttpResponse kJsonReply{200, {{"Content-Type", "application/json"}}, ""};

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The CPU time of every thread of the process so far, in seconds: the road and the parse run on
// several threads, so their wall time says less of the work than this.
double processCpu() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The reference's sink: the goods list's path, its elements parsed on the same threads as the
// road's and let go as soon as they are made.
struct Dropped : platform::JsonListRun {
  void element(nlohmann::json&& element) override { benchmark::DoNotOptimize(element); }
};
platform::JsonListSink droppingSink() {
  platform::JsonListSink sink;
  sink.path = MZProductService::pageReader()->listPath();
  sink.begin = [] {};
  sink.element = [](nlohmann::json&& element) { benchmark::DoNotOptimize(element); };
  sink.run = [](std::size_t, std::size_t) -> std::unique_ptr<platform::JsonListRun> { return std::make_unique<Dropped>(); };
  sink.join = [](std::unique_ptr<platform::JsonListRun>) {};
  return sink;
}

// Each side starts from a heap handed back to the system (`malloc_trim`), as a program's first
// large list does, so both pay for the memory they touch; what the road let go is then kept or
// handed back as the program's allocator setting and its main loop at rest decide, which
// `held_after_mb` shows (`trimmed_after_mb`: what is left once the allocator is told to hand back
// all it can).
// `count`: the items the reply holds; none: as many as it holds, as long as it reads.
void measure(benchmark::State& state, const std::string& text, std::optional<long> count) {
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  const platform::JsonListSink sink = droppingSink();
  double road = 0, parse = 0, treeParse = 0, peakOver = 0, heldAfter = 0, liveAfter = 0, roadCpu = 0, parseCpu = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const Resident before = resident();
    resetPeak();
    const double c0 = processCpu();
    const auto t0 = Clock::now();
    {
      List list;
      list.loader->load();
      const auto reader = MZProductService::pageReader();
      platform::JsonReplyDecoder decoder;
      decoder.listSink = PLListReplySink(reader);
      auto reply = decoder.decode(kJsonReply, text);
      auto page = reply ? reader->finish(*reply) : platform::Result<MZProductResponse>(reply.error());
      auto done = std::move(list.pending.front());
      list.pending.pop_front();
      if (!page) {
        state.SkipWithError(page.error().describe().c_str());
        done(Loader::Reply(page.error()));
        break;
      }
      // Answered on the main loop, as the transport answers.
      platform::RunLoop::main().post([&] { done(Loader::Reply(std::move(page.value().items))); });
      platform::RunLoop::main().runPending();
      if (count && static_cast<long>(list.loader->items().size()) != *count) {
        state.SkipWithError("the page was not taken whole");
        break;
      }
      items = list.loader->items().size();
      const double took = since(t0);
      road += took;
      roadCpu += processCpu() - c0;
      state.SetIterationTime(took);
      peakOver = std::max(peakOver, resident().peak - before.now);
    }
    // The program's main loop at rest once the list is gone, until it has looked at the heap.
    auto& loop = platform::RunLoop::main();
    const auto looks = loop.heapReturn()->looks();
    loop.runUntil([&] { return loop.heapReturn()->looks() > looks; }, std::chrono::seconds(3));
    heldAfter = std::max(heldAfter, resident().now - before.now);
    // What of it the allocator could have handed back: nothing of the list is still in use.
    malloc_trim(0);
    liveAfter = std::max(liveAfter, resident().now - before.now);

    // The reference: the parse alone as the program parses the reply, what it makes freed.
    malloc_trim(0);
    const double c1 = processCpu();
    const auto t1 = Clock::now();
    {
      auto rest = platform::parseJsonTextStreamingList(text, sink);
      benchmark::DoNotOptimize(rest);
    }
    parse += since(t1);
    parseCpu += processCpu() - c1;
    // Beside it, the whole tree by the same library.
    malloc_trim(0);
    const auto t2 = Clock::now();
    {
      auto tree = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(tree);
    }
    treeParse += since(t2);
  }
  const double n = static_cast<double>(state.iterations());
  const double bytes = static_cast<double>(text.size());
  state.counters["road_ms"] = road / n * 1e3;
  state.counters["parse_ms"] = parse / n * 1e3;
  state.counters["tree_parse_ms"] = treeParse / n * 1e3;
  state.counters["ratio"] = parse > 0 ? road / parse : 0;
  state.counters["road_cpu_ms"] = roadCpu / n * 1e3;
  state.counters["parse_cpu_ms"] = parseCpu / n * 1e3;
  state.counters["reply_mb"] = bytes / 1e6;
  // Above what the process held with the reply's text in hand; the text is the reply's bytes more.
  state.counters["peak_over_mb"] = peakOver / 1e6;
  state.counters["peak_per_reply"] = (peakOver + bytes) / bytes;
  state.counters["held_after_mb"] = heldAfter / 1e6;
  state.counters["trimmed_after_mb"] = liveAfter / 1e6;
  // The main loop's looks at the heap while it rested, and the trims they made.
  state.counters["heap_looks"] = static_cast<double>(platform::RunLoop::main().heapReturn()->looks());
  state.counters["heap_trims"] = static_cast<double>(platform::RunLoop::main().heapReturn()->trims());
  state.counters["items"] = static_cast<double>(items);
  machine::note(state);
}

void GoodsListReply(benchmark::State& state) { measure(state, replyOf(state.range(0)), state.range(0)); }

// With MZ_GOODS_REPLY naming a file, the same for that reply: the one the local platform served the
// program (bench/goods/program-goods-list.sh).
[[maybe_unused]] const bool kReplyFromFile = [] {
  const char* file = std::getenv("MZ_GOODS_REPLY");
  if (!file) return false;
  std::ifstream in(file, std::ios::binary);
  auto text = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  benchmark::RegisterBenchmark("GoodsListReply/file", [text](benchmark::State& state) { measure(state, *text, std::nullopt); })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK(GoodsListReply)
    ->ArgName("items")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
