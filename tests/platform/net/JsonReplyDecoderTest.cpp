#include <gtest/gtest.h>

#include "platform/net/JsonReplyDecoder.h"

using namespace platform;

TEST(JsonReplyDecoder, AcceptsOnlyJsonReplies) {
  struct Case {
    std::string name;
    int status;
    std::string contentType, body;
    std::int64_t code;  // 0: decodes
  };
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
