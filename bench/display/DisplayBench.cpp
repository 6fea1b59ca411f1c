// What the program shows of a screen. The text display's print of one screen of a long list,
// scrolled to its end as `more` leaves it (the goods list's rows and the trade list's sections, one
// per trade), against the print of the same list holding 20. The screen picture (`png`) with real
// glyphs against the same picture with the font-metrics model's boxes. One page of each list printed
// with the display's checks (sight, covering, reach) against the same print without them. Each is
// measured beside its reference in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "goods/lists/screens/MZProductCell.h"
#include "orders/screens/MZOrderBaseViewController.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/FreeTypeGlyphs.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

constexpr long kReferenceRows = 20;

void settle() {
  for (int round = 0; round < 1000; ++round) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) return;
  }
}

struct World {
  World() {
    home = std::filesystem::temp_directory_path() / ("mz-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(home);
    platform::AppPaths::setHome(home);
    platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
    platform::setLogSink([](platform::LogLevel, std::string_view) {});
    platform::Screen::main().setScale(2);
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  std::filesystem::path home;
};

World& world() {
  static World w;
  return w;
}

// The goods list's rows as its screen makes them: one MZProductCell a row, filled from an item.
class GoodsList : public platform::ViewController, public platform::TableViewDataSource {
 public:
  explicit GoodsList(long rows) {
    for (long i = 0; i < rows; ++i) {
      MZProductModel p;
      p.num_iid = static_cast<std::int32_t>(i + 1);
      p.title = "棉麻衬衫 " + std::to_string(i + 1);
      p.price = "19.90";
      p.num = 12;
      p.sold_num = 3;
      items_.push_back(std::move(p));
    }
  }
  void loadView() override {
    ViewController::loadView();
    const auto bounds = platform::Screen::main().bounds();
    view()->setFrame(bounds);
    table = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height()));
    table->setRowHeight(MZProductCell::kHeight);
    table->registerCell(MZProductCell::kIdentifier, [](const std::string&) { return std::make_shared<MZProductCell>(); });
    view()->addSubview(table);
  }
  void viewDidLoad() override {
    table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(
        std::static_pointer_cast<GoodsList>(shared_from_this())));
    table->reloadData();
  }
  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(items_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& t, platform::IndexPath ip) override {
    auto cell = std::static_pointer_cast<MZProductCell>(t.dequeueReusableCell(MZProductCell::kIdentifier, ip));
    cell->setViewsByProduct(items_[static_cast<std::size_t>(ip.row)]);
    return cell;
  }
  std::shared_ptr<platform::TableView> table;

 private:
  std::vector<MZProductModel> items_;
};

class TradeList : public MZOrderBaseViewController {
 public:
  void refreshAction() override {}
};

// A paid trade of two goods with its buttons, as a page of the trade list brings it.
const char* const kTrade = R"json({"tid": "E20260101000000000000001", "outer_tid": "W1", "num": 3, "type": "FIXED", "feedback_num": 0, "created": "2026-01-01 09:00:00", "pay_time": "2026-01-01 10:00:00", "payment": "59.80", "post_fee": "0.00", "status_str": "待发货", "buy_way_str": "微信支付", "receiver_name": "李四", "receiver_mobile": "13900000000", "receiver_state": "浙江省", "receiver_city": "杭州市", "receiver_district": "西湖区", "receiver_address": "文三路1号", "buyer_message": "请尽快发货", "trade_memo": "", "fans_info": {"fans_id": "-1", "fans_nickname": "小李", "fans_type": 1, "buyer_id": "88"}, "orders": [{"num": 2, "num_iid": 301, "oid": 9001, "payment": "39.80", "pic_thumb_path": "https://img.example/301_t.jpg", "price": "19.90", "sku_properties_name": "颜色:白;尺码:M", "title": "棉麻衬衫", "total_fee": "39.80", "allow_send": true, "is_send": false}, {"num": 1, "num_iid": 302, "oid": 9002, "payment": "20.00", "pic_thumb_path": "https://img.example/302_t.jpg", "price": "20.00", "sku_properties_name": "", "title": "分销水杯", "total_fee": "20.00", "state_str": "退款中", "allow_send": false, "is_send": false}], "button_list": [{"tool_icon": "", "tool_title": "发货", "tool_value": "", "new_sign": 0, "tool_type": "goto_native:trade_send_goods", "tool_parameter": "{}"}, {"tool_icon": "", "tool_title": "备注", "tool_value": "", "new_sign": 0, "created_time": "2026-01-01", "tool_type": "goto_native:trade_memo", "tool_parameter": "{}"}]})json";

