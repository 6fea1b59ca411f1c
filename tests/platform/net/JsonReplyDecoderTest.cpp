/*
 * Checks which replies JsonReplyDecoder turns into a tree and which it refuses, and with what
 * error. One test runs a table of status, content type and body through a single decoder; the
 * other probes the nesting limit with and without a list sink attached. A refusal comes back as a
 * failed result, and the same decoder goes on to the next reply.
 */
#include <gtest/gtest.h>

#include "platform/foundation/JsonText.h"
#include "platform/net/JsonReplyDecoder.h"

using namespace platform;

TEST(JsonReplyDecoder, AcceptsOnlyJsonReplies) {
  struct Case {
    std::string name;
    int status;
    std::string contentType, body;
    std::int64_t code;  // 0: decodes
  };
  // Statuses 200, 201 and 299 pass while 302 does not. The 404 page has both a bad status and a
  // wrong type, and its code shows that the status is judged first. The type is matched regardless
  // of case and of parameters such as charset.
  std::vector<Case> cases = {
      {"object", 200, "application/json; charset=utf-8", R"({"response":1})", 0},
      {"text/json", 201, "text/json", "[1,2]", 0},
      {"text/javascript upper case", 299, "Text/JavaScript", "\"s\"", 0},
      {"server error", 500, "application/json", R"({"x":1})", Error::kBadServerResponse},
      {"not found page", 404, "text/html", "<html>", Error::kBadServerResponse},
      {"redirect status", 302, "application/json", "{}", Error::kBadServerResponse},
      {"html with 200", 200, "text/html", "<html></html>", Error::kCannotDecodeContent},
      {"no content type", 200, "", "{}", Error::kCannotDecodeContent},
      {"empty body", 200, "application/json", "", Error::kCannotDecodeContent},
      {"blank body", 200, "application/json", " \n", Error::kCannotDecodeContent},
      {"broken json", 200, "application/json", R"({"a":)", Error::kCannotDecodeContent},
      {"trailing junk", 200, "application/json", "{} x", Error::kCannotDecodeContent},
  };
  JsonReplyDecoder decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse response;
    response.statusCode = c.status;
    // An empty type in the table means the header is absent, not present with an empty value.
    if (!c.contentType.empty()) response.headers.emplace_back("Content-Type", c.contentType);
    auto r = decoder.decode(response, c.body);
    if (c.code == 0) {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(*r, nlohmann::json::parse(c.body));
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().domain, Error::kURLDomain);
      EXPECT_EQ(r.error().code, c.code);
      EXPECT_FALSE(r.error().serverResponse);
    }
  }
}

// The mappers and the reply cache recurse once per level: a reply nested deeper than the bound is
// refused as such, whether a long list of it is read as it is decoded or not.
TEST(JsonReplyDecoder, RefusesAReplyNestedTooDeeplyWithOrWithoutAListReadAsItIsDecoded) {
  // The root, "response" and "items" are three levels.
  const auto nested = [](std::size_t depth) {
    // The extra brackets go inside items: depth 5 adds "[[" and "]]". A depth below 3 would wrap
    // the unsigned subtraction.
    return R"({"response":{"items":[)" + std::string(depth - 3, '[') + std::string(depth - 3, ']') + "]}}";
  };
  const auto sink = std::make_shared<JsonListSink>();
  // The path has to match the text built by nested(), or the sink would not be involved. Its
  // callbacks do nothing, since the result of decode() is all that is checked.
  sink->path = {"response", "items"};
  sink->begin = [] {};
  sink->element = [](nlohmann::json&&) {};
  HttpResponse response;
  response.statusCode = 200;
  response.headers.emplace_back("Content-Type", "application/json");
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "a list read as decoded" : "the whole tree");
    JsonReplyDecoder decoder;
    if (streamed) decoder.listSink = sink;
    EXPECT_TRUE(decoder.decode(response, nested(kMaximumJsonDepth)).ok());
    const auto deep = decoder.decode(response, nested(kMaximumJsonDepth + 1));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().code, Error::kCannotDecodeContent);
    EXPECT_EQ(deep.error().message, "Request failed: the reply is nested too deeply");
    // Without its first brace the text is invalid while its depth stays within the bound, so the
    // message must blame the syntax and not the nesting.
    const auto broken = decoder.decode(response, nested(kMaximumJsonDepth).substr(1));
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().message, "Request failed: the reply is not valid JSON");
  }
}
