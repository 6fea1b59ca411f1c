// The customers tab's inbox over a full store: its conversations read from the store, newest
// first, and the rows in view drawn, beside raw SQLite reading the same rows in the same order
// (every column) in the same iteration. Once as the tab opens (both connections fresh) and once as
// a pushed message has moved a conversation to the top (the one row the push makes the tab read).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include <atomic>
#include <fstream>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "bench/support/ChatBurst.h"
#include "bench/support/Machine.h"
#include "bench/support/RawConversations.h"
#include "chat/MZChatWiring.h"
#include "local-platform/LoopbackHttpServer.h"
#include "service/MZServerConfig.h"
#include "shell/MZMainViewController.h"
#include "tests/support/chat/ChatTestServer.h"
#include "chat/MZChatStartup.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/MZUserMessageModel.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "chat/screens/MZCustomerViewModel.h"
#include "customers/screens/MZCustomerViewController.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessHeap.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "service/CoreDataManager.h"
#include "service/MZDateParser.h"
#include "ui/MZColorManager.h"

namespace {

constexpr std::int64_t kStart = 1767225600;

// The allocator as the program sets it at its start (`src/program/main.cpp`), before any benchmark.
[[maybe_unused]] const bool kHeapKept = (platform::keepHeapForLargeLists(), true);

void settle() {
  for (;;) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) return;
  }
}

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

using rawstore::check;

void openStore() {
  platform::resetAllSingletons();
  MZChatStartup::configure();
  CoreDataManager::sharedInstance()->managedObjectContext();
}

std::string uidOf(long i) { return "buyer-" + std::to_string(i); }

