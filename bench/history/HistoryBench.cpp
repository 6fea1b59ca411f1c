// A conversation's long history on the chat screen. Opening the screen until its newest stored page
// is drawn and closing it again, and scrolling back one page (the store's next older page put above
// the rows and drawn), each beside its reference in the same iteration: what any screen showing that
// page must do at least, raw SQLite reading the same page (every column), the bubble layout of those
// rows, and the cells in view made once in a table of plain cells of the same sizes, then let go. The
// layout of one bubble is measured beside them.
// Each side pays for what it lets go: it ends with the allocator's merge of the blocks it freed,
// which the program's next large request would make. The date texts start as a person meets a
// conversation: none of its times formatted before.
// The back end's replies are held until the timed part is over, so only the store's road is timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/Machine.h"
#include "account/MZAccountStartup.h"
#include "account/MZKeyChainController.h"
#include "chat/MZChatStartup.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/net/HttpSession.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Window.h"
#include "service/CoreDataManager.h"
#include "service/MZDateParser.h"
#include "service/MZServerConfig.h"
#include "tests/support/chat/ChatTestServer.h"
#include "tests/support/http/ScriptedTransport.h"

namespace {

constexpr std::int64_t kShop = 7;
constexpr std::int64_t kStart = 1767225600;
constexpr int kPage = 10;  // the screen's page: ten messages
const std::string kUid = "buyer-1";
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The process's CPU time in seconds: the screen's work on the store's queues counts, and time spent
// waiting for a CPU on a loaded machine does not.
double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void settle() {
  for (int round = 0; round < 100000; ++round) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) return;
  }
}

// Runs the loops until `done`, waiting for the store's queues and the scripted replies.
// Waits as the program's main loop waits: asleep until a task is posted to it, then runs it. The
// timed parts wait this way, so the polling of `settleUntil` does not count as the screen's work.
bool runMainLoopUntil(const std::function<bool()>& done) {
  return platform::RunLoop::main().runUntil(done, std::chrono::seconds(20));
}

bool settleUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 20000; ++i) {
    settle();
    if (done()) return true;
    usleep(100);
  }
  return false;
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// Message `id` of the conversation (1 the oldest): texts of several lengths, both sides, a minute
// apart with a longer silence now and then (a time row above the next message).
MZSocketMessageModel message(std::int64_t id) {
  static const char* const kTexts[] = {"好的", "请问这款茶叶还有货吗?", "已经发货了,单号稍后发您。",
                                       "Thanks, 收到 👍", "明前龙井 250g 礼盒装,包装很精致,送人合适,下周还会再来买一些。"};
  MZSocketMessageModel m;
  m.m_id = id;
  m.uid = kUid;
  m.register_type = "weixin";
  m.created_time = static_cast<std::int32_t>(kStart + id * 60 + (id / 7) * 400);
  m.nickname = "陈小姐";
  m.content = std::string(kTexts[id % 5]) + " #" + std::to_string(id);
  m.message_type = "text";
  m.transmit = id % 3 == 0 ? "out" : "in";
  return m;
}

