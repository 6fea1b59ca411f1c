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
    seen.push_back(a.at(0));
    return std::nullopt;
  });
  for (const auto& text : texts) {
    const std::string literal = platform::javaScriptStringLiteral(text);
    EXPECT_EQ(literal.find('\n'), std::string::npos) << literal;
    EXPECT_EQ(literal.find("\xe2\x80\xa8"), std::string::npos) << literal;
    EXPECT_EQ(literal.find("</"), std::string::npos) << literal;
    ASSERT_TRUE(engine.evaluate("keep(" + literal + ")")) << literal;
    EXPECT_EQ(seen.back(), text);
  }
}
