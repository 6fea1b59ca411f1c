#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonListStream.h"
#include "platform/foundation/JsonQuickParse.h"
#include "platform/foundation/JsonShape.h"
#include "platform/foundation/JsonText.h"
#include "tests/support/JsonSameTree.h"

namespace {

using nlohmann::json;

// What a streamed parse gave: the tree, and each list begun with its elements in order.
struct Streamed {
  std::optional<json> tree;
  std::vector<std::vector<json>> lists;
};

Streamed stream(const std::string& text, std::vector<std::string> path,
                std::size_t limit = platform::kMaximumJsonDepth,
                std::shared_ptr<const platform::JsonShape> rows = nullptr) {
  Streamed out;
  platform::JsonListSink sink;
  sink.path = std::move(path);
  sink.rows = std::move(rows);
  sink.begin = [&] { out.lists.emplace_back(); };
  sink.element = [&](json&& element) {
    if (out.lists.empty()) out.lists.emplace_back();  // an element before any list is a fault; seen below
    out.lists.back().push_back(std::move(element));
  };
  out.tree = platform::parseJsonTextStreamingList(text, sink, limit);
  return out;
}

// The streamed tree with the last list's elements put back where they were streamed from: what the
// whole parse gives, for any text that parses.
json reassembled(const Streamed& s, const std::vector<std::string>& path) {
  json tree = *s.tree;
  json* at = &tree;
  for (const auto& key : path) {
    if (!at->is_object() || !at->contains(key)) return tree;
    at = &(*at)[key];
  }
  if (at->is_array() && !s.lists.empty()) *at = s.lists.back();
  return tree;
}

TEST(JsonListStreamTest, TheListAtThePathIsHandedOverElementByElementAndTheRestIsTheWholeTree) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> path;
    std::vector<std::vector<json>> lists;  // as handed over
  };
  const std::vector<Case> cases = {
      {"rows of objects, nested values kept whole",
       R"({"code":0,"data":{"count":2,"data_list":[{"uid":"a","tags":[1,[2]],"o":{"k":null}},{"uid":"b"}],"after":true}})",
       {"data", "data_list"},
       {{json{{"uid", "a"}, {"tags", {1, {2}}}, {"o", {{"k", nullptr}}}}, json{{"uid", "b"}}}}},
      {"scalars and empty containers as elements", R"({"l":[1,"x",null,{},[],2.5,true]})", {"l"},
       {{1, "x", nullptr, json::object(), json::array(), 2.5, true}}},
      {"an empty list", R"({"data":{"data_list":[]}})", {"data", "data_list"}, {{}}},
      {"the same key elsewhere is not the path", R"({"data_list":[1],"x":{"data_list":[2]},"data":{"y":{"data_list":[3]}}})",
       {"data", "data_list"}, {}},
      {"not an array at the path stays in the tree", R"({"data":{"data_list":{"0":1}}})", {"data", "data_list"}, {}},
      {"a repeated key begins the list again", R"({"data":{"data_list":[1,2],"data_list":[3]}})", {"data", "data_list"},
       {{1, 2}, {3}}},
      {"a repeated parent replaces the list", R"({"data":{"data_list":[1]},"data":{"n":1}})", {"data", "data_list"}, {{1}}},
      {"a list under an array is not on the path", R"([{"data":{"data_list":[1]}}])", {"data", "data_list"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = stream(c.text, c.path);
    ASSERT_TRUE(s.tree);
    EXPECT_EQ(s.lists, c.lists);
    EXPECT_EQ(reassembled(s, c.path), json::parse(c.text));
  }
}

TEST(JsonListStreamTest, TheStreamedListStaysInTheTreeEmpty) {
  const auto s = stream(R"({"code":0,"data":{"data_list":[{"a":1}],"n":2}})", {"data", "data_list"});
  ASSERT_TRUE(s.tree);
  EXPECT_EQ(*s.tree, (json{{"code", 0}, {"data", {{"data_list", json::array()}, {"n", 2}}}}));
}

TEST(JsonListStreamTest, TextThatDoesNotParseGivesNothing) {
  for (const std::string text : {R"({"data":{"data_list":[{"a":1},{"a":)", R"({"data":{"data_list":[1,2]}} x)", "",
                                 R"({"data":{"data_list":[1,,2]}})", "{\"data\":{\"data_list\":[\"\xff\"]}}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(stream(text, {"data", "data_list"}).tree);
  }
}

// The quick road with no list taken apart: the whole tree.
std::optional<json> quickly(const std::string& text) {
  platform::JsonListSink sink;
  sink.begin = [] {};
  sink.element = [](json&&) {};
  return platform::parseJsonTextQuickly(text, sink);
}

// The quick road must take the texts replies are made of, or it saves nothing, and give what
// nlohmann gives for them down to the kind of each number.
TEST(JsonQuickParseTest, TakesCommonTextAndGivesNlohmannsTreeToTheKindOfEachNumber) {
  const std::vector<std::string> texts = {
      R"({"code":0,"msg":"","data":{"count":2,"data_list":[{"uid":"a","n":-3},{"uid":"b","n":7}]}})",
      " \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } , \"c\" : [ ] } \n",
      R"(["", "plain", "\"\\\/\b\f\n\r\t", "\u0000\u00e9\u4f60\uD83D\uDE00", "\u00E9\u00e9"])",
      "[\"你好,龙井\", \"\xF0\x9F\x98\x80\", \"\x7F\", \"\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"]",
      // Integers: unsigned when not negative, signed when negative, a double past either's range.
      "[0, -0, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
      "[1.5, -0.0, 1e5, 1E+5, 2.5e-3, 0.1, 1.7976931348623157e308, 4.9e-324, 123456789012345678901234567890]",
      R"([true, false, null, {"k": [null, [true]]}])",
      // A repeated key keeps the last value, in the first one's place.
      R"({"a": 1, "b": 2, "a": "last"})",
      "42",
      R"("top")",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto quick = quickly(text);
    ASSERT_TRUE(quick);
    EXPECT_TRUE(mztest::sameTree(*quick, json::parse(text))) << quick->dump();
  }
}

