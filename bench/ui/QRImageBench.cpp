// QR images as the application draws them: a 60-character shop URL at 750 points, plain and with
// the shop logo, and the printable sheet.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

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
    MZQRCodeViewController::setShopLogoSource([] { return std::optional<std::string>("https://img.example.com/logo.png"); });
    // The missing sheet artwork would be reported on every sheet.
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

void Sheet(benchmark::State& state, double scale) {
  world();
  platform::Screen::main().setScale(scale);
  auto generator = MZQRCodeViewController::shareInstance();
  for (auto _ : state) {
    std::shared_ptr<platform::Image> out;
    generator->createQRCodePrintWithQRCodeImageUrl(kUrl, false, "\xC2\xA5 128.00", 750,
                                                   [&](std::shared_ptr<platform::Image> i) { out = i; });
    if (!out) state.SkipWithError("no image");
    benchmark::DoNotOptimize(out);
  }
}

void Modules(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MZQRCodeViewController::qrModules(kUrl));
}

}  // namespace

BENCHMARK(Modules)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(QRCode, Plain750, false, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QRCode, WithLogo750px, true, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QRCode, WithLogo750ptAtScale2, true, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sheet, Scale1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sheet, Scale2, 2.0)->Unit(benchmark::kMillisecond);
