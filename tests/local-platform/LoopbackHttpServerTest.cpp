#include <gtest/gtest.h>

#include <httplib.h>

#include <string>

#include "local-platform/LoopbackHttpServer.h"
#include "platform/foundation/Gzip.h"

namespace {

// A client that takes brotli as well as gzip (curl takes every encoding it knows) gets a JSON reply
// gzipped whole; a client that takes none gets it plain; other types are left to the library.
TEST(LoopbackHttpServer, AJsonReplyIsGzippedForAClientThatTakesGzip) {
  std::string list = "[";
  for (int i = 0; i < 2000; ++i) list += (i ? "," : "") + std::string(R"({"num_iid":)") + std::to_string(i) + R"(,"title":"西湖龙井"})";
  list += "]";
  localplatform::LoopbackHttpServer server([&list](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.path == "/text" ? std::string("plain words") : list, req.path == "/text" ? "text/html" : "application/json");
  });

  struct Case {
    const char* name;
    const char* path;
    const char* accepts;    // the client's Accept-Encoding, none when empty
    const char* encoding;   // the reply's Content-Encoding
  };
  for (const auto& c : {Case{"brotli and gzip taken", "/list", "br, gzip, deflate, zstd", "gzip"},
                        Case{"gzip taken", "/list", "gzip", "gzip"}, Case{"nothing taken", "/list", "", ""},
                        Case{"another type", "/text", "gzip", "gzip"}}) {
    SCOPED_TRACE(c.name);
    httplib::Client client(server.baseUrl());
    client.set_decompress(false);
    httplib::Headers headers;
    if (*c.accepts) headers.emplace("Accept-Encoding", c.accepts);
    auto reply = client.Get(c.path, headers);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Encoding"), c.encoding);
    const std::string expected = std::string(c.path) == "/text" ? "plain words" : list;
    if (std::string(c.encoding) == "gzip") {
      auto body = platform::gzipDecompress(reply->body);
      ASSERT_TRUE(body) << body.error().message;
      EXPECT_EQ(*body, expected);
    } else {
      EXPECT_EQ(reply->body, expected);
    }
  }
}

}  // namespace