// Conversations saved through the store (as the tab stores a page), then the messages written raw
// into the store's own table, spread over the conversations.
void fill(const std::filesystem::path& file, long conversations, long messages) {
  std::vector<nlohmann::json> rows;
  for (long i = 0; i < conversations; ++i) {
    MZUserMessageModel m;
    m.m_id = i + 1;
    m.fans_id = static_cast<std::int32_t>(i + 1);
    m.uid = uidOf(i);
    m.buyer_id = static_cast<std::int32_t>(8000 + i);
    m.fans_type = 1;
    m.message_unread_count = static_cast<std::int32_t>(i % 3);
    m.created_time = static_cast<std::int32_t>(kStart + i * 7 % conversations);
    m.message_type = "text";
    m.nickname = "客户" + std::to_string(i);
    m.content = "你好,龙井还有货吗? " + std::to_string(i);
    m.avatar = "https://img.example/avatar/" + std::to_string(i) + ".png";
    m.type = "weixin";
    m.register_type = "weixin";
    auto row = MZUserMessageModel::jsonModel().toJson(m);
    for (auto it = row.begin(); it != row.end();) it = it->is_null() ? row.erase(it) : std::next(it);
    rows.push_back(std::move(row));
  }
  bool saved = false;
  CoreDataManager::sharedInstance()->saveEntities(rows, "UserMessage", false, false,
                                                  [&](platform::Result<CoreDataManager::Objects> done) { saved = bool(done); });
  settle();
  for (int i = 0; i < 1000 && !saved; ++i) {
    usleep(10000);
    settle();
  }
  if (!saved) {
    std::fprintf(stderr, "the conversations were not saved\n");
    std::abort();
  }
  platform::resetAllSingletons();
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO MZChat (m_id, uid, team_id, created_time, content, message_type, transmit, "
                           "coherence) VALUES (?, ?, 0, ?, ?, 'text', ?, 0)",
                           -1, &insert, nullptr),
        db);
  for (long id = 1; id <= messages; ++id) {
    const std::string uid = uidOf(id % conversations);
    const std::string content = "消息 " + std::to_string(id);
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_text(insert, 2, uid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, kStart + id);
    sqlite3_bind_text(insert, 4, content.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, id % 2 ? "in" : "out", -1, SQLITE_STATIC);
    check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

struct FilledHome {
  std::filesystem::path path;
  std::filesystem::path store;
  std::filesystem::path reference;
  std::int64_t newest = 0;  // the latest time a push gave a conversation
  FilledHome(long conversations, long messages) {
    path = std::filesystem::temp_directory_path() /
           ("mz-inbox-bench-" + std::to_string(::getpid()) + "-" + std::to_string(conversations) + "-" + std::to_string(messages));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    platform::AppPaths::setHome(path);
    openStore();
    store = CoreDataManager::sharedInstance()->applicationDocumentsDirectory() / CoreDataManager::kStoreFileName;
    fill(store, conversations, messages);
    // The store keeps its file locked once it writes, so the reference reads a copy.
    reference = path / "reference.sqlite";
    std::filesystem::copy_file(store, reference);
  }
  ~FilledHome() { std::filesystem::remove_all(path); }
};

// The reference: every conversation row, newest first, every column read.
class RawInbox {
 public:
  explicit RawInbox(const std::filesystem::path& file) {
    check(sqlite3_open(file.c_str(), &db_), db_);
    rawstore::useStoreMode(db_);
    check(sqlite3_prepare_v2(db_, "SELECT * FROM UserMessage ORDER BY created_time DESC", -1, &read_, nullptr), db_);
    check(sqlite3_prepare_v2(db_, "UPDATE UserMessage SET created_time = ?, content = ? WHERE uid = ?", -1, &update_, nullptr), db_);
    conversations_ = std::make_unique<rawstore::Conversations>(db_);
  }
  ~RawInbox() {
    conversations_.reset();
    sqlite3_finalize(update_);
    sqlite3_finalize(read_);
    sqlite3_close(db_);
  }
  // The pushed message's change to its conversation, as the store made it.
  void update(const std::string& uid, std::int64_t time, const std::string& content) {
    sqlite3_bind_int64(update_, 1, time);
    sqlite3_bind_text(update_, 2, content.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(update_, 3, uid.c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(update_), db_);
    sqlite3_reset(update_);
  }
  // The store's floor for one message pushed while the customers tab is open, the SQL work the
  // program does for it (`rawstore::Conversations`) in one transaction. The dispatcher stores no
  // message then (the conversation's screen stores its own), so the floor inserts none. Answers the
  // columns written.
  std::size_t storeMessage(const std::string& uid, const rawstore::Values& pushed) {
    check(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), db_);
    const std::size_t written = conversations_->write(uid, pushed);
    check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_);
    return written;
  }
  // The rows read and the first row's uid.
  std::pair<long, std::string> read() {
    long rows = 0;
    std::string first;
    const int uidColumn = column("uid");
    while (sqlite3_step(read_) == SQLITE_ROW) {
      for (int c = 0, n = sqlite3_column_count(read_); c < n; ++c) benchmark::DoNotOptimize(sqlite3_column_text(read_, c));
      if (rows++ == 0 && uidColumn >= 0) first = reinterpret_cast<const char*>(sqlite3_column_text(read_, uidColumn));
    }
    sqlite3_reset(read_);
    return {rows, first};
  }

 private:
  int column(const char* name) {
    for (int c = 0, n = sqlite3_column_count(read_); c < n; ++c)
      if (std::string(sqlite3_column_name(read_, c)) == name) return c;
    return -1;
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  std::unique_ptr<rawstore::Conversations> conversations_;
};

// The tab's table as its screen sets it up: the inbox model is its data source, heights from it.
class Tab : public platform::TableViewDelegate {
 public:
  Tab() {
    model = std::make_shared<MZCustomerViewModel>();
    const auto bounds = platform::Screen::main().bounds();
    table = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 64 - 49));
    table->registerCell(MZCustomerMessageCell::kIdentifier, [](const std::string& id) { return std::make_shared<MZCustomerMessageCell>(id); });
  }
  void attach(const std::shared_ptr<Tab>& self) {
    table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(model));
    table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  }
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath ip) override { return model->cellHeightAtIndexPath(ip); }
  // The dispatcher's signals this tab hears while it is open.
  platform::Subscriptions listening;
  // The store read, then the rows in view made and laid out; the top row's uid.
  std::string redraw() {
    model->fetchCustomerMessagesInCacheWithResponse(nullptr);
    table->reloadData();
    table->layoutIfNeeded();
    const auto top = model->messageAtIndexPath({0, 0});
    return top ? top->uid : std::string();
  }
  std::shared_ptr<MZCustomerViewModel> model;
  std::shared_ptr<platform::TableView> table;
};

std::shared_ptr<Tab> makeTab() {
  auto tab = std::make_shared<Tab>();
  tab->attach(tab);
  return tab;
}

FilledHome& home(long conversations, long messages) {
  static std::map<std::pair<long, long>, std::unique_ptr<FilledHome>> filled;
  auto& h = filled[{conversations, messages}];
  if (!h) h = std::make_unique<FilledHome>(conversations, messages);
  platform::AppPaths::setHome(h->path);
  return *h;
}

void report(benchmark::State& state, double tab, double reference) {
  const double n = static_cast<double>(state.iterations());
  state.counters["tab_ms"] = tab / n * 1e3;
  state.counters["reference_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0 ? tab / reference : 0;
  machine::note(state);
}

// The tab opening: a fresh store connection and model, against a fresh raw connection. With
// `caches` 1 the process's lasting caches the rows use (the date formatter, the default avatar) are
// made before, as the running program has them once any screen used them; with 0 every iteration
// pays for making them, as the first screen of a process to use them does.
void InboxOpen(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  platform::setLogSink([](platform::LogLevel, std::string_view) {});
  const long conversations = state.range(0);
  const bool warm = state.range(2) != 0;
  auto& filled = home(conversations, state.range(1));
  using Clock = std::chrono::steady_clock;
  double tabSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    openStore();
    if (warm) {
      MZDateParser::sharedInstance();
      MZColorManager::imageForDefaultAvatar();
    }
    auto tab = makeTab();
    RawInbox raw(filled.reference);
    const auto t0 = Clock::now();
    const std::string top = tab->redraw();
    const auto t1 = Clock::now();
    const auto [rows, rawTop] = raw.read();
    const auto t2 = Clock::now();
    if (static_cast<long>(tab->model->messagesCount()) != conversations || rows != conversations || top != rawTop ||
        tab->table->visibleCells().empty()) {
      state.SkipWithError("the inbox and its reference differ");
      break;
    }
    const double tabTime = std::chrono::duration<double>(t1 - t0).count();
    tabSeconds += tabTime;
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(tabTime);
  }
  report(state, tabSeconds, referenceSeconds);
  platform::resetAllSingletons();
}