// What the quick road leaves to nlohmann is still a reply: the full road parses it, and a list
// the quick road had begun to hand over is begun again there.
TEST(JsonQuickParseTest, TextItLeavesIsParsedOnTheFullRoadAndItsListBegunAgain) {
  const std::vector<std::string> texts = {
      "\xEF\xBB\xBF{\"data\":{\"data_list\":[1,2]}}",  // a byte order mark
      R"({"data":{"data_list":[1,2]},"small":1e-400})",    // below a double's least
      // nlohmann's lexer ends the text at a NUL, whatever follows.
      std::string("{\"data\":{\"data_list\":[1,2]}}\0x", 30),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(quickly(text));
    const auto s = stream(text, {"data", "data_list"});
    ASSERT_TRUE(s.tree);
    ASSERT_FALSE(s.lists.empty());
    EXPECT_EQ(s.lists.back(), (std::vector<json>{1, 2}));
    EXPECT_TRUE(mztest::sameTree(reassembled(s, {"data", "data_list"}), json::parse(text)));
  }
}

TEST(JsonQuickParseTest, RefusesWhatNlohmannRefuses) {
  const std::vector<std::string> texts = {
      "", " ", "{", "[1,]", "[,1]", "{\"a\"1}", "{\"a\":}", "{,}", "{\"a\":1,}", "{1:2}", "[1 2]", "[1]x", "[1]]",
      "01", "1.", "-", "-a", "1e", "1e+", ".5", "+1", "1e400", "-1e400", "tru", "nul", "falsey", "[True]", "'a'",
      "\"open", "\"tab\there\"", "\"\\x\"", "\"\\u12\"", "\"\\u12G4\"",
      "\"\\uD83D\"", "\"\\uD83Dx\"", "\"\\uD83D\\u0041\"", "\"\\uDE00\"",
      // Ill-formed UTF-8: a stray continuation, an overlong form, an encoded surrogate, past U+10FFFF,
      // a cut sequence, a byte never used; a NUL inside a string.
      "\"\x80\"", "\"\xC0\xAF\"", "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
      "\"\xE4\xBD\"", "\"\xFF\"", std::string("\"a\0\"", 4), "/* c */ 1",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(json::accept(text));
    EXPECT_FALSE(quickly(text));
  }
}

