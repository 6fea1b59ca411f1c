#include "program/MZProgram.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/MZAppIdentity.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/kits/StartupKits.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/FreeTypeGlyphs.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDigest.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Window.h"
#include "program/MZCommandInterpreter.h"
#include "shell/MZGuideViewController.h"
#include "media/MZImageLoader.h"
#include "shell/delegate/MZAppDelegate.h"

namespace {

// The storyboard the system opens at launch; its first screen goes into the main window.
constexpr const char* kMainStoryboard = "Main";

platform::Result<std::shared_ptr<platform::ViewController>> firstScreen() {
  auto& registry = platform::ScreenRegistry::shared();
  if (auto initial = registry.instantiateInitial(kMainStoryboard)) return initial;
  // Until the storyboard has a first screen, the guide is the root of a navigation stack: it offers
  // sign-in and registration on that stack, and opens the main interface whenever it comes back to
  // the front with a valid session (after sign-in and shop choice).
  return std::shared_ptr<platform::ViewController>(platform::NavigationController::make(std::make_shared<MZGuideViewController>()));
}

// The stand-in album starts with the sample pictures the program ships (resources/album), in
// name order; the stand-in camera sees the first of them.
void fillAlbum() {
  auto album = platform::AlbumSource::shared();
  if (!album->assets().empty()) return;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(platform::Bundle::resourcePath("album"), ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (auto added = album->addPictureFile(file); !added) platform::logWarning("album: " + added.error().describe());
  }
  if (!album->assets().empty() && album->assets().front().fullScreenImage) {
    platform::CameraSource::shared()->setScene(*album->assets().front().fullScreenImage);
  }
}

}  // namespace

platform::Result<MZProgram::Options> MZProgram::parseArguments(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& a = arguments[i];
    auto value = [&](const char* name) -> platform::Result<std::string> {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        return platform::Error("program.arguments", 1, std::string(name) + " needs a value");
      }
      return arguments[++i];
    };
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--script") {
      MZ_TRY(auto v, value("--script"));
      options.script = v;
    } else if (a == "--png-dir") {
      MZ_TRY(auto v, value("--png-dir"));
      options.pngFolder = v;
    } else if (a == "--log") {
      MZ_TRY(auto v, value("--log"));
      options.logFile = v;
    } else if (a == "--verbose" || a == "-v") {
      options.verbose = true;
    } else {
      return platform::Error("program.arguments", 2, "unknown argument \"" + a + "\"");
    }
  }
  return options;
}

platform::Result<void> MZProgram::openScript(const std::filesystem::path& path, std::ifstream& script) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return platform::Error("program.arguments", 3, "cannot read the script " + path.string() + ": it is a folder");
  }
  script.open(path);
  if (!script) return platform::Error("program.arguments", 3, "cannot read the script " + path.string());
  return platform::success();
}

std::string MZProgram::usage() {
  return "usage: merchant-client [--script FILE] [--png-dir DIR] [--log FILE] [--verbose] [--help]\n"
         "  Runs the merchant client in a terminal: each screen is printed as text, every element a person\n"
         "  can act on with a number; commands are read from standard input, or from FILE with --script\n"
         "  (the first failing command ends the run with exit code 1). Before each command the screen comes\n"
         "  to rest (no change for 0.4 s, no request on its way for up to 1 s, at most 5 s); `wait until`\n"
         "  waits for more.\n"
         "  --png-dir DIR  writes every screen shown as a picture into DIR.\n"
         "  --log FILE     where the log goes (default: merchant-client.log in the home folder); the\n"
         "                 terminal shows the screens and the log's warnings and errors only.\n"
         "  --verbose      shows every line of the log on the terminal too.\n\n"
         "  Starting: the client needs the platform's servers. `scripts/run [ARGUMENTS]` builds it and the\n"
         "  local platform, starts a fresh local platform and runs it there with a fresh home folder that goes\n"
         "  with the platform (unless MZ_HOME names one); sign in as 13800000000 / shop1234. By hand:\n"
         "    local-platform --env-file /tmp/lp.env &   then   . /tmp/lp.env && merchant-client\n"
         "  Without a local platform it talks to the servers MZ_GATEWAY_URL and the other MZ_* variables\n"
         "  name (src/service/MZServerConfig.h; all on the loopback by default, where nothing answers\n"
         "  unless a local platform runs).\n"
         "  Home folder: what the client keeps (session, preferences, caches) lies under MZ_HOME, else\n"
         "  $XDG_DATA_HOME/merchant-client, else ~/.local/share/merchant-client; its first start shows what\n"
         "  is new, and a session kept there is known only to the servers that issued it.\n\n" +
         MZCommandInterpreter::help();
}

std::filesystem::path MZProgram::defaultLogFile() { return platform::AppPaths::home() / kLogFileName; }

void MZProgram::startLog(const std::filesystem::path& file, bool verbose, std::ostream& terminal) {
  // The folder is made as the home folder is, for the owner alone.
  if (file.has_parent_path()) (void)platform::createDirectories(file.parent_path());
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kLogRotateBytes) {
    auto aside = file;
    aside += ".1";
    std::filesystem::rename(file, aside, ec);
  }
  auto out = std::make_shared<std::ofstream>(file, std::ios::app);
  if (!*out) {
    out.reset();
    terminal << "(cannot write the log to " << file.string() << ": it shows on the terminal only)\n" << std::flush;
  }
  // The sink is called under the log's own lock, one line at a time.
  platform::setLogSink([out, verbose, &terminal](platform::LogLevel level, std::string_view message) {
    static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
    const char* name = kNames[static_cast<int>(level)];
    if (out) *out << "[" << name << "] " << message << "\n" << std::flush;
    if (!out || verbose || level >= platform::LogLevel::Warning) terminal << "[" << name << "] " << message << "\n" << std::flush;
  });
}