// The chat back end's reply of `conversations` conversations, the rows `fill` stored, the first
// one's content marked so that the tab's showing of this reply tells from its stored copy's.
std::string inboxReply(long conversations, const std::string& mark) {
  nlohmann::json list = nlohmann::json::array();
  long newest = 0;
  for (long i = 0; i < conversations; ++i) {
    if (i * 7 % conversations > newest * 7 % conversations) newest = i;
    list.push_back({{"m_id", i + 1}, {"fans_id", i + 1}, {"uid", uidOf(i)}, {"buyer_id", 8000 + i}, {"external_id", 0},
                    {"fans_type", 1}, {"admin_id", 0}, {"message_unread_count", i % 3},
                    {"created_time", kStart + i * 7 % conversations}, {"message_type", "text"}, {"comment", ""},
                    {"nickname", "客户" + std::to_string(i)}, {"content", "你好,龙井还有货吗? " + std::to_string(i)},
                    {"avatar", "https://img.example/avatar/" + std::to_string(i) + ".png"}, {"type", "weixin"},
                    {"register_type", "weixin"}});
  }
  // The newest conversation is the one the tab shows first.
  if (conversations > 0) list[static_cast<std::size_t>(newest)]["content"] = mark;
  return nlohmann::json{{"code", 0}, {"msg", ""}, {"data", {{"count", conversations}, {"data_list", std::move(list)}}}}.dump();
}

// The customers tab (`MZCustomerViewController`, its list binding, the model's page road, the
// table) loading its first page when the chat back end answers with every conversation at once,
// over HTTP on loopback, with the store holding the same conversations: from the load asked until
// the tab shows the reply's rows, laid out. Page 1 shows the stored copy first (the store read is
// part of it), then the reply's rows. The reference in the same iteration is the model's own opening
// of the stored rows (InboxOpen's tab side). `stored_ms` is the load's first part, up to the stored
// copy shown; the store's rewrite with the reply's rows, in the background, is waited for untimed.
void InboxReply(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  platform::setLogSink([](platform::LogLevel, std::string_view) {});
  const long conversations = state.range(0);
  home(conversations, state.range(1));
  std::string reply;
  // The server's copy of the reply for the iteration's page request, made before its clock starts:
  // copying 35 MB into fresh memory is no work of the program's.
  std::string ready;
  std::mutex replyLock;
  std::atomic<long> pagesAsked{0};
  localplatform::LoopbackHttpServer gateway([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path.find("chat/fans/list") != std::string::npos) {
      ++pagesAsked;
      std::lock_guard hold(replyLock);
      // With a charset the server sends the body as it is: its compression of 35 MB at its highest
      // level would take the server seconds, which is no work of the program's.
      if (ready.empty()) ready = reply;
      response.body.swap(ready);
      response.set_header("Content-Type", "application/json; charset=utf-8");
      return;
    }
    response.set_content(R"({"code":0,"msg":"","data":{"count":0,"data_list":[]}})", "application/json");
  });
  using Clock = std::chrono::steady_clock;
  double tabSeconds = 0, storedSeconds = 0, referenceSeconds = 0;
  long round = 0;
  for (auto _ : state) {
    const std::string mark = "第" + std::to_string(++round) + "轮";
    {
      std::lock_guard hold(replyLock);
      reply = inboxReply(conversations, mark);
      ready = reply;
    }
    platform::resetAllSingletons();
    MZChatWiring::wire();
    CoreDataManager::sharedInstance()->managedObjectContext();
    auto config = MZServerConfig::current();
    config.gatewayBase = gateway.baseUrl();
    config.openApiBase = gateway.baseUrl();
    config.chatApiBase = gateway.baseUrl();
    MZServerConfig::set(config);
    MZKeyChainController::sharedInstance()->setToken("0123456789abcdef0123456789abcdef01234567");
    MZKeyChainController::putTeamWithName("店铺", 7, 1);
    auto controller = std::make_shared<MZCustomerViewController>();
    controller->view();
    controller->tableview->layoutIfNeeded();
    settle();
    const long asked = pagesAsked;
    auto shown = [&] {
      return pagesAsked > asked && static_cast<long>(controller->viewModel->messagesCount()) == conversations &&
             controller->viewModel->customerMessages.front()->content == mark;
    };
    const auto t0 = Clock::now();
    controller->loadDataFromServer(true, true);
    const auto t1 = Clock::now();
    const bool done = platform::RunLoop::main().runUntil(shown, std::chrono::seconds(120));
    controller->tableview->layoutIfNeeded();
    const auto t2 = Clock::now();
    if (!done || controller->tableview->visibleCells().empty()) {
      std::fprintf(stderr, "asked %ld rows %zu top %s\n", static_cast<long>(pagesAsked - asked), controller->viewModel->messagesCount(),
                   controller->viewModel->messagesCount() ? controller->viewModel->customerMessages.front()->content.c_str() : "");
      state.SkipWithError("the tab does not show the reply's conversations");
      break;
    }
    // The store's rewrite with the reply's rows, then the reference: the model's opening of them.
    controller.reset();
    platform::DispatchQueue::drainAll();
    settle();
    openStore();
    auto tab = makeTab();
    const auto t3 = Clock::now();
    tab->redraw();
    const auto t4 = Clock::now();
    if (static_cast<long>(tab->model->messagesCount()) != conversations || tab->model->customerMessages.front()->content != mark) {
      state.SkipWithError("the store does not hold the reply's conversations");
      break;
    }
    const double tabTime = std::chrono::duration<double>(t2 - t0).count();
    tabSeconds += tabTime;
    storedSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t4 - t3).count();
    state.SetIterationTime(tabTime);
  }
  report(state, tabSeconds, referenceSeconds);
  state.counters["stored_ms"] = storedSeconds / static_cast<double>(state.iterations()) * 1e3;
  gateway.stop();
  platform::resetAllSingletons();
}

