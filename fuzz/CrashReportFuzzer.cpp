// The crash report a crashed run left behind, as arbitrary bytes: the reader must never crash,
// and what it accepts must hold a signal or an exception name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/statistics/QuorvinCrashFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto report = QuorvinCrashFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (report && !report->signal && report->name.empty()) std::abort();
  return 0;
}
