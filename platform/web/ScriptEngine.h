#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"

struct duk_hthread;

namespace platform {

// What one entry into a script engine may take: a statement, a page script or a patch that runs
// longer or needs more heap than this fails (kTimeLimitExceeded, kMemoryLimitExceeded) and gives
// control back; the engine stays usable.
struct ScriptLimits {
  std::chrono::milliseconds time = std::chrono::seconds(2);
  std::size_t memory = std::size_t{64} << 20;
};

// One JavaScript heap (duktape). Statements are compiled and run for real, so a statement that
// does not parse fails here as it would in a browser. Scripts reach the program only through the
// native functions registered on the engine; nothing else of the program is visible to them.
class ScriptEngine {
 public:
  static constexpr const char* kErrorDomain = "platform.script";
  static constexpr std::int64_t kScriptFailed = 1;
  static constexpr std::int64_t kTimeLimitExceeded = 2;
  static constexpr std::int64_t kMemoryLimitExceeded = 3;

  // A native function's arguments: texts as they are, objects and arrays as JSON text, undefined
  // as "". It answers a text, or nothing for undefined.
  using NativeFunction = std::function<std::optional<std::string>(const std::vector<std::string>& arguments)>;

  explicit ScriptEngine(ScriptLimits limits = {});
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Registers a global function under `name`.
  void define(const std::string& name, NativeFunction function);

  // Runs the script; answers its completion value as text ("" for undefined and null), or the
  // script's error ("SyntaxError: ...", "TypeError: ..."). A script past the time or memory limit
  // fails with kTimeLimitExceeded or kMemoryLimitExceeded, even when it catches the engine's error.
  Result<std::string> evaluate(std::string_view script);

  const ScriptLimits& limits() const;
  // Heap bytes held now (what the memory limit counts).
  std::size_t memoryInUse() const;

  struct Budget;

 private:
  static int trampoline(duk_hthread* context);
  static int engineCall(duk_hthread* context);
  void abandonHeap();

  std::unique_ptr<Budget> budget_;
  duk_hthread* context_ = nullptr;
  std::vector<NativeFunction> functions_;
  // A native call's arguments and answer live here, not on the stack: duktape unwinds by longjmp.
  std::vector<std::string> callArguments_;
  std::string callResult_;
};

// `text` as a single-quoted JavaScript string literal, quotes included. Quotes, backslashes, line
// ends (U+2028 and U+2029 among them), control characters and "</" are escaped, so the literal can
// stand anywhere in a statement or an inline script and always reads back as `text`.
std::string javaScriptStringLiteral(std::string_view text);

}  // namespace platform