// A pushed message's conversation row, as the dispatcher makes it from the line and as it saved it.
std::shared_ptr<MZUserMessageModel> pushedRow(const std::string& uid, std::int64_t time) {
  auto row = std::make_shared<MZUserMessageModel>();
  row->uid = uid;
  row->created_time = static_cast<std::int32_t>(time);
  row->content = "新消息";
  return row;
}

// A pushed message with the customers tab open, on the main loop, as the dispatcher and the tab
// take it: once the store has the change (untimed), the unread total takes the stored count
// (`takeStoredCount`) and the dispatcher tells of it (`conversationChanged`), the inbox model
// places the saved row in its list as it hears the event and hands that one move to the table in
// the loop's next turn, and the table follows it as the tab's
// handler does and lays out the rows in view. Against one raw UPDATE of that conversation's row (what the store must do for the push at
// least), both connections warm. The conversation pushed walks the whole inbox, so most pushes move
// a row from deep in the list.
void PushedToTop(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  platform::setLogSink([](platform::LogLevel, std::string_view) {});
  const long conversations = state.range(0);
  auto& filled = home(conversations, state.range(1));
  openStore();
  auto tab = makeTab();
  tab->redraw();
  auto dispatcher = std::make_shared<MZSocketManager>();
  auto& lists = MZMessageDataManager::sharedInstance();
  tab->model->becomeTheInbox();
  long moves = 0;
  tab->model->listenTo(*dispatcher, [&](const MZCustomerViewModel::ListChange& change) {
    if (change.from && change.to) ++moves;
    tab->model->showChange(*tab->table, change);
    tab->table->layoutIfNeeded();
  });
  RawInbox raw(filled.reference);
  using Clock = std::chrono::steady_clock;
  double tabSeconds = 0, referenceSeconds = 0;
  std::int64_t& now = filled.newest;
  now = std::max(now, kStart + conversations + 1);
  long next = 0;
  std::string last;
  for (auto _ : state) {
    const std::string uid = uidOf(next);
    next = (next + 7919) % conversations;
    ++now;
    state.PauseTiming();
    bool stored = false;
    CoreDataManager::sharedInstance()->updateEntity("UserMessage", {{"created_time", now}, {"content", "新消息"}}, {{"uid", uid}},
                                                    [&](platform::Result<void> done) {
                                                      stored = bool(done);
                                                      if (!done) std::fprintf(stderr, "%s\n", done.error().describe().c_str());
                                                    });
    settle();
    for (int i = 0; i < 1000 && !stored; ++i) {
      usleep(1000);
      settle();
    }
    state.ResumeTiming();
    const auto t2 = Clock::now();
    const auto saved = pushedRow(uid, now);
    lists.takeStoredCount(saved, saved->message_unread_count);
    dispatcher->conversationChanged.send({saved, false});
    platform::RunLoop::main().runPending();
    const auto t3 = Clock::now();
    raw.update(uid, now, "新消息");
    const auto t4 = Clock::now();
    const auto top = tab->model->messageAtIndexPath({0, 0});
    if (!stored || !top || top->uid != uid || static_cast<long>(tab->model->messagesCount()) != conversations) {
      std::fprintf(stderr, "stored %d top %s uid %s\n", stored, top ? top->uid.c_str() : "", uid.c_str());
      state.SkipWithError("the pushed conversation is not on top");
      break;
    }
    last = uid;
    const double tabTime = std::chrono::duration<double>(t3 - t2).count();
    tabSeconds += tabTime;
    referenceSeconds += std::chrono::duration<double>(t4 - t3).count();
    state.SetIterationTime(tabTime);
  }
  // The raw copy followed every push: it agrees with the tab on the number and the first row.
  if (const auto [rows, rawTop] = raw.read(); rows != conversations || (!last.empty() && rawTop != last))
    state.SkipWithError("the raw copy and the tab differ");
  report(state, tabSeconds, referenceSeconds);
  // Every push after the first is a move the table follows, not a reload.
  state.counters["moved"] = static_cast<double>(moves) / static_cast<double>(state.iterations());
  tab.reset();
  dispatcher.reset();
  platform::resetAllSingletons();
}

