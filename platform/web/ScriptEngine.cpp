#include "platform/web/ScriptEngine.h"

#include <cstdio>
#include <cstdlib>

#include <duktape.h>

#include "platform/foundation/Log.h"

namespace platform {

namespace {

constexpr const char* kEngineKey = "\xff" "engine";

void fatal(void*, const char* message) {
  // duktape's fatal errors (out of memory, a throw outside any protected call) cannot be resumed.
  std::fprintf(stderr, "script engine: fatal: %s\n", message ? message : "(no message)");
  std::abort();
}

duk_ret_t encodeTop(duk_context* ctx, void*) {
  duk_json_encode(ctx, -1);
  return 1;
}

std::string argumentText(duk_context* ctx, duk_idx_t index) {
  if (duk_is_undefined(ctx, index)) return {};
  if (duk_is_string(ctx, index)) {
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, index, &length);
    return std::string(text, length);
  }
  if (duk_is_object(ctx, index) && !duk_is_function(ctx, index)) {
    // Encoding may throw (a cyclic object); a protected call keeps that from unwinding through here.
    duk_dup(ctx, index);
    std::string out;
    if (duk_safe_call(ctx, encodeTop, nullptr, 1, 1) == 0 && duk_is_string(ctx, -1)) out = duk_get_string(ctx, -1);
    duk_pop(ctx);
    return out;
  }
  return duk_safe_to_string(ctx, index);
}

}  // namespace

ScriptEngine::ScriptEngine() {
  context_ = duk_create_heap(nullptr, nullptr, nullptr, nullptr, fatal);
  duk_push_global_stash(context_);
  duk_push_pointer(context_, this);
  duk_put_prop_string(context_, -2, kEngineKey);
  duk_pop(context_);
}

ScriptEngine::~ScriptEngine() {
  if (context_) duk_destroy_heap(context_);
}

void ScriptEngine::define(const std::string& name, NativeFunction function) {
  functions_.push_back(std::move(function));
  duk_push_c_function(context_, &ScriptEngine::trampoline, DUK_VARARGS);
  duk_set_magic(context_, -1, static_cast<duk_int_t>(functions_.size() - 1));
  duk_put_global_lstring(context_, name.data(), name.size());
}

int ScriptEngine::trampoline(duk_hthread* ctx) {
  // duktape unwinds by longjmp, so no C++ object may be alive when it throws: the call happens in
  // a helper that leaves its answer (or an error object) on the stack and returns first.
  const int pushed = engineCall(ctx);
  if (pushed < 0) return duk_throw(ctx);
  return pushed;
}

int ScriptEngine::engineCall(duk_hthread* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kEngineKey);
  auto* engine = static_cast<ScriptEngine*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  const auto index = static_cast<std::size_t>(duk_get_current_magic(ctx));
  if (!engine || index >= engine->functions_.size()) return 0;
  std::vector<std::string> arguments;
  const duk_idx_t count = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < count; ++i) arguments.push_back(argumentText(ctx, i));
  try {
    std::optional<std::string> result = engine->functions_[index](arguments);
    if (!result) return 0;
    duk_push_lstring(ctx, result->data(), result->size());
    return 1;
  } catch (const std::exception& e) {
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", e.what());
    return -1;
  }
}

Result<std::string> ScriptEngine::evaluate(std::string_view script) {
  if (duk_peval_lstring(context_, script.data(), script.size()) != 0) {
    std::string message = duk_safe_to_string(context_, -1);
    duk_pop(context_);
    return Error(kErrorDomain, kScriptFailed, message);
  }
  std::string out;
  if (!duk_is_undefined(context_, -1) && !duk_is_null(context_, -1)) out = duk_safe_to_string(context_, -1);
  duk_pop(context_);
  return out;
}

std::string javaScriptStringLiteral(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\'': out += "\\'"; continue;
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '/':
        // "</script>" inside an inline script would end it.
        out += (i > 0 && text[i - 1] == '<') ? "\\/" : "/";
        continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
      continue;
    }
    // U+2028 and U+2029 (E2 80 A8 / E2 80 A9) end a line inside a literal in older engines.
    if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    out += static_cast<char>(c);
  }
  out += '\'';
  return out;
}

}  // namespace platform
