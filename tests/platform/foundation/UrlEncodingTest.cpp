/*
 * Pins down the text forms used for URLs and form bodies: percent coding, encoding JSON parameters
 * and parsing them back, splitting and joining URLs, and hiding credentials in log text. Most
 * checks compare literal input with literal output, and the round trip feeds formEncode's result
 * to parseFormText.
 */
#include <gtest/gtest.h>

#include "platform/foundation/UrlEncoding.h"

using namespace platform;

TEST(UrlEncoding, PercentEncodeKeepsOnlyUnreserved) {
  EXPECT_EQ(percentEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(percentEncode("a b&c=d/+?"), "a%20b%26c%3Dd%2F%2B%3F");
  // The character is three UTF-8 bytes, each escaped on its own with upper-case hex digits.
  EXPECT_EQ(percentEncode("店"), "%E5%BA%97");
}

TEST(UrlEncoding, PercentDecode) {
  struct Case {
    std::string in;
    // Whether "+" stands for a space, as in form text, or for itself.
    bool plus;
    std::optional<std::string> out;
  };
  // An escape without two hex digits fails the whole decode with nullopt, whereas empty input
  // succeeds with empty text.
  std::vector<Case> cases = {
      {"%E5%BA%97", false, "店"}, {"a+b", false, "a+b"},       {"a+b", true, "a b"},         {"%2b", false, "+"},
      {"%", false, std::nullopt}, {"%4", false, std::nullopt}, {"%zz", false, std::nullopt}, {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(percentDecode(c.in, c.plus), c.out);
  }
}

TEST(UrlEncoding, FormEncodeSortsAndFlattens) {
  nlohmann::json params = {{"b", 2},         {"a", "x y"},          {"flag", true}, {"n", nullptr},
                           {"list", {1, 2}}, {"obj", {{"k", "v"}}}, {"price", 1.5}, {"whole", 3.0}};
  // True becomes 1, null leaves the bare key without "=", and 3.0 loses its fraction. Array
  // elements repeat under "list[]" and nested keys become "obj[k]", with the brackets escaped too.
  EXPECT_EQ(formEncode(params), "a=x%20y&b=2&flag=1&list%5B%5D=1&list%5B%5D=2&n&obj%5Bk%5D=v&price=1.5&whole=3");
  EXPECT_EQ(formEncode(nlohmann::json::object()), "");
  EXPECT_EQ(formEncode(nlohmann::json::array()), "");
}

TEST(UrlEncoding, SetsSendTheBareKeyOncePerElementInTextOrder) {
  // 12 sorts before 3 as text; a repeated element is sent once.
  EXPECT_EQ(formEncode({{"ids", formSet({3, 12, 3})}, {"a", 1}}), "a=1&ids=12&ids=3");
  // An empty set leaves out its key altogether.
  EXPECT_EQ(formEncode({{"ids", formSet(nlohmann::json::array())}}), "");
  // A one-element set given as a plain value.
  EXPECT_EQ(formEncode({{"ids", formSet("x y")}}), "ids=x%20y");
}

TEST(UrlEncoding, ParseFormTextSkipsBadPieces) {
  // Dropped are "b" without "=", "c" with a second "=", and "d" with a broken escape. The later
  // "a" wins, "f" keeps its empty value, and "+" reads as a space in keys too.
  auto parsed = parseFormText("a=1&b&c=x=y&d=%zz&e=%E5%BA%97&a=2&f=&g+h=i+j");
  std::map<std::string, std::string> expected = {{"a", "2"}, {"e", "店"}, {"f", ""}, {"g h", "i j"}};
  EXPECT_EQ(parsed, expected);
  EXPECT_TRUE(parseFormText("").empty());
}

TEST(UrlEncoding, FormRoundTrip) {
  nlohmann::json params = {{"access_token", "t/+="}, {"name", "店 铺&"}, {"id", 42}};
  auto parsed = parseFormText(formEncode(params));
  EXPECT_EQ(parsed["access_token"], "t/+=");
  EXPECT_EQ(parsed["name"], "店 铺&");
  // Form text carries no types, so the number returns as a string.
  EXPECT_EQ(parsed["id"], "42");
}

TEST(UrlEncoding, ParseUrl) {
  auto u = parseUrl("HTTP://127.0.0.1:8080/gw/oauthentry/a.b/1.0.0/get?x=1&y=2#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "http");
  EXPECT_EQ(u->host, "127.0.0.1");
  EXPECT_EQ(u->port, 8080);
  EXPECT_EQ(u->path, "/gw/oauthentry/a.b/1.0.0/get");
  EXPECT_EQ(u->query, "x=1&y=2");
  auto bare = parseUrl("https://example.org");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->path, "/");
  // Port 0 means that the URL named none; the scheme's usual port is not filled in.
  EXPECT_EQ(bare->port, 0);
  for (const char* bad : {"", "no-scheme", "://host", "http://", "http://:80/", "http://h:99999/", "http://h:8a/",
                          "http://a b/", "ht tp://h/"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseUrl(bad));
  }
}

TEST(UrlEncoding, AppendPathComponentUsesOneSlash) {
  EXPECT_EQ(appendPathComponent("http://h/gw/oauthentry", "mzv.account/1.0.0/get"),
            "http://h/gw/oauthentry/mzv.account/1.0.0/get");
  EXPECT_EQ(appendPathComponent("http://h/mobile/api/", "/chat/list"), "http://h/mobile/api/chat/list");
  EXPECT_EQ(appendPathComponent("http://h/gw/entry", ""), "http://h/gw/entry");
}

TEST(UrlEncoding, CredentialsAreRedactedFromLogText) {
  struct Case {
    std::string in, out;
  };
  // Keys match whole and in either case, so "tokens" and "my_token" stay readable. A form value
  // ends at "&" or "#". A JSON string keeps its quotes, and the escaped quote in "p\"q" does not
  // end it.
  const std::vector<Case> cases = {
      {"GET http://h/gw/entry?access_token=abc123&id=7", "GET http://h/gw/entry?access_token=***&id=7"},
      {"password=p%40ss&client_secret=s&refresh_token=r&sign=0a1b&token=t",
       "password=***&client_secret=***&refresh_token=***&sign=***&token=***"},
      {"ACCESS_TOKEN=x#frag", "ACCESS_TOKEN=***#frag"},
      {R"({"access_token": "abc", "n": 1, "password":"p\"q", "signature": 12})",
       R"({"access_token": "***", "n": 1, "password":"***", "signature": ***})"},
      {"design=1&tokens=2&my_token=3&signed=4", "design=1&tokens=2&my_token=3&signed=4"},
      {"token= &password=", "token= &password="},
      {"nothing secret here", "nothing secret here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(platform::redactSecrets(c.in), c.out);
  }
}