// The values a pushed message (its body as the server sends it) brings its conversation's row, as
// the dispatcher makes them.
rawstore::Values pushedValues(const nlohmann::json& body) {
  rawstore::Values values;
  for (const char* column : {"m_id", "fans_id", "external_id", "created_time"}) values.emplace_back(column, body.at(column).get<std::int64_t>());
  for (const char* column : {"nickname", "content", "message_type", "register_type"}) values.emplace_back(column, body.at(column).get<std::string>());
  values.emplace_back("fans_type", std::int64_t{body.at("register_type") == "weixin" ? 1 : 0});
  values.emplace_back("message_unread_count", rawstore::MoreUnread{});
  return values;
}

// The whole road of one pushed message with the customers tab open, as the program wires it: the
// line handed to the socket client (its parse and routing, `MZIMMobFX::handleLine`,
// `MZSocketManager::handleReceiveMessage`), the dispatcher's store batch and save on its queue, the
// hand-overs between the main loop and the store's thread, the unread total reported to the
// program's badge (`MZChatWiring`: the push manager's flag, its stored copy, "UnreadNotification"),
// until the open tab has moved the row and laid out the table; the main loop waits between turns as
// the program's does. Against the store's floor for that work, the SQL work the program does
// (`RawInbox::storeMessage`: the row read, the columns the message changes written, one
// transaction, the store's locking mode), in the same iteration. The conversation pushed walks
// the whole inbox, as in PushedToTop.
//
// An iteration is a round of `kPushesAnIteration` pushes, road and floor alike, and its time the
// round's road. Counted a push an iteration, a repetition whose first probe met a stall of the shared
// disk (a WAL checkpoint's sync that takes 100 ms and more while other programs write) held only a
// handful of pushes, and that one stall, on whichever side it fell, decided its ratio. A round holds
// several checkpoints on each side, and a repetition at least one round; the smoke run's one
// iteration is one round.
constexpr int kPushesAnIteration = 1000;
void PushRoad(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  platform::setLogSink([](platform::LogLevel, std::string_view) {});
  const long conversations = state.range(0);
  auto& filled = home(conversations, state.range(1));
  platform::resetAllSingletons();
  MZChatWiring::wire();
  CoreDataManager::sharedInstance()->managedObjectContext();
  auto tab = makeTab();
  tab->redraw();
  auto client = std::make_shared<MZIMMobFX>();
  auto dispatcher = std::make_shared<MZSocketManager>();
  client->setDelegate(dispatcher);
  // The customers tab in front: the inbox is shown.
  tab->listening.add(dispatcher->showScreen(std::nullopt));
  tab->model->becomeTheInbox();
  std::string awaited;
  bool shown = false;
  tab->model->listenTo(*dispatcher, [&](const MZCustomerViewModel::ListChange& change) {
    tab->model->showChange(*tab->table, change);
    tab->table->layoutIfNeeded();
    const auto top = tab->model->messageAtIndexPath({0, 0});
    shown = shown || (top && top->uid == awaited && top->created_time == static_cast<std::int32_t>(filled.newest));
  });
  RawInbox raw(filled.reference);
  using Clock = std::chrono::steady_clock;
  double roadSeconds = 0, floorSeconds = 0, roadCpuSeconds = 0, floorCpuSeconds = 0;
  // The store queue's idling over the timed pushes: how often it watched for the next batch, caught
  // it awake, or slept (each sleep a wake to pay).
  const platform::IdleCounts idleBefore = dispatcher->queue().idleCounts();
  // And the main loop's, as it waits for the batch's answer.
  const platform::IdleCounts loopBefore = platform::RunLoop::main().idleCounts();
  std::int64_t& now = filled.newest;
  now = std::max(now, kStart + conversations + 1);
  static std::int64_t messageId = 10'000'000;
  long next = 0;
  std::size_t written = 0;
  bool failed = false;
  for (auto _ : state) {
    double roundSeconds = 0;
    for (int push = 0; push < kPushesAnIteration && !failed; ++push) {
      const std::string uid = uidOf(next);
      next = (next + 7919) % conversations;
      ++now;
      ++messageId;
      const nlohmann::json body = {{"info_type", "message"}, {"m_id", messageId}, {"mp_id", 1}, {"fans_id", 1}, {"uid", uid},
                                   {"external_id", 0}, {"register_type", "weixin"}, {"admin_id", 0}, {"is_autoreply", 0},
                                   {"is_star", 0}, {"created_time", now}, {"nickname", "客户"}, {"content", "新消息"},
                                   {"message_type", "text"}, {"resource_url", ""}, {"memo", ""}, {"transmit", "in"},
                                   {"manager_id", 0}};
      const std::string line = nlohmann::json{{"reqType", 5}, {"status", 0}, {"user_mid", messageId}, {"body", body.dump()}}.dump();
      const auto pushed = pushedValues(body);
      awaited = uid;
      shown = false;
      const double cpu0 = processCpuSeconds();
      const auto t0 = Clock::now();
      client->handleLine(line);
      const bool done = platform::RunLoop::main().runUntil([&] { return shown; }, std::chrono::seconds(10));
      const auto t1 = Clock::now();
      const double cpu1 = processCpuSeconds();
      roadCpuSeconds += cpu1 - cpu0;
      // The floor's clock starts after the road's CPU is read: that read is neither side's work.
      const auto f0 = Clock::now();
      written += raw.storeMessage(uid, pushed);
      const auto t2 = Clock::now();
      floorCpuSeconds += processCpuSeconds() - cpu1;
      if (!done || static_cast<long>(tab->model->messagesCount()) != conversations) {
        state.SkipWithError("the pushed conversation is not on top");
        failed = true;
        break;
      }
      const double road = std::chrono::duration<double>(t1 - t0).count();
      roundSeconds += road;
      floorSeconds += std::chrono::duration<double>(t2 - f0).count();
    }
    if (failed) break;
    roadSeconds += roundSeconds;
    state.SetIterationTime(roundSeconds);
  }
  // Per push.
  const double n = static_cast<double>(state.iterations()) * kPushesAnIteration;
  state.counters["pushes"] = n;
  state.counters["road_ms"] = roadSeconds / n * 1e3;
  state.counters["floor_ms"] = floorSeconds / n * 1e3;
  state.counters["ratio"] = floorSeconds > 0 ? roadSeconds / floorSeconds : 0;
  // The columns the floor wrote a push: the message's three (its id, time and the unread count)
  // once the walk has come round, more on a conversation's first push.
  state.counters["floor_columns"] = static_cast<double>(written) / n;
  // The process's CPU time over the road (every thread's: the store's batch, the loop's watch).
  state.counters["road_cpu_ms"] = roadCpuSeconds / n * 1e3;
  // The same for the floor, and the two CPU times set against each other: on a loaded machine both
  // sides wait for a CPU, so the wall ratio swings where this one holds.
  state.counters["floor_cpu_ms"] = floorCpuSeconds / n * 1e3;
  state.counters["cpu_ratio"] = floorCpuSeconds > 0 ? roadCpuSeconds / floorCpuSeconds : 0;
  const platform::IdleCounts idleAfter = dispatcher->queue().idleCounts();
  state.counters["queue_caught"] = static_cast<double>(idleAfter.caught - idleBefore.caught) / n;
  state.counters["queue_sleeps"] = static_cast<double>(idleAfter.sleeps - idleBefore.sleeps) / n;
  state.counters["queue_watches"] = static_cast<double>(idleAfter.watches - idleBefore.watches) / n;
  const platform::IdleCounts loopAfter = platform::RunLoop::main().idleCounts();
  state.counters["loop_caught"] = static_cast<double>(loopAfter.caught - loopBefore.caught) / n;
  state.counters["loop_sleeps"] = static_cast<double>(loopAfter.sleeps - loopBefore.sleeps) / n;
  state.counters["loop_watches"] = static_cast<double>(loopAfter.watches - loopBefore.watches) / n;
  machine::note(state);
  settle();
  tab.reset();
  dispatcher.reset();
  client.reset();
  platform::resetAllSingletons();
}