platform::Result<void> MZProgram::launch(const MZServerConfig& config) {
  platform::StartupKits::shared()->startPerformanceMonitoring(MZAppDelegate::kPerformanceAppId);
  // Every picture drawn from now on has real glyphs: a sheet the application saves as much as a `png`.
  if (auto glyphs = platform::FreeTypeGlyphs::install(); !glyphs) {
    platform::logWarning(glyphs.error().message + ": pictures draw texts as boxes");
  }
  fillAlbum();
  // Image views given an address load it through the picture queue and its disk cache.
  MZImageLoader::install();
  auto& app = platform::Application::shared();
  app.setDelegate(std::make_shared<MZAppDelegate>(config));
  if (!app.launch()) return platform::Error("program.launch", 1, "the application did not start (see the log above)");
  if (app.keyWindow()) return platform::success();
  MZ_TRY(auto root, firstScreen());
  auto window = std::make_shared<platform::Window>();
  app.setDelegateWindow(window);
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  return platform::success();
}

platform::Result<void> MZProgram::start(const std::filesystem::path& logFile, bool verbose, std::ostream& terminal) {
  MZAppIdentity::apply();
  // The terminal keeps to the screens; the log goes to its file (the home folder is known now).
  startLog(logFile, verbose, terminal);
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  const auto config = MZServerConfig::fromEnvironment();
  MZServerConfig::set(config);
  return launch(config);
}

int MZProgram::runScript(std::istream& script, const std::optional<std::filesystem::path>& pngFolder, std::ostream& out,
                         std::ostream& err) {
  MZCommandInterpreter interpreter(out);
  if (pngFolder) interpreter.setPngFolder(*pngFolder);
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    auto ran = interpreter.run(line);
    if (!ran) {
      interpreter.showScreen();
      err << "script line " << number << ": " << line << "\n  " << ran.error().message << "\n";
      return kCommandFailed;
    }
    if (*ran == MZCommandInterpreter::Outcome::Quit) return 0;
  }
  interpreter.showScreen();
  return 0;
}

void MZProgram::InputLines::push(std::string line) {
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return lines_.size() < kLimit; });
    lines_.push_back(std::move(line));
  }
  // The main loop sleeps between commands until it has work: a line is work.
  platform::RunLoop::main().wake();
}

void MZProgram::InputLines::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  platform::RunLoop::main().wake();
}

std::optional<std::string> MZProgram::InputLines::next() {
  std::lock_guard lock(mutex_);
  if (lines_.empty()) return ended_ ? std::optional<std::string>("quit") : std::nullopt;
  auto line = std::move(lines_.front());
  lines_.pop_front();
  room_.notify_one();
  return line;
}

bool MZProgram::InputLines::ready() {
  std::lock_guard lock(mutex_);
  return !lines_.empty() || ended_;
}

std::size_t MZProgram::InputLines::waiting() {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

void MZProgram::readLines(std::istream& in, InputLines& lines) {
  std::string line;
  while (std::getline(in, line)) lines.push(std::move(line));
  lines.end();
}

namespace {
std::atomic<std::size_t> gScreenReadings{0};
}  // namespace

std::size_t MZProgram::screenReadings() { return gScreenReadings.load(); }

bool MZProgram::awaitLineOrChange(InputLines& input) {
  auto& loop = platform::RunLoop::main();
  const auto look = [] {
    ++gScreenReadings;
    auto screen = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Off);
    return screen.title + "\n" + screen.text();
  };
  const std::string shown = look();
  auto seen = platform::screen::screenDigest();
  // The digests of view states known to read as `shown`: a state the views come back to (a banner's
  // next turn to a picture it showed) is not read again. The digest stands for the reading either
  // way; a turn that left every view as it was is the one-state case.
  std::vector<std::uint64_t> same{seen};
  while (!input.ready()) {
    if (loop.runOnce(kLongestSleep) == 0) continue;
    const auto now = platform::screen::screenDigest();
    if (now == seen) continue;
    seen = now;
    if (std::find(same.begin(), same.end(), now) != same.end()) continue;
    if (look() != shown) return true;
    if (same.size() < kRememberedStates) same.push_back(now);
  }
  return false;
}

int MZProgram::runInteractive(std::istream& in, const std::optional<std::filesystem::path>& pngFolder, std::ostream& out,
                              std::ostream& err) {
  auto input = std::make_shared<InputLines>();
  // The reader blocks on the terminal, or on a full queue; it may outlive the session (the process
  // ends under it).
  std::thread([input, &in] { readLines(in, *input); }).detach();

  MZCommandInterpreter interpreter(out);
  if (pngFolder) interpreter.setPngFolder(*pngFolder);
  for (;;) {
    interpreter.showScreen();
    auto line = input->next();
    if (!line) {
      awaitLineOrChange(*input);
      continue;
    }
    auto ran = interpreter.run(*line);
    if (!ran) {
      err << ran.error().message << "\n";
      continue;
    }
    if (*ran == MZCommandInterpreter::Outcome::Quit) break;
  }
  platform::Application::shared().terminate();
  return 0;
}

void MZProgram::shutDown() {
  // Work under way finishes first, while the shared objects it goes on with are still there: a
  // store operation hands its next step to the main loop (a replaced list is deleted, then saved),
  // so the queues and the loop's posted work take turns until both are idle. Bounded, for work
  // that keeps posting more.
  for (int round = 0; round < kShutDownRounds; ++round) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) break;
  }
  platform::resetAllSingletons();
  platform::DispatchQueue::drainAll();
}
