#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"

struct duk_hthread;

namespace platform {

// One JavaScript heap (duktape). Statements are compiled and run for real, so a statement that
// does not parse fails here as it would in a browser. Scripts reach the program only through the
// native functions registered on the engine; nothing else of the program is visible to them.
class ScriptEngine {
 public:
  static constexpr const char* kErrorDomain = "platform.script";
  static constexpr std::int64_t kScriptFailed = 1;

  // A native function's arguments: texts as they are, objects and arrays as JSON text, undefined
  // as "". It answers a text, or nothing for undefined.
  using NativeFunction = std::function<std::optional<std::string>(const std::vector<std::string>& arguments)>;

  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Registers a global function under `name`.
  void define(const std::string& name, NativeFunction function);

  // Runs the script; answers its completion value as text ("" for undefined and null), or the
  // script's error ("SyntaxError: ...", "TypeError: ...").
  Result<std::string> evaluate(std::string_view script);

 private:
  static int trampoline(duk_hthread* context);
  static int engineCall(duk_hthread* context);

  duk_hthread* context_ = nullptr;
  std::vector<NativeFunction> functions_;
};

// `text` as a single-quoted JavaScript string literal, quotes included. Quotes, backslashes, line
// ends (U+2028 and U+2029 among them), control characters and "</" are escaped, so the literal can
// stand anywhere in a statement or an inline script and always reads back as `text`.
std::string javaScriptStringLiteral(std::string_view text);

}  // namespace platform
