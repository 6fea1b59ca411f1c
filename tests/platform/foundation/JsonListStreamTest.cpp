#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonListStream.h"

namespace {

using nlohmann::json;

// What a streamed parse gave: the tree, and each list begun with its elements in order.
struct Streamed {
  std::optional<json> tree;
  std::vector<std::vector<json>> lists;
};

Streamed stream(const std::string& text, std::vector<std::string> path) {
  Streamed out;
  platform::JsonListSink sink;
  sink.path = std::move(path);
  sink.begin = [&] { out.lists.emplace_back(); };
  sink.element = [&](json&& element) {
    if (out.lists.empty()) out.lists.emplace_back();  // an element before any list is a fault; seen below
    out.lists.back().push_back(std::move(element));
  };
  out.tree = platform::parseJsonTextStreamingList(text, sink);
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

}  // namespace