// A run as a reader keeps it: where it starts, its elements, the threads that read them.
struct CollectedRun : platform::JsonListRun {
  explicit CollectedRun(std::size_t from) : first(from) {}
  void element(json&& e) override {
    elements.push_back(std::move(e));
    threads.insert(std::this_thread::get_id());
  }
  std::size_t first;
  std::vector<json> elements;
  std::set<std::thread::id> threads;
};

// What a parse with runs gave: the tree, the runs' starts, every element in the order it reached the
// sink (joined runs' elements in place), and the threads that read runs.
struct ReadInRuns {
  std::optional<json> tree;
  std::vector<std::size_t> firsts;
  std::vector<std::size_t> counts;  // as the runs were asked for
  std::vector<json> elements;
  std::set<std::thread::id> threads;
};

ReadInRuns readInRuns(const std::string& text, platform::JsonListRuns runs, bool sinkReadsRuns = true,
                      std::size_t limit = platform::kMaximumJsonDepth,
                      std::shared_ptr<const platform::JsonShape> rows = nullptr) {
  ReadInRuns out;
  platform::JsonListSink sink;
  sink.path = {"data", "data_list"};
  sink.rows = std::move(rows);
  sink.begin = [&] { out.elements.clear(); };
  sink.element = [&](json&& e) { out.elements.push_back(std::move(e)); };
  sink.run = [&](std::size_t first, std::size_t count) -> std::unique_ptr<platform::JsonListRun> {
    if (!sinkReadsRuns) return nullptr;
    out.counts.push_back(count);
    return std::make_unique<CollectedRun>(first);
  };
  sink.join = [&](std::unique_ptr<platform::JsonListRun> run) {
    auto& collected = static_cast<CollectedRun&>(*run);
    out.firsts.push_back(collected.first);
    out.threads.insert(collected.threads.begin(), collected.threads.end());
    for (auto& e : collected.elements) out.elements.push_back(std::move(e));
  };
  out.tree = platform::parseJsonTextQuickly(text, sink, runs, limit);
  return out;
}

TEST(JsonListRunsTest, ALongListIsReadInRunsOnThreadsOfTheirOwnAndJoinedInOrder) {
  const std::string text =
      R"({"code":0,"data":{"data_list":[{"a":[1,{"b":"]}"}]},"x\"]",2,null,[],{},-1.5,true,"\u4f60",)"
      R"({"c":{}}],"count":10},"msg":""})";
  const json whole = json::parse(text);
  const auto read = readInRuns(text, {2, 4});
  ASSERT_TRUE(read.tree);
  EXPECT_EQ(read.firsts, (std::vector<std::size_t>{0, 2, 5, 7}));
  EXPECT_EQ(read.counts, (std::vector<std::size_t>{2, 3, 2, 3}));
  EXPECT_EQ(read.elements, whole["data"]["data_list"].get<std::vector<json>>());
  EXPECT_GE(read.threads.size(), 2U);
  json rest = whole;
  rest["data"]["data_list"] = json::array();
  EXPECT_TRUE(mztest::sameTree(*read.tree, rest));
}

TEST(JsonListRunsTest, AShortListOrASinkWithoutRunsIsReadElementByElement) {
  const std::string text = R"({"data":{"data_list":[1,2,3]}})";
  for (const auto& [runs, sinkReadsRuns] :
       {std::pair{platform::JsonListRuns{2, 4}, true}, std::pair{platform::JsonListRuns{1, 4}, false},
        std::pair{platform::JsonListRuns{}, true}}) {
    const auto read = readInRuns(text, runs, sinkReadsRuns);
    ASSERT_TRUE(read.tree);
    EXPECT_TRUE(read.firsts.empty());
    EXPECT_EQ(read.elements, (std::vector<json>{1, 2, 3}));
  }
}

