// The crash handlers behind QuorvinCrashFile::install. Inside a signal handler only
// async-signal-safe calls are made: write, fsync, clock_gettime, sigaction, raise, and
// backtrace_symbols_fd (backtrace is warmed up at install, so its first-use loading is done).
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "shell/statistics/QuorvinCrashFile.h"

namespace {

constexpr int kSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};
constexpr int kMaxFrames = 128;

// -1 means no report file. The handlers read it without a lock, since taking a mutex inside a
// signal handler could deadlock.
volatile sig_atomic_t gFd = -1;
volatile sig_atomic_t gBackground = 0;
std::atomic<std::int64_t> gStartSeconds{0};
// Whichever handler first exchanges this to true writes the report; a later signal or terminate
// call skips the writing.
std::atomic<bool> gReporting{false};
std::terminate_handler gPreviousTerminate = nullptr;
std::mutex gInstallMutex;
bool gInstalled = false;
std::filesystem::path gFile;
// A stack of its own, so a stack overflow can still be reported.
alignas(16) char gAltStack[64 * 1024];

// Retries after EINTR and goes on after a short write, as write may take only part of the data.
// Another error or a result of 0 ends it silently.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Formats by hand because the printf family is not async-signal-safe. Digits come out lowest first
// and are then reversed: for -120, digits holds '0', '2', '1' and text becomes "-120".
void writeNumber(int fd, std::int64_t value) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the smallest int64 value defined, where -value would
  // overflow.
  std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && n < 22);
  char text[24];
  int at = 0;
  if (negative) text[at++] = '-';
  while (n) text[at++] = digits[--n];
  writeAll(fd, text, static_cast<std::size_t>(at));
}

void writeHead(int fd) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  writeText(fd, QuorvinCrashFile::kHeader);
  writeText(fd, "\ntime ");
  // Milliseconds since 1970: 1700000000 s and 250000000 ns give 1700000000250.
  writeNumber(fd, static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
  writeText(fd, "\nrun ");
  // The start must also be in seconds since 1970, or the difference is no run time.
  writeNumber(fd, static_cast<std::int64_t>(now.tv_sec) - gStartSeconds.load());
  writeText(fd, "\nbackground ");
  writeText(fd, gBackground ? "1\n" : "0\n");
}

void writeFrames(int fd, void* const* frames, int count) {
  writeText(fd, "frames\n");
  // count is -1 when backtrace returned 0, because the callers drop one frame; the section then
  // stays empty.
  if (count > 0) backtrace_symbols_fd(frames, count, fd);
  writeText(fd, "end\n");
}

// Must run before raise and abort, so that the signal takes the system's default action instead of
// entering onSignal again.
void restoreDefaults() {
  for (int signal : kSignals) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

void onSignal(int signal) {
  const int fd = gFd;
  if (!gReporting.exchange(true) && fd >= 0) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    writeHead(fd);
    writeText(fd, "signal ");
    writeNumber(fd, signal);
    writeText(fd, "\n");
    // The first frame is this handler.
    writeFrames(fd, frames + 1, count - 1);
    fsync(fd);
  }
  restoreDefaults();
  // The signal is blocked while its own handler runs, so raise leaves it pending and the default
  // action ends the process once this handler returns.
  raise(signal);
}

// The report holds one field per line, so a line break in an exception text would split it:
// "bad\nframes" would start the frame section early.
std::string oneLine(std::string text) {
  for (auto& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// __cxa_demangle allocates with malloc, hence the free deleter, and hence no use of this in
// onSignal. A name that cannot be demangled comes back unchanged.
std::string demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && text ? text.get() : name;
}

// Not a signal context: the process is ending, but ordinary calls are allowed here.
void onTerminate() {
  const int fd = gFd;
  if (!gReporting.exchange(true) && fd >= 0) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::string name = "std::terminate", reason = "terminate called without an active exception";
    // Throwing the exception again is how its type and text are reached; with no active exception
    // the two default texts stay.
    if (auto current = std::current_exception()) {
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& e) {
        name = demangled(typeid(e).name());
        reason = e.what();
      } catch (...) {
        name = "unknown exception";
        reason = "an exception of an unknown type";
      }
    }
    writeHead(fd);
    writeText(fd, ("name " + oneLine(name) + "\nreason " + oneLine(reason) + "\n").c_str());
    writeFrames(fd, frames + 1, count - 1);
    fsync(fd);
  }
  restoreDefaults();
  std::abort();
}

}  // namespace

platform::Result<void> QuorvinCrashFile::install(const std::filesystem::path& file, std::int64_t startSeconds) {
  std::lock_guard lock(gInstallMutex);
  // A second install succeeds without effect: its file and start time are ignored until uninstall
  // has run.
  if (gInstalled) return platform::success();
  // O_TRUNC empties the file, so a report left by an earlier run has to be read before install.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return platform::Error("quorvin.crash", errno, "crash report file not opened: " + std::string(std::strerror(errno)));
  }
  void* warm[1];
  backtrace(warm, 1);
  gFile = file;
  // What the handlers read is set before they are registered, as a signal may arrive right after
  // sigaction.
  gFd = fd;
  gStartSeconds = startSeconds;
  gReporting = false;
  stack_t stack{};
  stack.ss_sp = gAltStack;
  stack.ss_size = sizeof gAltStack;
  sigaltstack(&stack, nullptr);
  for (int signal : kSignals) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    // Without SA_ONSTACK the handler would start on the overflowed stack and fault at once.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  gPreviousTerminate = std::set_terminate(onTerminate);
  gInstalled = true;
  return platform::success();
}

void QuorvinCrashFile::uninstall() {
  std::lock_guard lock(gInstallMutex);
  if (!gInstalled) return;
  // The handlers go before the descriptor is closed, so a crash in between cannot write to a
  // closed or reused descriptor.
  restoreDefaults();
  std::set_terminate(gPreviousTerminate);
  const int fd = gFd;
  gFd = -1;
  ::close(fd);
  std::error_code ec;
  // Size 0 means no report was written; a file with content stays for the next launch to parse.
  if (std::filesystem::file_size(gFile, ec) == 0 && !ec) std::filesystem::remove(gFile, ec);
  gInstalled = false;
}

bool QuorvinCrashFile::isInstalled() {
  std::lock_guard lock(gInstallMutex);
  return gInstalled;
}

void QuorvinCrashFile::setBackground(bool background) { gBackground = background ? 1 : 0; }
