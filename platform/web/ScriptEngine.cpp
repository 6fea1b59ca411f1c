#include "platform/web/ScriptEngine.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <duktape.h>

#include "platform/foundation/Log.h"

namespace platform {

// The engine's bounds. duktape allocates through the functions below (each block carries a header,
// so the bytes held are counted and every block of the heap can be found) and asks
// mz_script_timed_out every 1,024 instructions (as built here); once it answers yes, duktape throws
// at every check until control is back with us, so a script cannot catch its way past the limit.
struct ScriptEngine::Budget {
  struct alignas(std::max_align_t) Block {
    Block* previous;
    Block* next;
    std::size_t size;
  };

  ScriptLimits limits;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  std::size_t used = 0;
  bool timedOut = false;
  bool memoryRefused = false;
  unsigned allocations = 0;
  Block blocks{&blocks, &blocks, 0};  // the ring of live blocks
  std::jmp_buf* recovery = nullptr;   // where a fatal error during an evaluation lands

  void arm(std::chrono::milliseconds time) {
    deadline = std::chrono::steady_clock::now() + time;
    timedOut = false;
    memoryRefused = false;
  }
  void link(Block* block) {
    block->previous = &blocks;
    block->next = blocks.next;
    blocks.next->previous = block;
    blocks.next = block;
  }
  static void unlink(Block* block) {
    block->previous->next = block->next;
    block->next->previous = block->previous;
  }
  // Built-in functions run between the engine's checks; past the deadline their allocations are
  // refused, which cuts a long one short. The clock is read every 64 allocations.
  bool pastDeadline() {
    if (timedOut) return true;
    if (++allocations % 64 != 0 || std::chrono::steady_clock::now() < deadline) return false;
    timedOut = true;
    return true;
  }
  bool fits(std::size_t more) {
    if (more <= limits.memory && used <= limits.memory - more) return true;
    memoryRefused = true;
    return false;
  }
};

}  // namespace platform

extern "C" int mz_script_timed_out(void* udata) {
  auto* budget = static_cast<platform::ScriptEngine::Budget*>(udata);
  if (std::chrono::steady_clock::now() < budget->deadline) return 0;
  budget->timedOut = true;
  return 1;
}

