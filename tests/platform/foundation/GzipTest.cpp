/*
 * Packs and unpacks data in memory, then checks that damaged, foreign or oversized input ends in
 * an error rather than in partial output.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Gzip.h"

using namespace platform;

TEST(Gzip, RoundTripsTextAndBinary) {
  std::string binary;
  // 7919 is odd, so the low byte runs through all 256 values, NUL included, before it repeats.
  for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xff));
  for (const std::string& in : {std::string(), std::string("店铺 {\"a\":1}"), binary, std::string(200000, 'x')}) {
    SCOPED_TRACE(in.size());
    auto packed = gzipCompress(in);
    ASSERT_TRUE(packed.ok());
    // 0x1f 0x8b is the signature every gzip stream starts with.
    EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
    auto unpacked = gzipDecompress(*packed);
    ASSERT_TRUE(unpacked.ok()) << unpacked.error();
    EXPECT_EQ(*unpacked, in);
  }
}

TEST(Gzip, RefusesBadStreams) {
  auto packed = gzipCompress(std::string(5000, 'a') + "tail");
  ASSERT_TRUE(packed.ok());
  std::string damaged = *packed;
  damaged[damaged.size() / 2] ^= 0x55;
  damaged[damaged.size() - 6] ^= 0x55;  // the CRC, should the body still inflate
  struct Case {
    std::string name, bytes;
  };
  // The truncated case loses 5 of the 8 trailer bytes: the compressed body is whole, yet the
  // stream must be refused.
  std::vector<Case> cases = {
      {"empty", ""},        {"not gzip", "plain text"},         {"truncated", packed->substr(0, packed->size() - 5)},
      {"damaged", damaged}, {"trailing bytes", *packed + "xx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = gzipDecompress(c.bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().domain, kGzipErrorDomain);
    EXPECT_FALSE(r.error().message.empty());
  }
}

TEST(Gzip, RefusesOutputBeyondTheCap) {
  auto packed = gzipCompress(std::string(1 << 20, '\0'));
  ASSERT_TRUE(packed.ok());
  EXPECT_LT(packed->size(), 4096u);
  // A megabyte of zeros packs into under 4 KB, so the cap has to apply to the output. It is
  // inclusive: 65536 refuses, exactly 1048576 passes.
  auto r = gzipDecompress(*packed, 1 << 16);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("allowed size"), std::string::npos);
  EXPECT_TRUE(gzipDecompress(*packed, 1 << 20).ok());
}
