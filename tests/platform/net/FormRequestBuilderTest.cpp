/*
 * Builds requests from a method, a URL and JSON parameters and checks the resulting fields without
 * sending anything. Parameters end up in the query or in a form body depending on the method, or
 * become parts of a multipart form that a callback can add to. Input that cannot be sent has to
 * come back as an error result, so the tests look at ok() before they read the request.
 */
#include <gtest/gtest.h>

#include "platform/foundation/UrlEncoding.h"
#include "platform/net/FormRequestBuilder.h"

using namespace platform;

TEST(FormRequestBuilder, PutsParametersWhereTheMethodSendsThem) {
  nlohmann::json params = {{"access_token", "t"}, {"name", "店 铺"}};
  struct Case {
    std::string method;
    bool inQuery;
  };
  for (const Case& c :
       std::vector<Case>{{"GET", true}, {"HEAD", true}, {"DELETE", true}, {"POST", false}, {"PUT", false}}) {
    SCOPED_TRACE(c.method);
    auto r = FormRequestBuilder::requestWithMethod(c.method, "http://h:1/gw/entry/a.b/1.0.0/get", params);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->method, c.method);
    if (c.inQuery) {
      // The keys come out in sorted order because the JSON object keeps them so. The space becomes
      // %20 and each Chinese character three escaped UTF-8 bytes.
      EXPECT_EQ(r->url, "http://h:1/gw/entry/a.b/1.0.0/get?access_token=t&name=%E5%BA%97%20%E9%93%BA");
      EXPECT_TRUE(r->body.empty());
      EXPECT_EQ(r->header("Content-Type"), "");
    } else {
      EXPECT_EQ(r->url, "http://h:1/gw/entry/a.b/1.0.0/get");
      EXPECT_EQ(r->header("content-type"), "application/x-www-form-urlencoded");
      // Parsed back instead of compared as text, so the check does not depend on how the body
      // escapes its characters.
      EXPECT_EQ(parseFormText(r->body), (std::map<std::string, std::string>{{"access_token", "t"}, {"name", "店 铺"}}));
    }
  }
}

TEST(FormRequestBuilder, KeepsAnExistingQuery) {
  auto r = FormRequestBuilder::requestWithMethod("GET", "http://h/p?x=1", {{"y", 2}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->url, "http://h/p?x=1&y=2");
  // An empty object must not leave a bare question mark at the end of the URL.
  auto none = FormRequestBuilder::requestWithMethod("GET", "http://h/p", nlohmann::json::object());
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->url, "http://h/p");
}

TEST(FormRequestBuilder, RefusesWhatCannotBeSent) {
  struct Case {
    std::string method, url;
    nlohmann::json params;
  };
  // Each row has one thing wrong: an empty URL, one without a scheme, a scheme other than HTTP, an
  // empty method, and parameters that are an array instead of an object.
  std::vector<Case> cases = {{"POST", "", {}},
                             {"POST", "not a url", {}},
                             {"POST", "ftp://h/x", {}},
                             {"", "http://h/x", {}},
                             {"POST", "http://h/x", nlohmann::json::array({1})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url);
    auto r = FormRequestBuilder::requestWithMethod(c.method, c.url, c.params);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().domain, Error::kURLDomain);
    EXPECT_EQ(r.error().code, FormRequestBuilder::kBadURL);
    auto m = FormRequestBuilder::multipartFormRequestWithMethod(c.method, c.url, c.params, nullptr);
    EXPECT_FALSE(m.ok());
  }
}

TEST(FormRequestBuilder, MultipartHasFieldsThenParts) {
  // The fields are given as b, a but come out as a, b, since the JSON object sorts its keys; the
  // callback's parts follow in the order they were added. The number 2 is sent as the text "2".
  auto r = FormRequestBuilder::multipartFormRequestWithMethod(
      "POST", "http://h/up", {{"b", 2}, {"a", "x"}}, [](MultipartForm& form) {
        form.appendPartWithFileData("\x89PNG", "file", "a.png", "image/png");
        form.appendPartWithFormData("note", "comment");
      });
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_TRUE(r->multipart);
  const auto& parts = r->multipart->parts();
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].name, "a");
  EXPECT_EQ(*parts[0].data, "x");
  EXPECT_EQ(parts[1].name, "b");
  EXPECT_EQ(*parts[1].data, "2");
  EXPECT_EQ(parts[2].fileName, "a.png");
  EXPECT_EQ(parts[2].mimeType, "image/png");
  EXPECT_EQ(parts[3].name, "comment");
  EXPECT_FALSE(parts[3].fileName);
}

TEST(FormRequestBuilder, MultipartWithAnUnreadableFileFails) {
  auto r = FormRequestBuilder::multipartFormRequestWithMethod("POST", "http://h/up", {}, [](MultipartForm& form) {
    // The callback sees the failure but does not pass it on. The form has to remember it, so that
    // the request as a whole fails and names the file.
    EXPECT_FALSE(form.appendPartWithFileURL("/no/such/file.jpg", "file", "f.jpg", "image/jpeg").ok());
  });
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("/no/such/file.jpg"), std::string::npos);
}

TEST(FormRequestBuilder, DefaultHeaders) {
  auto r = FormRequestBuilder::requestWithMethod("GET", "http://h/", {});
  ASSERT_TRUE(r.ok());
  // Only the fixed beginning and end of the string are compared; what follows "iOS " is left open.
  EXPECT_NE(r->header("User-Agent").find("mzv/4.0.0 (Linux; iOS "), std::string::npos) << r->header("User-Agent");
  EXPECT_NE(r->header("User-Agent").find("; Scale/2.00)"), std::string::npos);
  EXPECT_NE(r->header("Accept-Language").find(";q=1"), std::string::npos);
}