namespace platform {

namespace {

using Budget = ScriptEngine::Budget;
using Block = Budget::Block;

constexpr const char* kEngineKey = "\xff" "engine";

void* allocate(void* udata, duk_size_t size) {
  auto* budget = static_cast<Budget*>(udata);
  if (budget->pastDeadline() || !budget->fits(size + sizeof(Block))) return nullptr;
  auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (!block) return nullptr;
  block->size = size;
  budget->link(block);
  budget->used += size + sizeof(Block);
  return block + 1;
}

void release(void* udata, void* pointer) {
  if (!pointer) return;
  auto* budget = static_cast<Budget*>(udata);
  auto* block = static_cast<Block*>(pointer) - 1;
  Budget::unlink(block);
  budget->used -= block->size + sizeof(Block);
  std::free(block);
}

void* reallocate(void* udata, void* pointer, duk_size_t size) {
  if (!pointer) return allocate(udata, size);
  if (size == 0) {
    release(udata, pointer);
    return nullptr;
  }
  auto* budget = static_cast<Budget*>(udata);
  auto* block = static_cast<Block*>(pointer) - 1;
  const std::size_t old = block->size;
  if (size > old && (budget->pastDeadline() || !budget->fits(size - old))) return nullptr;
  Budget::unlink(block);
  auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
  if (!moved) {
    budget->link(block);
    return nullptr;
  }
  moved->size = size;
  budget->link(moved);
  budget->used = budget->used - old + size;
  return moved + 1;
}

[[noreturn]] void fatal(void* udata, const char* message) {
  // duktape's fatal errors cannot be resumed. One met while a script runs abandons that heap (the
  // evaluation fails); anywhere else it is a fault of ours.
  auto* budget = static_cast<Budget*>(udata);
  if (budget && budget->recovery) std::longjmp(*budget->recovery, 1);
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

std::string megabytes(std::size_t bytes) {
  return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace

ScriptEngine::ScriptEngine(ScriptLimits limits) : budget_(std::make_unique<Budget>()) {
  budget_->limits = limits;
  // Building the global object must not be refused: the limit starts to count for scripts.
  budget_->limits.memory = std::max(limits.memory, std::size_t{16} << 20);
  context_ = duk_create_heap(allocate, reallocate, release, budget_.get(), fatal);
  if (!context_) {
    std::fprintf(stderr, "script engine: no heap could be made\n");
    std::abort();
  }
  budget_->limits.memory = limits.memory;
  duk_push_global_stash(context_);
  duk_push_pointer(context_, this);
  duk_put_prop_string(context_, -2, kEngineKey);
  duk_pop(context_);
}

ScriptEngine::~ScriptEngine() {
  if (!context_) return;
  // Finalizers a script registered run now; they get no time of their own.
  budget_->arm(std::chrono::milliseconds(0));
  budget_->limits.memory = std::numeric_limits<std::size_t>::max();
  duk_destroy_heap(context_);
}

const ScriptLimits& ScriptEngine::limits() const { return budget_->limits; }

std::size_t ScriptEngine::memoryInUse() const { return budget_->used; }

void ScriptEngine::abandonHeap() {
  // The heap's state is unknown after a fatal error: its blocks are freed without asking it.
  for (Block* block = budget_->blocks.next; block != &budget_->blocks;) {
    Block* next = block->next;
    std::free(block);
    block = next;
  }
  budget_->blocks.next = budget_->blocks.previous = &budget_->blocks;
  budget_->used = 0;
  context_ = nullptr;
}

void ScriptEngine::define(const std::string& name, NativeFunction function) {
  if (!context_) return;
  budget_->arm(budget_->limits.time);
  functions_.push_back(std::move(function));
  duk_push_c_function(context_, &ScriptEngine::trampoline, DUK_VARARGS);
  duk_set_magic(context_, -1, static_cast<duk_int_t>(functions_.size() - 1));
  duk_put_global_lstring(context_, name.data(), name.size());
}

int ScriptEngine::trampoline(duk_hthread* ctx) {
  // duktape unwinds by longjmp, so no C++ object may be alive when it throws: the call happens in
  // a helper that leaves its answer (or its error's message) in the engine and returns first.
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kEngineKey);
  auto* engine = static_cast<ScriptEngine*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  if (!engine) return 0;
  const int pushed = engineCall(ctx);
  if (pushed < 0) {
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", engine->callResult_.c_str());
    return duk_throw(ctx);
  }
  if (pushed > 0) duk_push_lstring(ctx, engine->callResult_.data(), engine->callResult_.size());
  return pushed;
}

int ScriptEngine::engineCall(duk_hthread* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kEngineKey);
  auto* engine = static_cast<ScriptEngine*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  const auto index = static_cast<std::size_t>(duk_get_current_magic(ctx));
  if (!engine || index >= engine->functions_.size()) return 0;
  engine->callArguments_.clear();
  const duk_idx_t count = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < count; ++i) engine->callArguments_.push_back(argumentText(ctx, i));
  // From here on nothing calls into duktape until this frame is gone.
  const std::vector<std::string> arguments = std::move(engine->callArguments_);
  engine->callArguments_.clear();
  try {
    std::optional<std::string> result = engine->functions_[index](arguments);
    if (!result) return 0;
    engine->callResult_ = std::move(*result);
    return 1;
  } catch (const std::exception& e) {
    engine->callResult_ = e.what();
    return -1;
  }
}

Result<std::string> ScriptEngine::evaluate(std::string_view script) {
  if (!context_) return Error(kErrorDomain, kScriptFailed, "the script engine was abandoned after a fatal error");
  budget_->arm(budget_->limits.time);
  std::jmp_buf recovery;
  budget_->recovery = &recovery;
  if (setjmp(recovery) != 0) {
    budget_->recovery = nullptr;
    abandonHeap();
    return Error(kErrorDomain, kScriptFailed, "the script engine met a fatal error and was abandoned");
  }
  const bool failed = duk_peval_lstring(context_, script.data(), script.size()) != 0;
  budget_->recovery = nullptr;
  // Reading the answer may allocate; it is ours, not the script's.
  const bool timedOut = budget_->timedOut;
  budget_->deadline = std::chrono::steady_clock::time_point::max();
  budget_->timedOut = false;
  if (failed) {
    std::string message = duk_safe_to_string(context_, -1);
    duk_pop(context_);
    if (timedOut) {
      // The script's own error is the engine's stop (or a failure to make one): nothing to add.
      return Error(kErrorDomain, kTimeLimitExceeded,
                   "the script ran longer than " + std::to_string(budget_->limits.time.count()) + " ms");
    }
    if (budget_->memoryRefused) {
      return Error(kErrorDomain, kMemoryLimitExceeded, "the script needed more than " + megabytes(budget_->limits.memory))
          .addContext(message);
    }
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
