#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/net/ContentDecoding.h"
#include "platform/net/HttpTransport.h"

using namespace platform;

namespace {

// Made by zlib, not by the library that decodes: 15 window bits for zlib's wrapper, -15 for the
// raw stream, 31 for gzip.
std::string packed(const std::string& text, int windowBits) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&s, text.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}
std::string gzip(const std::string& text) { return packed(text, 31); }

// A reply's text of about 200 KB: several times what its compressed form first guesses.
std::string replyText() {
  std::string text = R"({"response":{"items":[)";
  for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + std::string(R"({"num_iid":)") + std::to_string(i) + R"(,"title":"棉麻衬衫 )" + std::to_string(i * 7919) + R"("})";
  return text + "]}}";
}

}  // namespace

// Each coding a reply may name, decoded to the text it was made from, or refused with the error that
// says why: -1016 for what cannot be decoded, -1103 for a body that decodes past its bound.
TEST(ContentDecoding, EachCodingDecodesToItsTextOrFailsClearly) {
  const std::string text = replyText();
  const std::string half = text.substr(0, text.size() / 2), rest = text.substr(text.size() / 2);
  std::string lyingTrailer = gzip(text);
  // The member's stated length (its last four bytes) says 10 bytes: the stream is damaged.
  lyingTrailer.replace(lyingTrailer.size() - 4, 4, std::string("\x0a\0\0\0", 4));
  std::string damaged = gzip(text);
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  const std::string whole = gzip(text);
  struct Case {
    const char* name;
    std::string encoding;
    std::string body;
    std::int64_t maximum;
    std::int64_t failure;  // 0: decodes to `text`
  };
  const std::vector<Case> cases = {
      {"gzip", "gzip", whole, 1 << 20, 0},
      {"gzip named in capitals, with its old name and identity", "X-GZIP, identity", whole, 1 << 20, 0},
      {"gzip in two members", "gzip", gzip(half) + gzip(rest), 1 << 20, 0},
      {"gzip whose last member is short: the room first guessed from it grows", "gzip", gzip(text.substr(0, text.size() - 1)) + gzip("}"), 1 << 20, 0},
      {"deflate with zlib's wrapper", "deflate", packed(text, 15), 1 << 20, 0},
      {"deflate sent raw", "deflate", packed(text, -15), 1 << 20, 0},
      {"gzip of deflate, undone last first", "deflate, gzip", gzip(packed(text, 15)), 1 << 20, 0},
      {"no coding", "", text, 1 << 20, 0},
      {"a coding not asked for", "br", whole, 1 << 20, Error::kCannotDecodeContent},
      {"damaged gzip", "gzip", damaged, 1 << 20, Error::kCannotDecodeContent},
      {"gzip whose trailer misstates its length", "gzip", lyingTrailer, 1 << 20, Error::kCannotDecodeContent},
      {"truncated gzip", "gzip", whole.substr(0, whole.size() - 9), 1 << 20, Error::kCannotDecodeContent},
      {"gzip followed by other bytes", "gzip", whole + "garbage", 1 << 20, Error::kCannotDecodeContent},
      {"plain text named gzip", "gzip", text, 1 << 20, Error::kCannotDecodeContent},
      {"deflate followed by other bytes", "deflate", packed(text, 15) + "x", 1 << 20, Error::kCannotDecodeContent},
      {"gzip one byte past its bound", "gzip", whole, static_cast<std::int64_t>(text.size()) - 1, kDataLengthExceedsMaximum},
      {"gzip exactly at its bound", "gzip", whole, static_cast<std::int64_t>(text.size()), 0},
      {"a small body that expands past its bound", "gzip", gzip(std::string(8 << 20, 'a')), 1 << 20, kDataLengthExceedsMaximum},
      {"no coding past its bound", "identity", text, 100, kDataLengthExceedsMaximum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decodeContent(c.encoding, c.body, c.maximum);
    if (c.failure == 0) {
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(*decoded, text);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().domain, Error::kURLDomain);
      EXPECT_EQ(decoded.error().code, c.failure);
    }
  }
}

// A reply without a body (a HEAD, a 204) may still name the coding its body would have had.
TEST(ContentDecoding, AnEmptyBodyStaysEmptyWhateverItsCoding) {
  for (const char* encoding : {"gzip", "deflate", "br"}) {
    auto decoded = decodeContent(encoding, "", 1 << 20);
    ASSERT_TRUE(decoded) << encoding;
    EXPECT_TRUE(decoded->empty());
  }
}