// How the open tab hears of the dispatcher's saves.
enum Listening { kTabClosed = 0, kEveryLine = 1, kInbox = 2 };

// A burst of pushed lines over `customers` conversations (the chat benchmark's), handed to the socket
// client in main-loop turns as a socket read does, into an empty store, with the customers tab open
// or not. `kEveryLine` reloads the table on each saved line, as the tab used to; `kInbox` is the inbox model's own listener. Wall time until every line is
// stored and the tab shows every conversation; the raw SQLite reference runs in the same iteration.
void BurstWithTabOpen(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  platform::setLogSink([](platform::LogLevel, std::string_view) {});
  const int customers = static_cast<int>(state.range(0));
  const auto listening = static_cast<Listening>(state.range(1));
  const chatburst::HeldLines lines(customers);
  double linesPerSecond = 0;
  chatburst::Reference reference;
  long reloads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto path = std::filesystem::temp_directory_path() / ("mz-inbox-burst-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    platform::AppPaths::setHome(path);
    openStore();
    auto client = std::make_shared<MZIMMobFX>();
    auto manager = std::make_shared<MZSocketManager>();
    client->setDelegate(manager);
    std::shared_ptr<Tab> tab;
    reloads = 0;
    if (listening != kTabClosed) {
      tab = makeTab();
      tab->redraw();
      tab->listening.add(manager->showScreen(std::nullopt));
      // What the tab's handler does: the table follows the change, then lays out the rows in view.
      auto reload = [weak = std::weak_ptr<Tab>(tab), &reloads](const MZCustomerViewModel::ListChange& change) {
        auto open = weak.lock();
        if (!open) return;
        ++reloads;
        open->model->showChange(*open->table, change);
        open->table->layoutIfNeeded();
      };
      if (listening == kEveryLine) {
        // The model follows the event; the table is reloaded for every line, as it was before.
        tab->model->listenTo(*manager, nullptr);
        tab->listening.add(manager->conversationChanged.subscribe([reload](const MZSocketManager::ConversationChange& change) {
          reload(MZCustomerViewModel::ListChange{change.waiting, std::nullopt, std::nullopt});
        }));
      } else {
        tab->model->becomeTheInbox();
        tab->model->listenTo(*manager, reload);
      }
    }
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    chatburst::handOver(*client, lines);
    settle();
    state.PauseTiming();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    linesPerSecond = chatburst::kLines / took.count();
    if (tab && static_cast<int>(tab->model->messagesCount()) != customers) {
      state.SkipWithError("the tab does not show every conversation");
      break;
    }
    tab.reset();
    manager.reset();
    reference = chatburst::referenceAfter(customers, path, lines);
    state.ResumeTiming();
  }
  chatburst::report(state, linesPerSecond, reference);
  state.counters["reloads"] = static_cast<double>(reloads);
}

