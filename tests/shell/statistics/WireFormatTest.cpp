/*
 * Checks the statistics request format by calling the encoding helpers directly with literal
 * input: body text, percent escaping, gzip and the reading of stored records. An event batch goes
 * out as one escaped JSON value after `data=`, a verification request as separate pairs. Both
 * carry a verify code, recomputed here from device id, time and client id joined by `$$`, so a
 * change to that order or to the time used breaks the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/UrlEncoding.h"
#include "shell/statistics/QuorvinConnectionQueue.h"
#include "shell/statistics/QuorvinWire.h"
#include "tests/support/http/TestStatisticsServer.h"

namespace {

using nlohmann::json;

// The comparison with the sent code is case-sensitive, and toupper changes just the letters a to f
// of the hex text.
std::string upperMd5(const std::string& text) {
  std::string hex = platform::md5Hex(text);
  for (auto& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

TEST(StatisticsWire, AnEventBatchCarriesItsRequestTimeAndTheVerifyCodeOverIt) {
  const json post = {{"events", json::array({{{"event", "page_begin"}, {"event_time", 7}}})},
                     {"client_id", "B"},
                     {"device_id", "D"}};
  const std::string body = quorvin_wire::bodyText(post, 42, "D", "B");
  ASSERT_EQ(body.rfind("data=", 0), 0u);
  const std::string tail = "&param_method=add";
  ASSERT_EQ(body.substr(body.size() - tail.size()), tail);
  // Cutting off the five characters of `data=` and the tail leaves the escaped JSON alone.
  const auto data = json::parse(*platform::percentDecode(body.substr(5, body.size() - 5 - tail.size())));
  EXPECT_EQ(data["request_time"], 42);
  EXPECT_EQ(data["verify_code"], upperMd5("D$$42$$B"));
  EXPECT_EQ(data["events"], post["events"]);
  // The stored record is left as it was.
  EXPECT_FALSE(post.contains("request_time"));
}

TEST(StatisticsWire, AVerificationRequestIsPlainPairsWithTheCodeOverItsEndTime) {
  const json post = {{"start_time", 1000}, {"sum", 2010},      {"end_time", 9000},
                     {"param_method", "verify"}, {"device_id", "D 1"}, {"client_id", "B"}};
  const auto request = mztest::decodeStatisticsBody(quorvin_wire::bodyText(post, 42, "D 1", "B"));
  EXPECT_TRUE(request.verified) << request.problem;
  EXPECT_EQ(request.fields.at("sum"), "2010");
  // The code covers the raw device id with its space, not `D%201`, and the record's end time 9000,
  // not the 42 passed in.
  EXPECT_EQ(request.fields.at("verify_code"), upperMd5("D 1$$9000$$B"));
  // Six fields go in and verify_code makes seven; a request_time, as a batch gets, would make
  // eight.
  EXPECT_EQ(request.fields.size(), 7u);
}

TEST(StatisticsWire, PercentEscapingKeepsOnlyUnreservedCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const auto& c : std::vector<Case>{{"a b", "a%20b"},
                                         {"\"&\"", "%22%26%22"},
                                         {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
                                         {"Az09-_.~", "Az09-_.~"},
                                         {"店", "%E5%BA%97"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(QuorvinConnectionQueue::percentEscape(c.in), c.out);
  }
  // Two escapes stack: JSON turns a quote into `\"`, which percent escaping then turns into
  // `%5C%22`.
  const std::string body = quorvin_wire::bodyText({{"note", "a \"b\" & c"}}, 1, "D", "B");
  EXPECT_NE(body.find("a%20%5C%22b%5C%22%20%26%20c"), std::string::npos);
}

TEST(StatisticsWire, GzipFollowsTheBufferRule) {
  EXPECT_FALSE(QuorvinConnectionQueue::gzipData(""));
  // Too short to gain: the header and trailer alone pass floor(1.01 n + 12).
  EXPECT_FALSE(QuorvinConnectionQueue::gzipData("data=%7B%7D"));
  // By the same rule 5000 characters may take floor(5050 + 12) = 5062 bytes, and a run of one
  // letter packs far below that.
  const std::string text(5000, 'x');
  auto packed = QuorvinConnectionQueue::gzipData(text);
  ASSERT_TRUE(packed);
  // The two gzip magic bytes; without the cast, 0x8b would compare as a negative number where char
  // is signed.
  EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
  EXPECT_EQ(*platform::gzipDecompress(*packed), text);
}

TEST(StatisticsWire, AStoredRecordThatIsNotADictionaryIsRefused) {
  for (const char* text : {"", "[1,2]", "\"post\"", "{\"a\":", "null"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(quorvin_wire::dictionaryFromText(text));
  }
  EXPECT_TRUE(quorvin_wire::dictionaryFromText("{\"events\":[]}"));
}

TEST(StatisticsWire, AJunkNumberInARecordReadsAsZero) {
  // 1e300 does not fit an integer and digits in a string are not converted, so both give 0; a
  // fraction is cut off, not rounded.
  EXPECT_EQ(quorvin_wire::integerOf({{"end_time", 1e300}}, "end_time"), 0);
  EXPECT_EQ(quorvin_wire::integerOf({{"end_time", "9000"}}, "end_time"), 0);
  EXPECT_EQ(quorvin_wire::integerOf({{"end_time", 9000.7}}, "end_time"), 9000);
}

}  // namespace
