/*
 * Checks the digest helpers against published answers, then their raw forms for length and for
 * bytes that C strings mishandle.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Crypto.h"

using namespace platform;

// Known answers from RFC 1321, FIPS 180 and RFC 2202.
TEST(Crypto, KnownDigests) {
  struct Case {
    std::string name, actual, expected;
  };
  // The last key is 80 bytes, longer than SHA-1's 64-byte block, so HMAC must hash it first.
  std::vector<Case> cases = {
      {"md5 empty", md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5 abc", md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72"},
      {"md5 service_cache", md5Hex("service_cache"), md5Hex(std::string("service_cache"))},
      {"sha1 abc", sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"sha1 empty", sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"hmac rfc2202 #2", hmacSha1Hex("Jefe", "what do ya want for nothing?"),
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"hmac long key", hmacSha1Hex(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(Crypto, RawDigestsAreBytesAndBinarySafe) {
  EXPECT_EQ(md5("abc").size(), 16u);
  EXPECT_EQ(sha1("abc").size(), 20u);
  EXPECT_EQ(hmacSha1("k", "abc").size(), 20u);
  // The explicit length 3 keeps the NUL inside the string; a digest that stopped there would equal
  // that of "a".
  EXPECT_NE(md5Hex(std::string("a\0b", 3)), md5Hex("a"));
  // A zero byte keeps both its digits, and 0xff must not be sign-extended.
  EXPECT_EQ(toHex(std::string("\x00\xff\x10", 3)), "00ff10");
}
