#pragma once

#include <string_view>

#include "platform/foundation/Log.h"

// Warnings about bad input are the expected outcome of most inputs; the fuzzer's output stays
// readable without them.
inline void quietLog() {
  static const bool quiet = [] {
    platform::setLogSink([](platform::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
}
