// QR images as the application draws them: a 60-character shop URL at 750 points, plain and with
// the shop logo, and the printable sheet beside its reference, writing the same pixels directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "account/MZKeyChainController.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "ui/MZQRCodeViewController.h"

namespace {

const std::string kUrl = "https://shop.example.com/v2/showcase/goods?alias=2fmb7qz8x1a";

// Answers every logo request at once with a 160 x 160 picture, as a warm image cache would.
class WarmLoader : public platform::ImageLoader {
 public:
  void load(const std::string&, Completion completion) override { completion(logo_); }

 private:
  std::shared_ptr<platform::Image> logo_ = platform::Image::withColor(platform::Color::rgb255(0, 160, 80), {160, 160});
};

struct World {
  World() {
    home = std::filesystem::temp_directory_path() / ("mz-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(home);
    platform::AppPaths::setHome(home);
    platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
    platform::ImageLoader::setShared(std::make_shared<WarmLoader>());
    MZKeyChainController::sharedInstance()->saveTeamLogo("https://img.example.com/logo.png");
    platform::setLogSink([](platform::LogLevel, std::string_view) {});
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

void QRCode(benchmark::State& state, bool logo, double scale) {
  world();
  platform::Screen::main().setScale(scale);
  auto generator = MZQRCodeViewController::shareInstance();
  for (auto _ : state) {
    std::shared_ptr<platform::Image> out;
    generator->createQRCodeImageWithQRCodeImageUrl(kUrl, logo, 750, 150, [&](std::shared_ptr<platform::Image> i) { out = i; });
    if (!out) state.SkipWithError("no image");
    benchmark::DoNotOptimize(out);
  }
}

// The sheet and, in the same iteration, its reference: an image of the same size written row by
// row from the sheet's own pixels. The iteration time is the sheet's; the reference's time and the
// ratio are counters.
void SheetAgainstReference(benchmark::State& state, double scale) {
  world();
  platform::Screen::main().setScale(scale);
  auto generator = MZQRCodeViewController::shareInstance();
  auto draw = [&] {
    std::shared_ptr<platform::Image> out;
    generator->createQRCodePrintWithQRCodeImageUrl(kUrl, false, "\xC2\xA5 128.00", 750,
                                                   [&](std::shared_ptr<platform::Image> i) { out = i; });
    return out;
  };
  const auto expected = draw();
  if (!expected) {
    state.SkipWithError("no sheet");
    return;
  }
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(expected->pixelWidth());
  using Clock = std::chrono::steady_clock;
  double sheetSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    // One image is alive at a time besides the expected one, as in a program that draws sheets one
    // after another: two would let the allocator hand their pages back and fault them in again.
    const auto t0 = Clock::now();
    auto sheet = draw();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(sheet);
    const bool same = sheet && *sheet == *expected;
    sheet.reset();
    const auto t2 = Clock::now();
    {
      platform::Image reference(expected->pixelWidth(), expected->pixelHeight(), expected->scale());
      for (int y = 0; y < expected->pixelHeight(); ++y) std::memcpy(reference.pixelBytes(0, y), expected->pixelBytes(0, y), rowBytes);
      benchmark::DoNotOptimize(reference.pixels().data());
    }
    const auto t3 = Clock::now();
    if (!same) {
      state.SkipWithError("the sheet changed between runs");
      break;
    }
    const double sheetTime = std::chrono::duration<double>(t1 - t0).count();
    sheetSeconds += sheetTime;
    referenceSeconds += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(sheetTime);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sheet_ms"] = sheetSeconds / n * 1e3;
  state.counters["reference_ms"] = referenceSeconds / n * 1e3;
  state.counters["ratio"] = referenceSeconds > 0 ? sheetSeconds / referenceSeconds : 0;
}

void Modules(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MZQRCodeViewController::qrModules(kUrl));
}

}  // namespace

BENCHMARK(Modules)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(QRCode, Plain750, false, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QRCode, WithLogo750px, true, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QRCode, WithLogo750ptAtScale2, true, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SheetAgainstReference, Scale1, 1.0)
    ->UseManualTime()->Repetitions(7)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SheetAgainstReference, Scale2, 2.0)
    ->UseManualTime()->Repetitions(7)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