MZOrderModel tradeModel(long index) {
  static const MZOrderModel base = [] {
    auto model = platform::fromJson<MZOrderModel>(nlohmann::json::parse(kTrade));
    if (!model) {
      std::fprintf(stderr, "trade: %s\n", model.error().describe().c_str());
      std::abort();
    }
    return std::move(*model);
  }();
  MZOrderModel trade = base;
  trade.tid = "E2026010100000000000" + std::to_string(index);
  return trade;
}

// A list screen in a window of its own, scrolled to the end of its list.
struct Shown {
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::TableView> table;

  void show(const std::shared_ptr<platform::ViewController>& screen) {
    window->setRootViewController(platform::NavigationController::make(screen));
    window->makeKeyAndVisible();
    settle();
  }
  void toTheEnd() {
    const double bottom = std::max(0.0, table->contentSize().height - table->bounds().height());
    table->setContentOffset({0, bottom});
    window->layoutIfNeeded();
    settle();
  }
  // Scrolled to the top, its rows laid below the navigation bar: nothing lies under the bar, which
  // the print with checks leaves out and the plain print does not.
  void clearOfTheBar() {
    const double barBottom = platform::Screen::kStatusBarHeight + platform::Screen::kNavigationBarHeight;
    const double tableTop = table->convertRect(table->bounds(), nullptr).y();
    auto inset = table->contentInset();
    inset.top = std::max(inset.top, barBottom - tableTop);
    table->setContentInset(inset);
    table->setContentOffset({0, -inset.top});
    window->layoutIfNeeded();
    settle();
  }
  std::string print() {
    window->makeKeyAndVisible();
    return platform::screen::ScreenText::capture().text();
  }
};

std::unique_ptr<Shown> goodsList(long rows) {
  auto shown = std::make_unique<Shown>();
  auto screen = std::make_shared<GoodsList>(rows);
  shown->show(screen);
  shown->table = screen->table;
  shown->toTheEnd();
  return shown;
}

std::unique_ptr<Shown> tradeList(long trades) {
  auto shown = std::make_unique<Shown>();
  auto screen = std::make_shared<TradeList>();
  shown->show(screen);
  for (long i = 0; i < trades; ++i) screen->orderlistArray.push_back(std::make_shared<MZOrderModel>(tradeModel(i)));
  screen->reloadTableview();
  shown->table = screen->tableView;
  shown->toTheEnd();
  return shown;
}

// One print timed beside another in each iteration: each side is made ready untimed, then
// printed; a print reading otherwise than it first did stops the run. The iteration's time is the
// first side's; both sides' times and their ratio are counters.
struct Side {
  std::string name;
  std::function<void()> ready;
  std::function<std::string()> print;
  std::string expected;
  double seconds = 0;
};

