/*
 * Reads the line-based crash report back into a Report in one pass. The first line must match the
 * header exactly, then key lines fill the fields until "frames", and after that non-empty lines
 * are stack frames until "end" or the end of the text. Numbers go through a strict reader, so a
 * malformed one refuses the whole report.
 */
#include "shell/statistics/QuorvinCrashFile.h"

#include <charconv>

namespace {

platform::Error refused(const std::string& why) { return platform::Error("quorvin.crash", 0, "crash report refused: " + why); }

// Succeeds only when the whole text is one number that fits T: "12" passes, while "12x", an empty
// text and an overflowing value fail.
template <class T>
bool numberFrom(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

platform::Result<QuorvinCrashFile::Report> QuorvinCrashFile::parse(std::string_view text) {
  Report report;
  bool sawHeader = false, inFrames = false;
  while (!text.empty()) {
    const auto cut = text.find('\n');
    std::string_view line = text.substr(0, cut);
    // A last line without a newline is still handled: cut is npos, line takes the rest and text
    // becomes empty, which ends the loop.
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    if (!sawHeader) {
      if (line != kHeader) return refused("no header");
      sawHeader = true;
      continue;
    }
    if (inFrames) {
      if (line == "end") break;
      if (!line.empty()) report.frames.emplace_back(line);
      continue;
    }
    if (line == "frames") {
      inFrames = true;
      continue;
    }
    const auto space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const auto key = line.substr(0, space);
    // Only the first space splits, so "reason index 5 too big" gives the value "index 5 too big".
    const auto value = line.substr(space + 1);
    if (key == "time") {
      if (!numberFrom(value, report.timeMs)) return refused("bad time");
    } else if (key == "run") {
      if (!numberFrom(value, report.runSeconds)) return refused("bad run time");
    } else if (key == "background") {
      report.background = value == "1";
    } else if (key == "signal") {
      int signal = 0;
      if (!numberFrom(value, signal) || signal <= 0) return refused("bad signal");
      report.signal = signal;
    } else if (key == "name") {
      report.name = value;
    } else if (key == "reason") {
      report.reason = value;
    }
  }
  if (!sawHeader) return refused("empty");
  if (!report.signal && report.name.empty()) return refused("neither a signal nor an exception");
  return report;
}