// The elements are found by their brackets and quotes alone; each is then parsed in full, so a list
// that only looks whole to that scan is refused, as nlohmann refuses it.
TEST(JsonListRunsTest, AnElementAnyRunRefusesRefusesTheText) {
  for (const std::string list :
       {R"([1,2,3,{"a":}])", R"([{"a":1],2,3,4])", R"([[1},2,3,4])", R"([1,2,3,4 5])", R"([1,2,3,tru])",
        R"([1,2,"a\"],3])", "[1,2,3,\"\x01\"]", R"([1,2,3,4,])", R"([1,2,3,4)"}) {
    const std::string text = R"({"data":{"data_list":)" + list + "}}";
    SCOPED_TRACE(text);
    ASSERT_FALSE(json::accept(text));
    EXPECT_FALSE(readInRuns(text, {1, 4}).tree);
  }
}

// The depth is bounded as the text is read, where the list's elements are read in runs too: a text
// as deep as the limit is read, one level deeper is refused, on no road at all.
TEST(JsonListRunsTest, ATextNestedDeeperThanTheLimitIsRefusedAsItIsRead) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t depth;
  };
  const std::vector<Case> cases = {
      {"in the list's elements", R"({"data":{"data_list":[[1],[[2]],3,4]}})", 5},
      {"an empty element", R"({"data":{"data_list":[1,[[]],3,4]}})", 5},
      {"beside the list", R"({"data":{"data_list":[1,2,3,4]},"x":[[[{}]]]})", 5},
      {"no list", "[[[[[]]]]]", 5},
  };
  for (const auto& c : cases) {
    for (const std::size_t limit : {c.depth, c.depth - 1}) {
      SCOPED_TRACE(std::string(c.name) + ", limit " + std::to_string(limit));
      const bool reads = limit == c.depth;
      EXPECT_EQ(stream(c.text, {"data", "data_list"}, limit).tree.has_value(), reads);
      EXPECT_EQ(readInRuns(c.text, {1, 4}, true, limit).tree.has_value(), reads);
    }
  }
}

// What a reader reads of each row, as the tests below shape it: a row's "id", "tags" whole, and of
// "pics" each picture's "url".
std::shared_ptr<const platform::JsonShape> rowShape() {
  auto picture = std::make_shared<platform::JsonShape>();
  picture->key("url");
  auto row = std::make_shared<platform::JsonShape>();
  row->key("id").key("tags").key("pics").narrow("pics", picture);
  return row;
}