// The conversation's messages written raw into the store's own table (made by the store), one
// continuous stored run whose oldest message is its boundary, and as many of other customers.
void fill(const std::filesystem::path& file, std::int64_t messages) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO MZChat (m_id, uid, register_type, team_id, created_time, nickname, content, "
                           "message_type, transmit, is_autoreply, is_star, manager_id, manager_nickname, memo, "
                           "resource_url, coherence) VALUES (?, ?, 'weixin', ?, ?, ?, ?, 'text', ?, 0, 0, 0, '', '', '', ?)",
                           -1, &insert, nullptr),
        db);
  for (std::int64_t id = 1; id <= 2 * messages; ++id) {
    // Odd ids past the conversation's belong to other customers.
    const bool ours = id <= messages;
    const auto m = message(ours ? id : 1);
    const std::string uid = ours ? kUid : "buyer-" + std::to_string(2 + id % 1000);
    sqlite3_bind_int64(insert, 1, ours ? id : id);
    sqlite3_bind_text(insert, 2, uid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, kShop);
    sqlite3_bind_int64(insert, 4, ours ? m.created_time : kStart + id * 60);
    sqlite3_bind_text(insert, 5, m.nickname.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, m.content.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 7, m.transmit.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 8, id == 1 ? 2 : 0);
    check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

// The reference's read: one page of the conversation newest first, below an id, every column.
class RawPage {
 public:
  explicit RawPage(const std::filesystem::path& file) {
    check(sqlite3_open(file.c_str(), &db_), db_);
    check(sqlite3_prepare_v2(db_,
                             "SELECT * FROM MZChat WHERE team_id = ? AND uid = ? AND m_id < ? ORDER BY m_id DESC, "
                             "created_time DESC LIMIT 10",
                             -1, &page_, nullptr),
          db_);
  }
  ~RawPage() {
    sqlite3_finalize(page_);
    sqlite3_close(db_);
  }
  int read(std::int64_t below) {
    sqlite3_bind_int64(page_, 1, kShop);
    sqlite3_bind_text(page_, 2, kUid.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(page_, 3, below);
    int rows = 0;
    while (sqlite3_step(page_) == SQLITE_ROW) {
      for (int c = 0, n = sqlite3_column_count(page_); c < n; ++c) benchmark::DoNotOptimize(sqlite3_column_text(page_, c));
      ++rows;
    }
    sqlite3_reset(page_);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* page_ = nullptr;
};

// A home whose store holds the conversation, with a copy of the file for the reference.
struct FilledHome {
  std::filesystem::path path;
  std::filesystem::path reference;
  explicit FilledHome(std::int64_t messages) {
    path = std::filesystem::temp_directory_path() /
           ("mz-history-bench-" + std::to_string(::getpid()) + "-" + std::to_string(messages));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    platform::AppPaths::setHome(path);
    platform::resetAllSingletons();
    MZChatStartup::configure();
    CoreDataManager::sharedInstance()->managedObjectContext();
    const auto file = CoreDataManager::sharedInstance()->applicationDocumentsDirectory() / CoreDataManager::kStoreFileName;
    platform::resetAllSingletons();
    fill(file, messages);
    reference = path / "reference.sqlite";
    std::filesystem::copy_file(file, reference);
  }
  ~FilledHome() { std::filesystem::remove_all(path); }
};

FilledHome& home(std::int64_t messages) {
  static std::map<std::int64_t, std::unique_ptr<FilledHome>> filled;
  auto& h = filled[messages];
  if (!h) h = std::make_unique<FilledHome>(messages);
  platform::AppPaths::setHome(h->path);
  return *h;
}

// The scripted transport with the time of the first request it was given: the screen asks the back
// end for its first page right after drawing the stored one, so that time ends the drawing.
class StampedTransport : public platform::HttpTransport {
 public:
  explicit StampedTransport(std::shared_ptr<mztest::ScriptedTransport> inner) : inner_(std::move(inner)) {}
  void start(const std::shared_ptr<platform::HttpTask>& task) override {
    if (!first) first = Clock::now();
    inner_->start(task);
  }
  void cancel(const std::shared_ptr<platform::HttpTask>& task, bool produceResumeData) override {
    inner_->cancel(task, produceResumeData);
  }
  std::optional<Clock::time_point> first;

 private:
  std::shared_ptr<mztest::ScriptedTransport> inner_;
};

// Lets the allocator merge the small blocks let go since its last large request, as that request
// would: a closed screen or a let-go table goes back to it in small blocks, and the first large
// block asked for afterwards pays for merging them all. Each timed side ends with this, so it pays
// for what it let go itself; each starts after it, so it pays for nothing another part let go.
void settleAllocator() {
  void* block = std::malloc(64 * 1024);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

// The date texts as a person meets a conversation: none of its times formatted yet. Whatever the
// parser keeps, it keeps for the formatter it has: handing it another one (made once, untimed)
// starts it afresh.
void forgetDateTexts() {
  static const std::shared_ptr<platform::DateFormatter> formatters[] = {
      *platform::DateFormatter::make("yy-MM-dd HH:mm"), *platform::DateFormatter::make("yy-MM-dd HH:mm")};
  static int turn = 0;
  turn ^= 1;
  MZDateParser::sharedInstance().setDfm(formatters[turn]);
}

// A signed-in admin of the shop, the back end scripted (its replies held), the chat socket on a
// loopback chat server, and a navigation stack in the key window.

struct World {
  mztest::ChatTestServer server;
  std::unique_ptr<mztest::ScriptedHttp> http;
  std::shared_ptr<StampedTransport> stamped;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::NavigationController> nav;

  World() {
    platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
    platform::setLogSink([](platform::LogLevel, std::string_view) {});
    platform::resetAllSingletons();
    MZServerConfig config;
    config.gatewayBase = "http://127.0.0.1:9";
    config.chatApiBase = "http://127.0.0.1:9";
    config.statisticsBase = "http://127.0.0.1:10";
    config.chatSocketHost = server.host();
    config.chatSocketPort = server.port();
    MZServerConfig::set(config);
    if (auto configured = MZAccountStartup::configure(config, "device-1"); !configured) {
      std::fprintf(stderr, "%s\n", configured.error().describe().c_str());
      std::abort();
    }
    MZChatStartup::configure();
    auto session = MZKeyChainController::sharedInstance();
    session->setToken("tok");
    MZKeyChainController::putAccountWithName(std::string("13800000000"));
    MZKeyChainController::putNickName(std::string("店员"), 42);
    MZKeyChainController::putTeamWithName("shop", kShop, 1);
    http = std::make_unique<mztest::ScriptedHttp>();
    stamped = std::make_shared<StampedTransport>(http->transport());
    platform::HttpSession::shared().setTransport(stamped);
    (*http)->on("GET", "/mobile/api/chat/admin/list")
        .json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", nlohmann::json::array()}}}})
        .hold();
    nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    settle();
  }
  ~World() {
    nav->popToRootViewController(false);
    (*http)->releaseHeld();
    settle();
    http.reset();
    platform::resetAllSingletons();
  }
  // The back end's first page: the newest ten, as stored.
  void answerNewest(std::int64_t messages) {
    nlohmann::json rows = nlohmann::json::array();
    for (std::int64_t id = messages; id > messages - kPage; --id) {
      auto row = platform::toJson(message(id));
      row["fans_id"] = 1;
      rows.push_back(row);
    }
    (*http)->on("GET", "/mobile/api/chat/dialogues")
        .json({{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", rows}}}})
        .hold();
  }
  // Pushes the chat screen of the conversation and runs the loops turn by turn until its stored page
  // is drawn, then until the back end is asked (the turn after). Times from the push: `setup` the
  // push alone (the screen's views made, the store's read asked for), `drawn` until the page was
  // drawn, `asked` until the back end's first request was made.
  struct Opening {
    std::shared_ptr<MZChatViewController> chat;
    double setup = 0, drawn = 0, asked = 0, drawnCpu = 0;
    // The times the main loop waited for another thread's answer before the page was drawn: each
    // sleep, and each answer its watch caught awake.
    std::size_t handoffs = 0;
  };
  Opening open() {
    stamped->first.reset();
    Opening o;
    forgetDateTexts();
    settleAllocator();
    const double startCpu = processCpu();
    const auto idleBefore = platform::RunLoop::main().idleCounts();
    const auto start = Clock::now();
    auto chat = std::make_shared<MZChatViewController>();
    auto row = std::make_shared<MZUserMessageModel>();
    row->uid = kUid;
    row->nickname = "陈小姐";
    row->register_type = "weixin";
    row->type = "chat";
    chat->userMessage = row;
    nav->pushViewController(chat, false);
    o.setup = since(start);
    if (!runMainLoopUntil([&] { return !chat->items.empty(); })) return o;
    window->layoutIfNeeded();
    o.drawn = since(start);
    const auto idleAfter = platform::RunLoop::main().idleCounts();
    o.handoffs = (idleAfter.sleeps - idleBefore.sleeps) + (idleAfter.caught - idleBefore.caught);
    o.drawnCpu = processCpu() - startCpu;
    if (!settleUntil([&] { return stamped->first.has_value(); })) return o;
    o.asked = std::chrono::duration<double>(*stamped->first - start).count();
    o.chat = std::move(chat);
    return o;
  }
  // Closes the chat screen as the back button does, until the screen below is laid out again and the
  // chat screen is gone, with the merge of what it let go. Answers the time, or nothing when the
  // screen outlived its close.
  struct Closing {
    double wall = 0, cpu = 0;
  };
  std::optional<Closing> close(std::shared_ptr<MZChatViewController> chat) {
    const std::weak_ptr<MZChatViewController> gone = chat;
    chat.reset();
    settleAllocator();
    const double startCpu = processCpu();
    const auto start = Clock::now();
    nav->popToRootViewController(false);
    window->layoutIfNeeded();
    settleAllocator();
    const Closing closing{since(start), processCpu() - startCpu};
    (*http)->releaseHeld();
    settle();
    if (!gone.expired()) return std::nullopt;
    return closing;
  }
};

// A page's rows as laid out: each row's height and, for messages, its text.
struct LaidOut {
  std::vector<double> heights;
  std::vector<std::string> texts;
};

// The bubble layout of a page's rows alone (newest first, as a page comes).
LaidOut layOut(std::int64_t newest) {
  std::vector<MZSocketMessageModel> page;
  for (std::int64_t id = newest; id > newest - kPage && id > 0; --id) page.push_back(message(id));
  const auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(page, {}, {});
  LaidOut laid;
  for (const auto& item : lists.items) {
    laid.heights.push_back(item->getCellHeight());
    laid.texts.push_back(item->message ? item->message->content : std::string());
  }
  benchmark::DoNotOptimize(laid.heights.data());
  return laid;
}

// Plain cells of the laid-out sizes, each showing its row's text.
class PlainRows : public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  explicit PlainRows(LaidOut laid) : laid_(std::move(laid)) {}
  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(laid_.heights.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override {
    auto cell = table.dequeueReusableCell("Plain", path);
    cell->textLabel()->setText(laid_.texts[static_cast<std::size_t>(path.row)]);
    return cell;
  }
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override {
    return laid_.heights[static_cast<std::size_t>(path.row)];
  }

 private:
  LaidOut laid_;
};

// The cells in view made once: a table of the screen's table's size, its offset at the last row
// set before its only fill. Answers the cells made.
std::size_t plainCellsInView(LaidOut laid, platform::Size size) {
  double total = 0;
  for (double h : laid.heights) total += h;
  auto rows = std::make_shared<PlainRows>(std::move(laid));
  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 0, size.width, size.height));
  table->registerCell("Plain", platform::CellStyle::Default);
  table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(rows));
  table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(rows));
  table->setContentOffset({0, std::max(0.0, total - size.height)});
  table->reloadData();
  return table->visibleCells().size();
}

std::size_t shownMessages(const MZChatViewController& chat) {
  std::size_t n = 0;
  for (const auto& item : chat.items) n += item->getCellType() != MZBubbleCellModel::kTimeRow;
  return n;
}

struct Times {
  double screen = 0, reference = 0, bubble = 0, setup = 0, asked = 0, close = 0, screenCpu = 0, referenceCpu = 0;
  double handoffs = 0;
  // Each iteration's own ratio, where a repetition's swing shows whether a few slow iterations (a
  // wait for a CPU) or every one of them moved its figure.
  std::vector<double> iterationRatios;
  void report(benchmark::State& state) {
    const double n = static_cast<double>(state.iterations());
    if (!iterationRatios.empty()) {
      std::sort(iterationRatios.begin(), iterationRatios.end());
      state.counters["ratio_iter_min"] = iterationRatios.front();
      state.counters["ratio_iter_median"] = iterationRatios[iterationRatios.size() / 2];
      state.counters["ratio_iter_max"] = iterationRatios.back();
    }
    state.counters["cpu_ratio"] = referenceCpu > 0 ? screenCpu / referenceCpu : 0;
    state.counters["screen_ms"] = screen / n * 1e3;
    state.counters["reference_ms"] = reference / n * 1e3;
    state.counters["ratio"] = reference > 0 ? screen / reference : 0;
    state.counters["one_bubble_us"] = bubble / n * 1e6;
    if (setup > 0) {
      // Opening and closing apart: the screen's own views, its page from the read to the drawn rows,
      // and the close.
      state.counters["setup_ms"] = setup / n * 1e3;
      state.counters["page_ms"] = (screen - close - setup) / n * 1e3;
      state.counters["close_ms"] = close / n * 1e3;
      state.counters["open_ratio"] = reference > 0 ? (screen - close) / reference : 0;
      // Until the back end was asked, in the turn after the page was drawn.
      state.counters["asked_ms"] = asked / n * 1e3;
    }
    // The times the main loop waited for another thread's answer: each sleep, and each answer its
    // watch caught awake.
    state.counters["handoffs"] = handoffs / n;
    machine::note(state);
  }
};

// One bubble's layout: the newest message's content view and size.
double oneBubble(std::int64_t id) {
  const auto t = Clock::now();
  auto model = MZBubbleCellModel::instanceFromMessage(message(id));
  benchmark::DoNotOptimize(model->getCellHeight());
  return since(t);
}

// Opening: the screen pushed until its newest stored page is drawn.
void OpenNewestPage(benchmark::State& state) {
  const std::int64_t messages = state.range(0);
  auto& filled = home(messages);
  World world;
  world.answerNewest(messages);
  RawPage raw(filled.reference);
  Times times;
  for (auto _ : state) {
    auto opening = world.open();
    const bool drawn = opening.chat != nullptr;
    const platform::Size size = drawn ? opening.chat->chatTable.lock()->bounds().size : platform::Size{};
    const auto shown = drawn ? shownMessages(*opening.chat) : 0;
    const auto items = drawn ? opening.chat->items.size() : 0;
    const auto visible = drawn ? opening.chat->chatTable.lock()->visibleCells().size() : 0;
    settleAllocator();
    const double c1 = processCpu();
    const auto t1 = Clock::now();
    const int rows = raw.read(messages + 1);
    auto laid = layOut(messages);
    const std::size_t laidOut = laid.heights.size();
    const std::size_t cells = plainCellsInView(std::move(laid), size);
    settleAllocator();
    const double reference = since(t1);
    const double referenceCpu = processCpu() - c1;
    times.bubble += oneBubble(messages);
    if (!drawn || shown != kPage || rows != kPage || laidOut != items || visible != cells) {
      state.SkipWithError("the newest page is not drawn as its reference");
      break;
    }
    const auto closing = world.close(std::move(opening.chat));
    if (!closing) {
      state.SkipWithError("the chat screen outlived its close");
      break;
    }
    const double screen = opening.drawn + closing->wall;
    times.screen += screen;
    times.screenCpu += opening.drawnCpu + closing->cpu;
    times.close += closing->wall;
    times.referenceCpu += referenceCpu;
    times.setup += opening.setup;
    times.asked += opening.asked;
    times.handoffs += static_cast<double>(opening.handoffs);
    times.reference += reference;
    state.SetIterationTime(screen);
  }
  times.report(state);
}

// Scrolling back: with `pages` pages shown, one more older page read from the store and drawn.
void ScrollBackOnePage(benchmark::State& state) {
  const std::int64_t messages = state.range(0);
  const std::int64_t pages = state.range(1);
  auto& filled = home(messages);
  World world;
  world.answerNewest(messages);
  RawPage raw(filled.reference);
  Times times;
  for (auto _ : state) {
    auto chat = world.open().chat;
    (*world.http)->releaseHeld();
    if (!chat || !settleUntil([&] { return chat->messageStatus.has_value(); })) {
      state.SkipWithError("the back end's page was not stored");
      break;
    }
    for (std::int64_t p = 1; p < pages; ++p) {
      const auto before = chat->items.size();
      chat->loadMoreData();
      settleUntil([&] { return chat->items.size() > before; });
    }
    const std::int64_t below = chat->messageStatus->m_id;
    const auto before = shownMessages(*chat);
    forgetDateTexts();
    settleAllocator();
    const auto idleBefore = platform::RunLoop::main().idleCounts();
    const double c0 = processCpu();
    const auto t0 = Clock::now();
    chat->loadMoreData();
    runMainLoopUntil([&] { return shownMessages(*chat) > before; });
    world.window->layoutIfNeeded();
    settleAllocator();
    const double screen = since(t0);
    const double screenCpu = processCpu() - c0;
    const auto idleAfter = platform::RunLoop::main().idleCounts();
    times.handoffs += static_cast<double>((idleAfter.sleeps - idleBefore.sleeps) + (idleAfter.caught - idleBefore.caught));
    const platform::Size size = chat->chatTable.lock()->bounds().size;
    settleAllocator();
    const double c1 = processCpu();
    const auto t1 = Clock::now();
    const int rows = raw.read(below);
    plainCellsInView(layOut(below - 1), size);
    settleAllocator();
    const double reference = since(t1);
    const double referenceCpu = processCpu() - c1;
    times.bubble += oneBubble(below - 1);
    if (shownMessages(*chat) != before + kPage || rows != kPage || chat->messageStatus->m_id != below - kPage) {
      state.SkipWithError("the older page is not shown as its reference");
      break;
    }
    times.screen += screen;
    times.reference += reference;
    if (reference > 0) times.iterationRatios.push_back(screen / reference);
    times.screenCpu += screenCpu;
    times.referenceCpu += referenceCpu;
    state.SetIterationTime(screen);
    if (!world.close(std::move(chat))) {
      state.SkipWithError("the chat screen outlived its close");
      break;
    }
  }
  times.report(state);
}

}  // namespace

BENCHMARK(OpenNewestPage)
    ->ArgName("messages")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollBackOnePage)
    ->ArgNames({"messages", "pages"})
    ->Args({10000, 1})
    ->Args({10000, 10})
    ->Args({10000, 100})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
