// merchant-walker: walks the program's screens against the servers the MZ_* variables name (a
// fresh local platform) in the home folder MZ_HOME, and writes what it reached and found to
// standard output (walk.sh runs it and judges the report; docs/program.md, "The walk").
#include <charconv>
#include <iostream>
#include <memory>
#include <string>

#include "platform/foundation/ProcessHeap.h"
#include "program/MZProgram.h"
#include "tests/program/walker/ScreenWalker.h"

namespace {

constexpr const char* kUsage =
    "usage: merchant-walker --session N [--part P --parts N] [--actions N] [--seconds N]\n"
    "  session 0 walks the guide signed out; session N signs in and walks the Nth tab (of its first\n"
    "  screen's elements, every Nth from P: parts of a tab walk side by side).\n";

bool number(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::keepHeapForLargeLists();
  int session = -1;
  int part = 0;
  int parts = 1;
  ScreenWalker::Bounds bounds;
  int seconds = static_cast<int>(bounds.time.count());
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    int* value = option == "--session" ? &session
                 : option == "--part"  ? &part
                 : option == "--parts" ? &parts
                 : option == "--actions" ? &bounds.actions
                 : option == "--seconds" ? &seconds
                                         : nullptr;
    if (!value || !number(argv[i + 1], *value)) {
      std::cerr << kUsage;
      return MZProgram::kStartFailed;
    }
  }
  if (session < 0 || argc % 2 == 0 || parts < 1 || part >= parts) {
    std::cerr << kUsage;
    return MZProgram::kStartFailed;
  }
  bounds.time = std::chrono::seconds(seconds);

  static std::ostream silent(nullptr);
  if (auto started = MZProgram::start(MZProgram::defaultLogFile(), false, silent); !started) {
    std::cerr << started.error().describe() << "\n";
    return MZProgram::kStartFailed;
  }
  {
    ScreenWalker walker(std::cout, bounds);
    if (session == 0) {
      walker.walkSignedOut();
    } else {
      walker.walkTab(static_cast<std::size_t>(session - 1), part, parts);
    }
    walker.finish();
  }
  MZProgram::shutDown();
  return 0;
}
