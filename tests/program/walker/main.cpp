// merchant-walker: walks the program's screens against the servers the MZ_* variables name (a
// fresh local platform) in the home folder MZ_HOME, and writes what it reached and found to
// standard output (walk.sh runs it and judges the report; docs/program.md, "The walk").
#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/ProcessHeap.h"
#include "program/MZProgram.h"
#include "tests/program/walker/ScreenWalker.h"

namespace {

constexpr const char* kUsage =
    "usage: merchant-walker (--session N | --road NAME) [--part P --parts N] [--roads FILE] [--actions N] [--seconds N]\n"
    "  session 0 walks the guide signed out; session N signs in and walks the Nth tab (of its first\n"
    "  screen's elements, every Nth from P: parts of a tab walk side by side); a road signs in, takes\n"
    "  the road NAME of FILE and walks from where it ends. The screens FILE's roads lead to are walked\n"
    "  by their roads' sessions only.\n";

bool number(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The roads file: each road's "@NAME TAB CLASS [PARTS]" line (the tab it starts from, the screen
// class it ends at, and in how many parts walk.sh walks it), then its commands, one a line, up to an empty line ('#' lines are comments). A command
// after "once " is what only the first taking of the road meets (a prompt shown once a day).
struct Road {
  std::string name;
  int tab = 0;
  std::string cls;
  int parts = 1;
  std::vector<std::string> commands;
};

std::optional<std::vector<Road>> readRoads(const std::string& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::vector<Road> roads;
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '#') continue;
    if (line.empty()) {
      open = false;
    } else if (line[0] == '@') {
      Road road;
      std::istringstream head(line.substr(1));
      std::string tab;
      std::string parts;
      if (!(head >> road.name >> tab >> road.cls) || !number(tab, road.tab) || road.tab < 1) return std::nullopt;
      if (head >> parts && (!number(parts, road.parts) || road.parts < 1)) return std::nullopt;
      roads.push_back(road);
      open = true;
    } else if (open) {
      roads.back().commands.push_back(line);
    } else {
      return std::nullopt;
    }
  }
  return roads;
}

}  // namespace

int main(int argc, char** argv) {
  platform::keepHeapForLargeLists();
  int session = -1;
  int part = 0;
  int parts = 1;
  ScreenWalker::Bounds bounds;
  int seconds = static_cast<int>(bounds.time.count());
  std::string roads;
  std::string roadName;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--roads" || option == "--road") {
      (option == "--roads" ? roads : roadName) = argv[i + 1];
      continue;
    }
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
  std::vector<Road> known;
  if (!roads.empty()) {
    auto read = readRoads(roads);
    if (!read) {
      std::cerr << "unreadable roads file " << roads << "\n";
      return MZProgram::kStartFailed;
    }
    known = std::move(*read);
  }
  const Road* road = nullptr;
  for (const auto& r : known) {
    if (r.name == roadName) road = &r;
  }
  if (!roadName.empty() && !road) {
    std::cerr << "no road " << roadName << " in " << roads << "\n";
    return MZProgram::kStartFailed;
  }
  if ((session < 0) == !road || argc % 2 == 0 || parts < 1 || part >= parts) {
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
    // A screen a road leads to is walked by that road's session only.
    for (const auto& r : known) walker.walkApart(r.cls);
    if (road) {
      walker.walkRoad(static_cast<std::size_t>(road->tab - 1), road->commands, road->cls, part, parts);
    } else if (session == 0) {
      walker.walkSignedOut();
    } else {
      walker.walkTab(static_cast<std::size_t>(session - 1), part, parts);
    }
    walker.finish();
  }
  MZProgram::shutDown();
  return 0;
}