void timeSides(benchmark::State& state, Side& first, Side& second) {
  using Clock = std::chrono::steady_clock;
  auto timed = [](Side& side, double& seconds) {
    side.ready();
    const auto t0 = Clock::now();
    auto text = side.print();
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(text);
    return text == side.expected;
  };
  for (auto _ : state) {
    double a = 0, b = 0;
    if (!timed(first, a) || !timed(second, b)) {
      state.SkipWithError("the print changed between runs");
      break;
    }
    first.seconds += a;
    second.seconds += b;
    state.SetIterationTime(a);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters[first.name + "_us"] = first.seconds / n * 1e6;
  state.counters[second.name + "_us"] = second.seconds / n * 1e6;
  state.counters["ratio"] = second.seconds > 0 ? first.seconds / second.seconds : 0;
}

std::string print() { return platform::screen::ScreenText::capture().text(); }

// The long list's print against the list of 20.
template <class Make>
void PrintAgainstTwenty(benchmark::State& state, Make make) {
  world();
  auto big = make(state.range(0));
  auto small = make(kReferenceRows);
  Side list{"list", [&] { big->window->makeKeyAndVisible(); }, print, big->print()};
  Side reference{"reference", [&] { small->window->makeKeyAndVisible(); }, print, small->print()};
  if (list.expected.find("more rows out of view") == std::string::npos) {
    state.SkipWithError("the long list shows every row");
    return;
  }
  timeSides(state, list, reference);
}

void GoodsListPrint(benchmark::State& state) { PrintAgainstTwenty(state, goodsList); }
void TradeListPrint(benchmark::State& state) { PrintAgainstTwenty(state, tradeList); }

// One page of 20, printed with the checks (what is in sight, what covers what, the reach check, the
// hit test of each number; compared: also what a person can read) and without them. The two prints
// must read the same and the checked one must warn of nothing.
template <class Make>
void CheckedAgainstPlain(benchmark::State& state, Make make,
                         platform::screen::ScreenText::Checks checks = platform::screen::ScreenText::Checks::On) {
  world();
  auto page = make(kReferenceRows);
  page->clearOfTheBar();
  page->window->makeKeyAndVisible();
  using platform::screen::ScreenText;
  // A warning reads as a print of its own, so a checked print that warns stops the run.
  auto checkedPrint = [checks] {
    auto screen = ScreenText::capture(checks);
    return screen.warnings.empty() ? screen.text() : "warned: " + screen.warnings.front();
  };
  Side checked{"checked", [] {}, checkedPrint, ""};
  Side plain{"plain", [] {}, [] { return ScreenText::capture(ScreenText::Checks::Off).text(); }, ""};
  plain.expected = plain.print();
  checked.expected = checkedPrint();
  if (checked.expected != plain.expected) {
    state.SkipWithError(("the print with checks reads otherwise than the print without them: " + checked.expected.substr(0, 200)).c_str());
    return;
  }
  timeSides(state, checked, plain);
}

void GoodsPageChecked(benchmark::State& state) { CheckedAgainstPlain(state, goodsList); }
void TradePageChecked(benchmark::State& state) { CheckedAgainstPlain(state, tradeList); }
void GoodsPageCompared(benchmark::State& state) { CheckedAgainstPlain(state, goodsList, platform::screen::ScreenText::Checks::Compared); }
void TradePageCompared(benchmark::State& state) { CheckedAgainstPlain(state, tradeList, platform::screen::ScreenText::Checks::Compared); }

// A screen full of text: the trade list (names, goods, SKUs, totals, buttons) under its bar.
// The iteration time is the picture with glyphs; the boxes' time and the ratio are counters.
void ScreenPictureAgainstBoxes(benchmark::State& state) {
  world();
  const auto font = platform::FreeTypeGlyphs::installedFont();
  if (!font) {
    state.SkipWithError("no Chinese font installed");
    return;
  }
  auto glyphs = platform::FreeTypeGlyphs::open(*font);
  if (!glyphs) {
    state.SkipWithError(glyphs.error().message.c_str());
    return;
  }
  auto shown = tradeList(kReferenceRows);
  shown->table->setContentOffset({0, 0});
  shown->window->layoutIfNeeded();
  settle();
  shown->window->makeKeyAndVisible();
  auto draw = [&](bool withGlyphs) {
    platform::Canvas::setGlyphPainter(withGlyphs ? *glyphs : nullptr);
    auto image = shown->window->renderImage();
    platform::Canvas::setGlyphPainter(nullptr);
    return image;
  };
  const auto boxes = draw(false), real = draw(true);
  if (*boxes == *real) {
    state.SkipWithError("the glyphs drew nothing");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double glyphSeconds = 0, boxSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto withGlyphs = draw(true);
    const auto t1 = Clock::now();
    auto withBoxes = draw(false);
    const auto t2 = Clock::now();
    if (!(*withGlyphs == *real) || !(*withBoxes == *boxes)) {
      state.SkipWithError("a picture changed between runs");
      break;
    }
    const double glyphTime = std::chrono::duration<double>(t1 - t0).count();
    glyphSeconds += glyphTime;
    boxSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(glyphTime);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["glyphs_ms"] = glyphSeconds / n * 1e3;
  state.counters["boxes_ms"] = boxSeconds / n * 1e3;
  state.counters["ratio"] = boxSeconds > 0 ? glyphSeconds / boxSeconds : 0;
}

// Scaling: a page of lines of text (Chinese and digits, 15 points) of 10, 100 and 1,000 lines,
// with glyphs against boxes.
void TextPictureAgainstBoxes(benchmark::State& state) {
  world();
  const auto font = platform::FreeTypeGlyphs::installedFont();
  auto glyphs = font ? platform::FreeTypeGlyphs::open(*font) : platform::Result<std::shared_ptr<platform::FreeTypeGlyphs>>(nullptr);
  if (!glyphs || !*glyphs) {
    state.SkipWithError("no Chinese font installed");
    return;
  }
  const long lines = state.range(0);
  const double lineHeight = 20;
  auto page = std::make_shared<platform::View>(platform::Rect(0, 0, 320, lineHeight * static_cast<double>(lines)));
  page->setBackgroundColor(platform::Color::whiteColor());
  for (long i = 0; i < lines; ++i) {
    auto label = std::make_shared<platform::Label>(platform::Rect(10, lineHeight * static_cast<double>(i), 300, lineHeight));
    label->setFont(platform::Font::system(15));
    label->setText("订单 " + std::to_string(100000 + i) + " 棉麻衬衫 ¥59.80 待发货");
    page->addSubview(label);
  }
  auto draw = [&](bool withGlyphs) {
    platform::Canvas::setGlyphPainter(withGlyphs ? *glyphs : nullptr);
    auto image = page->renderImage(2);
    platform::Canvas::setGlyphPainter(nullptr);
    return image;
  };
  const auto boxes = draw(false), real = draw(true);
  using Clock = std::chrono::steady_clock;
  double glyphSeconds = 0, boxSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto withGlyphs = draw(true);
    const auto t1 = Clock::now();
    auto withBoxes = draw(false);
    const auto t2 = Clock::now();
    if (!(*withGlyphs == *real) || !(*withBoxes == *boxes)) {
      state.SkipWithError("a picture changed between runs");
      break;
    }
    const double glyphTime = std::chrono::duration<double>(t1 - t0).count();
    glyphSeconds += glyphTime;
    boxSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(glyphTime);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["glyphs_ms"] = glyphSeconds / n * 1e3;
  state.counters["boxes_ms"] = boxSeconds / n * 1e3;
  state.counters["ratio"] = boxSeconds > 0 ? glyphSeconds / boxSeconds : 0;
}

}  // namespace

BENCHMARK(ScreenPictureAgainstBoxes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TextPictureAgainstBoxes)->ArgName("lines")->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GoodsListPrint)->ArgName("rows")->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TradeListPrint)->ArgName("trades")->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(GoodsPageChecked)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TradePageChecked)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(GoodsPageCompared)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TradePageCompared)->UseManualTime()->Unit(benchmark::kMicrosecond);
