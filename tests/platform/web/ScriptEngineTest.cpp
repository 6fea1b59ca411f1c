/*
 * Runs scripts in an engine and checks what comes back: the last value as text, or an error with a
 * message, a domain and a code. Native functions are defined first and then called by the script,
 * which shows how arguments and results cross over. The later tests set limits on time and memory,
 * and check that a stopped script leaves a usable engine and does not keep it from ending.
 */
#include <gtest/gtest.h>

#include "platform/web/ScriptEngine.h"

using platform::ScriptEngine;

TEST(ScriptEngineTest, RunsStatementsAndReportsTheirErrors) {
  ScriptEngine engine;
  EXPECT_EQ(*engine.evaluate("var a = 2; a * 21"), "42");
  EXPECT_EQ(*engine.evaluate("a + 1"), "3");  // one heap: globals stay
  EXPECT_EQ(*engine.evaluate("undefined"), "");
  EXPECT_EQ(*engine.evaluate("null"), "");
  auto syntax = engine.evaluate("trigger('a','b'c')");
  ASSERT_FALSE(syntax);
  EXPECT_NE(syntax.error().message.find("SyntaxError"), std::string::npos);
  // The bare engine has no window object, so naming it is already the error.
  auto missing = engine.evaluate("window.nothing.here()");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("ReferenceError"), std::string::npos);
}

TEST(ScriptEngineTest, NativeFunctionsSeeTextsAndObjectsAndTheirExceptionsBecomeScriptErrors) {
  ScriptEngine engine;
  std::vector<std::vector<std::string>> calls;
  engine.define("note", [&](const std::vector<std::string>& arguments) -> std::optional<std::string> {
    calls.push_back(arguments);
    return "ok";
  });
  engine.define("boom", [](const std::vector<std::string>&) -> std::optional<std::string> {
    throw std::runtime_error("native failure");
  });
  EXPECT_EQ(*engine.evaluate("note('a', {b: [1, 'c']}, 3, undefined)"), "ok");
  ASSERT_EQ(calls.size(), 1u);
  // Text arrives unchanged, an object as JSON, a number as its digits and undefined as empty text.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"a", R"({"b":[1,"c"]})", "3", ""}));
  auto cyclic = engine.evaluate("var o = {}; o.self = o; note(o)");
  ASSERT_TRUE(cyclic);  // a value that cannot be written as JSON arrives as ""
  EXPECT_EQ(calls.back(), (std::vector<std::string>{""}));
  auto failed = engine.evaluate("try { boom() } catch (e) { 'caught: ' + e.message }");
  EXPECT_EQ(*failed, "caught: native failure");
}

TEST(ScriptEngineTest, StringLiteralsReadBackAsTheirTextWhateverTheyHold) {
  const std::vector<std::string> texts = {
      "",           "plain",          "it's",         "say \"hi\"",     "back\\slash",     "line\nbreak\r\n",
      "tab\there",  "\x01\x1f\x7f",   "</script><b>", "\xe2\x80\xa8 and \xe2\x80\xa9", "中文 ‘引号’", "');alert(1);('",
  };
  ScriptEngine engine;
  std::vector<std::string> seen;
  engine.define("keep", [&](const std::vector<std::string>& a) -> std::optional<std::string> {
    // at throws when keep gets no argument, which fails the evaluate below instead of reading past
    // the end.
    seen.push_back(a.at(0));
    return std::nullopt;
  });
  for (const auto& text : texts) {
    const std::string literal = platform::javaScriptStringLiteral(text);
    EXPECT_EQ(literal.find('\n'), std::string::npos) << literal;
    // A raw U+2028 ends the line inside a string literal in older JavaScript, and the start of a
    // closing tag could end the script element holding the literal, so both must be written
    // another way.
    EXPECT_EQ(literal.find("\xe2\x80\xa8"), std::string::npos) << literal;
    EXPECT_EQ(literal.find("</"), std::string::npos) << literal;
    ASSERT_TRUE(engine.evaluate("keep(" + literal + ")")) << literal;
    EXPECT_EQ(seen.back(), text);
  }
}

TEST(ScriptEngineTest, ScriptsThatLoopOrAllocateWithoutEndAreStoppedAtTheirLimits) {
  // Each case has room on the other limit, so the one named is the one that stops it.
  const platform::ScriptLimits shortTime{std::chrono::milliseconds(200), std::size_t{64} << 20};
  const platform::ScriptLimits littleMemory{std::chrono::seconds(60), std::size_t{8} << 20};
  struct Case {
    const char* name;
    const char* script;
    platform::ScriptLimits limits;
    std::int64_t code;
  };
  // A stop for time has to get past catch and finally, or such loops would go on. A failed
  // allocation can be caught, so the retry loop runs until its 500 ms are over. The counter added
  // to the repeated text makes each string distinct, and fewer than 128 texts of 64 KiB fit in 8
  // MiB; the doubling text would reach 8 MiB after 23 steps.
  const Case cases[] = {
      {"a bare loop", "while (true) {}", shortTime, ScriptEngine::kTimeLimitExceeded},
      {"a loop that catches the engine's error", "for (;;) { try { while (true) {} } catch (e) {} }", shortTime,
       ScriptEngine::kTimeLimitExceeded},
      {"a loop inside a finally", "try { throw 1 } finally { for (;;) {} }", shortTime, ScriptEngine::kTimeLimitExceeded},
      {"a loop around a slow built-in", "for (;;) new Array(20000).join('y')", shortTime, ScriptEngine::kTimeLimitExceeded},
      {"allocation failures caught and retried",
       "var k = []; for (;;) { try { k.push('y'.repeat(1 << 16) + k.length) } catch (e) {} }",
       {std::chrono::milliseconds(500), std::size_t{8} << 20}, ScriptEngine::kTimeLimitExceeded},
      {"a growing list", "var list = []; while (true) list.push('item ' + list.length)", littleMemory,
       ScriptEngine::kMemoryLimitExceeded},
      {"a doubling text", "var s = 'x'; while (true) s += s", littleMemory, ScriptEngine::kMemoryLimitExceeded},
      {"text handed to native code", "var kept = []; for (;;) kept.push(note('z'.repeat(1 << 16) + kept.length))",
       littleMemory, ScriptEngine::kMemoryLimitExceeded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine per case: nothing held by the one before counts against the limit.
    ScriptEngine engine(c.limits);
    engine.define("note", [](const std::vector<std::string>& arguments) -> std::optional<std::string> {
      return arguments.empty() ? std::string() : arguments[0];
    });
    auto ran = engine.evaluate(c.script);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().domain, ScriptEngine::kErrorDomain);
    EXPECT_EQ(ran.error().code, c.code) << ran.error().describe();
    EXPECT_LE(engine.memoryInUse(), c.limits.memory);
    // The engine stays usable; what the script held is collected once nothing refers to it.
    EXPECT_EQ(*engine.evaluate("list = k = kept = s = undefined; 6 * 7"), "42");
  }
}

TEST(ScriptEngineTest, AFinalizerThatNeverEndsDoesNotHoldTheEnginesEnd) {
  ScriptEngine engine({std::chrono::milliseconds(200), std::size_t{8} << 20});
  // Run when the object is dropped: the statement that dropped it is the one stopped.
  auto dropped = engine.evaluate("var o = {}; Duktape.fin(o, function () { while (true) {} }); o = null; 1");
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().code, ScriptEngine::kTimeLimitExceeded);
  // Run when the engine ends: the end comes all the same.
  ASSERT_TRUE(engine.evaluate("var p = {}; Duktape.fin(p, function () { while (true) {} }); 1"));
}
