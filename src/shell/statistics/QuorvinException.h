#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What a crash report is about: a named exception with a reason, its user info and the call
// stack where it was raised.
struct QuorvinException {
  static constexpr const char* kFatalSignalName = "Fatal Signal";
  static constexpr const char* kSignalCodeKey = "signal_code";
  static constexpr const char* kStackTraceKey = "[QRV]_stack_trace";

  std::string name;
  std::string reason;
  nlohmann::json userInfo = nlohmann::json::object();
  std::vector<std::string> callStackSymbols;

  std::string debugDescription() const { return name + ": " + reason; }

  // "Fatal Signal" with the reason "App terminated by SIGSEGV" and the frames in its user info.
  static QuorvinException fatalSignal(int signal, std::vector<std::string> frames);
  // "SEGV" for 11; the number as text for a signal without a short name here.
  static std::string signalShortName(int signal);
};