// The process's resident memory (`VmRSS:`) or its peak since the last reset (`VmHWM:`), in MB.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double memoryMB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
  }
  return 0;
}

// BurstWithTabOpen's burst as the program meets it: the lines written by the chat server on
// loopback and read by the program's socket, stored by the dispatcher, followed by the open
// customers tab, with the program's badge wired (`MZChatWiring`: the push manager's flags, their
// stored copy, "UnreadNotification") and the shell's tab bar hearing it and asking the gateway
// (HTTP on loopback) for its marks. Wall time from the first byte written until every line is
// stored and counted in the unread total and the tab shows every conversation. The reference in
// the same iteration is BurstWithTabOpen's road (the same lines handed to the socket client, the
// same tab open), and the reference of the chat benchmark (the parse and the store work apart)
// beside both.
void BurstThroughTheProgram(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  platform::setLogSink([](platform::LogLevel, std::string_view) {});
  const int customers = static_cast<int>(state.range(0));
  const chatburst::HeldLines lines(customers);
  using Clock = std::chrono::steady_clock;
  double programSeconds = 0, roadSeconds = 0, peak = 0, before = 0;
  chatburst::Reference reference;
  long stampAnswers = 0;
  const auto path = std::filesystem::temp_directory_path() / ("mz-program-burst-" + std::to_string(::getpid()));
  auto freshHome = [&] {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    platform::AppPaths::setHome(path);
    platform::resetAllSingletons();
    MZChatWiring::wire();
    CoreDataManager::sharedInstance()->managedObjectContext();
  };
  auto openInbox = [](MZSocketManager& manager) {
    auto tab = makeTab();
    tab->redraw();
    tab->model->becomeTheInbox();
    tab->model->listenTo(manager, [weak = std::weak_ptr<Tab>(tab)](const MZCustomerViewModel::ListChange& change) {
      auto open = weak.lock();
      if (!open) return;
      open->model->showChange(*open->table, change);
      open->table->layoutIfNeeded();
    });
    return tab;
  };
  for (auto _ : state) {
    state.PauseTiming();
    // The program: servers on loopback, a signed-in session with a shop, the tab bar and the tab.
    freshHome();
    std::atomic<long> answered{0};
    const std::string stamps = nlohmann::json{{"response",
                                               {{"shop_stamp", false}, {"shop_num", 0}, {"fans_stamp", true}, {"fans_unread_num", 0},
                                                {"fans_wait_num", 0}, {"market_stamp", false}, {"market_num", 0},
                                                {"more_stamp", false}, {"more_num", 0}}}}
                                   .dump();
    localplatform::LoopbackHttpServer gateway([&](const httplib::Request&, httplib::Response& response) {
      ++answered;
      response.set_content(stamps, "application/json");
    });
    auto chat = std::make_unique<mztest::ChatTestServer>();
    auto config = MZServerConfig::current();
    config.gatewayBase = gateway.baseUrl();
    config.openApiBase = gateway.baseUrl();
    config.chatApiBase = gateway.baseUrl();
    config.chatSocketHost = chat->host();
    config.chatSocketPort = chat->port();
    MZServerConfig::set(config);
    MZKeyChainController::sharedInstance()->setToken("0123456789abcdef0123456789abcdef01234567");
    MZKeyChainController::putTeamWithName("店铺", 7, 1);
    // Another admin than the lines' writers (admin 0): every line is unread.
    MZKeyChainController::putAccountWithName(std::string("13800000000"));
    MZKeyChainController::putNickName(std::string("店员"), 9);
    platform::UserDefaults::standard().set("UserLevel", 0);
    auto main = std::make_shared<MZMainViewController>();
    main->view();
    auto manager = MZSocketManager::sharedInstance();
    auto tab = openInbox(*manager);
    tab->listening.add(manager->showScreen(std::nullopt));
    if (!platform::RunLoop::main().runUntil([&] { return MZIMMobFX::sharedInstance()->connectionStatus() == 1 && chat->requests(7).size() == 1; },
                                            std::chrono::seconds(10))) {
      state.SkipWithError("the program's chat socket did not connect");
      break;
    }
    // At rest, and until the loop has looked at the heap as the program's loop does between bursts:
    // what the repetitions before let go is handed back, not carried into this one's start.
    const auto* heapReturn = platform::RunLoop::main().heapReturn();
    const auto looks = heapReturn ? heapReturn->looks() : 0;
    platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    if (heapReturn) {
      platform::RunLoop::main().runUntil([&] { return heapReturn->looks() > looks; }, std::chrono::seconds(3));
    }
    const long answersBefore = answered;
    auto& lists = MZMessageDataManager::sharedInstance();
    resetPeakMemory();
    before = memoryMB("VmRSS:");
    const auto start = Clock::now();
    state.ResumeTiming();
    // Written from the lines as the benchmark holds them: the server keeps no copy.
    chat->send(lines.wire());
    const bool done = platform::RunLoop::main().runUntil(
        [&] {
          return lists.messages_unread_chat().value_or(0) == chatburst::kLines &&
                 static_cast<int>(tab->model->messagesCount()) == customers;
        },
        std::chrono::seconds(120));
    state.PauseTiming();
    programSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    peak = std::max(peak, memoryMB("VmHWM:"));
    stampAnswers = answered - answersBefore;
    if (!done || !APNSManager::sharedInstance().hasMessageNotification()) {
      state.SkipWithError("the burst was not stored, counted and shown");
      break;
    }
    manager->disconnectSocket();
    tab.reset();
    main.reset();
    manager.reset();
    chat.reset();
    gateway.stop();

    // BurstWithTabOpen's road: the same lines handed to the socket client, the same tab open.
    freshHome();
    {
      auto client = std::make_shared<MZIMMobFX>();
      auto direct = std::make_shared<MZSocketManager>();
      client->setDelegate(direct);
      auto open = openInbox(*direct);
      open->listening.add(direct->showScreen(std::nullopt));
      const auto t0 = Clock::now();
      chatburst::handOver(*client, lines);
      settle();
      roadSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
      if (static_cast<int>(open->model->messagesCount()) != customers) {
        state.SkipWithError("the tab does not show every conversation");
        break;
      }
    }
    reference = chatburst::referenceAfter(customers, path, lines);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["program_s"] = programSeconds / n;
  state.counters["road_s"] = roadSeconds / n;
  state.counters["ratio"] = roadSeconds > 0 ? programSeconds / roadSeconds : 0;
  chatburst::noteReference(state, reference);
  // The process at its peak and before the first line: the lines (43 MB, held once and written by
  // the chat server from the same buffer) live in this process too.
  state.counters["peak_mb"] = peak;
  state.counters["start_mb"] = before;
  state.counters["stamp_requests"] = static_cast<double>(stampAnswers);
  machine::note(state);
}

}  // namespace

BENCHMARK(BurstThroughTheProgram)->ArgName("customers")->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BurstWithTabOpen)
    ->ArgNames({"customers", "tab"})
    ->Args({1000, kTabClosed})
    ->Args({1000, kEveryLine})
    ->Args({1000, kInbox})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InboxOpen)
    ->ArgNames({"conversations", "messages", "caches"})
    ->Args({1000, 10000, 0})
    ->Args({1000, 10000, 1})
    ->Args({1000, 100000, 1})
    ->Args({10000, 100000, 1})
    ->Args({100000, 100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InboxReply)
    ->ArgNames({"conversations", "messages"})
    ->Args({1000, 10000})
    ->Args({100000, 100000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PushRoad)
    ->ArgNames({"conversations", "messages"})
    ->Args({1000, 10000})
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({100000, 100000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PushedToTop)
    ->ArgNames({"conversations", "messages"})
    ->Args({1000, 10000})
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({100000, 100000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
