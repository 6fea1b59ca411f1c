/*
 * Builds the exception record for a fatal signal, with the signal's short name worked into the
 * reason.
 */
#include "shell/statistics/QuorvinException.h"

#include <csignal>

std::string QuorvinException::signalShortName(int signal) {
  switch (signal) {
    case SIGABRT: return "ABRT";
    case SIGILL: return "ILL";
    case SIGSEGV: return "SEGV";
    case SIGFPE: return "FPE";
    case SIGBUS: return "BUS";
    case SIGPIPE: return "PIPE";
    default: return std::to_string(signal);
  }
}

QuorvinException QuorvinException::fatalSignal(int signal, std::vector<std::string> frames) {
  QuorvinException e;
  e.name = kFatalSignalName;
  e.reason = "App terminated by SIG" + signalShortName(signal);
  // The frames go into the user info only; callStackSymbols stays empty for a fatal signal.
  e.userInfo = {{kSignalCodeKey, signal}, {kStackTraceKey, frames}};
  return e;
}