// A shape answers for each key whether it is read, however many keys it holds and however alike
// they are, and what is read under it; narrowing a key it does not read is refused.
TEST(JsonListShapeTest, AShapeReadsExactlyItsKeysAndWhatIsReadUnderThem) {
  auto under = std::make_shared<platform::JsonShape>();
  platform::JsonShape shape;
  std::vector<std::string> keys = {"", "a", "ab", "ba", "a_b", "a-b", "delivery_template_id", "delivery_template_fee"};
  for (int i = 0; i < 60; ++i) keys.push_back("k" + std::to_string(i) + "_x");
  for (const auto& key : keys) shape.key(key);
  shape.narrow("ab", under);
  for (const auto& key : keys) {
    const platform::JsonShape* found = under.get();
    EXPECT_TRUE(shape.reads(key, found)) << key;
    EXPECT_EQ(found, key == "ab" ? under.get() : nullptr) << key;
  }
  for (const std::string other : {"b", "abc", "A", "delivery_template_ie", "k60_x", "k1_", "k1_x "}) {
    const platform::JsonShape* found = nullptr;
    EXPECT_FALSE(shape.reads(other, found)) << other;
  }
  shape.key("ab");  // read whole again
  const platform::JsonShape* found = under.get();
  EXPECT_TRUE(shape.reads("ab", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_THROW(shape.narrow("b", under), std::logic_error);
}

// A shaped list reads on every road what the whole parse's rows hold of the keys the shape names:
// element by element, in runs on threads of their own, and on nlohmann's road (a byte order mark
// leaves the text to it).
TEST(JsonListShapeTest, RowsHoldOnlyTheKeysTheShapeReadsOnEveryRoad) {
  struct Case {
    const char* name;
    std::string list;
    std::string rows;  // as read
  };
  const std::vector<Case> cases = {
      {"keys it does not read dropped, whatever they hold",
       R"([{"id":1,"desc":"x\"\u4f60","n":-1.5e3,"o":{"id":2,"a":[{"id":3}]},"e":[],"t":true,"z":null},{"id":2}])",
       R"([{"id":1},{"id":2}])"},
      {"a narrowed key's objects, in lists and lists of lists, keep its keys",
       R"([{"id":1,"pics":[{"url":"u","id":7,"thumb":"t"},{"id":8},[{"url":"v","x":1}],"s",null,3]}])",
       R"([{"id":1,"pics":[{"url":"u"},{},[{"url":"v"}],"s",null,3]}])"},
      {"a narrowed key holding one object",
       R"([{"pics":{"url":"u","id":{"url":1}}}])", R"([{"pics":{"url":"u"}}])"},
      {"a key read whole keeps everything under it",
       R"([{"tags":[{"id":1,"name":"n","more":{"x":[1]}}],"url":"u"}])",
       R"([{"tags":[{"id":1,"name":"n","more":{"x":[1]}}]}])"},
      {"a repeated key: the last value wins, a dropped one between",
       R"([{"id":"x","q":1,"id":{"a":1},"q":[2],"id":5}])", R"([{"id":5}])"},
      {"values read as they stand: rows that are no object, a key's scalar or wrong kind",
       R"([null,7,"s",[{"id":1,"x":2},3],{"id":[{"x":1}],"pics":"p"}])",
       R"([null,7,"s",[{"id":1},3],{"id":[{"x":1}],"pics":"p"}])"},
      {"an empty row and an empty list", R"([{},{"pics":[]}])", R"([{},{"pics":[]}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = R"({"data":{"data_list":)" + c.list + R"(,"count":2,"other":[{"desc":1}]}})";
    const json rows = json::parse(c.rows);
    json rest = json::parse(text);
    rest["data"]["data_list"] = json::array();

    const auto one = stream(text, {"data", "data_list"}, platform::kMaximumJsonDepth, rowShape());
    ASSERT_TRUE(one.tree);
    ASSERT_EQ(one.lists.size(), 1U);
    EXPECT_TRUE(mztest::sameTree(json(one.lists[0]), rows)) << json(one.lists[0]).dump();
    EXPECT_TRUE(mztest::sameTree(*one.tree, rest)) << one.tree->dump();

    const auto inRuns = readInRuns(text, {1, 4}, true, platform::kMaximumJsonDepth, rowShape());
    ASSERT_TRUE(inRuns.tree);
    EXPECT_TRUE(mztest::sameTree(json(inRuns.elements), rows)) << json(inRuns.elements).dump();
    EXPECT_TRUE(mztest::sameTree(*inRuns.tree, rest));

    const auto full = stream("\xEF\xBB\xBF" + text, {"data", "data_list"}, platform::kMaximumJsonDepth, rowShape());
    ASSERT_TRUE(full.tree);
    ASSERT_FALSE(full.lists.empty());
    EXPECT_TRUE(mztest::sameTree(json(full.lists.back()), rows)) << json(full.lists.back()).dump();
    EXPECT_TRUE(mztest::sameTree(*full.tree, rest));
  }
}

// What is dropped is still read as JSON: a text that is not JSON, or nests deeper than the limit, only
// inside values the shape drops is refused on every road as it is without a shape.
TEST(JsonListShapeTest, TextRefusedInsideADroppedValueRefusesTheText) {
  for (const std::string bad :
       {R"("a\x")", "\"\x01\"", "\"\xC3\x28\"", R"({"a":})", R"([1,])", R"(tru)", R"(01)", R"({"a" 1})", R"([[[[[[1]]]]]])"}) {
    const std::string text = R"({"data":{"data_list":[{"id":1},{"id":2,"desc":)" + bad + R"(},{"id":3},{"id":4}]}})";
    SCOPED_TRACE(text);
    constexpr std::size_t kLimit = 8;
    ASSERT_FALSE(json::accept(text) && !platform::jsonTextNestsDeeperThan(text, kLimit));
    EXPECT_FALSE(stream(text, {"data", "data_list"}, kLimit, rowShape()).tree);
    EXPECT_FALSE(readInRuns(text, {1, 4}, true, kLimit, rowShape()).tree);
    EXPECT_FALSE(stream("\xEF\xBB\xBF" + text, {"data", "data_list"}, kLimit, rowShape()).tree);
  }
}

}  // namespace
