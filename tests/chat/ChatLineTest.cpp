#include <gtest/gtest.h>

#include "chat/MZChatLine.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"

namespace {

using nlohmann::json;

// The line without its CR LF, parsed.
json parsedLine(const std::string& line) {
  EXPECT_GE(line.size(), 2u);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  return json::parse(line.substr(0, line.size() - 2));
}

TEST(ChatLine, ClientLinesAreOneJsonObjectEachWithTheBodyAsJsonText) {
  EXPECT_EQ(MZChatLine::accessLine("20260010010101", "dkf", "tok"),
            "{\"version\":1,\"reqType\":7,\"reqId\":\"20260010010101\",\"requestChannel\":\"dkf\","
            "\"body\":\"{\\\"token\\\":\\\"tok\\\",\\\"endpoint\\\":\\\"ios\\\"}\"}\r\n");
  EXPECT_EQ(MZChatLine::heartbeatLine(3000000000LL), "{\"version\":1,\"reqType\":1,\"user_mid\":3000000000}\r\n");
  EXPECT_EQ(MZChatLine::lostMessageLine("r", {11}), "{\"version\":1,\"reqType\":5,\"reqId\":\"r\",\"body\":\"{\\\"missing_msgs\\\":[11]}\"}\r\n");
  EXPECT_EQ(json::parse(parsedLine(MZChatLine::lostMessageLine("r", {11, 12}))["body"].get<std::string>()),
            json({{"missing_msgs", {11, 12}}}));
}

TEST(ChatLine, TokenAndChannelWithQuotesBackslashesAndBreaksStayInsideTheirStrings) {
  const std::string token = "a\"b\\c\r\nd\",\"endpoint\":\"web";
  const std::string channel = "d\"kf";
  const auto line = MZChatLine::accessLine("1", channel, token);
  EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "a break inside a value would split the line on the wire";
  const auto parsed = parsedLine(line);
  EXPECT_EQ(parsed["requestChannel"], channel);
  const auto body = json::parse(parsed["body"].get<std::string>());
  EXPECT_EQ(body["token"], token);
  EXPECT_EQ(body["endpoint"], "ios");
}

TEST(ChatLine, RequestIdUsesWeekYearDayOfYearAndTwelveHourClock) {
  platform::TimeZones::setCurrent("Asia/Shanghai");
  struct Case {
    const char* name;
    std::int64_t unix;
    const char* expected;
  };
  const std::vector<Case> cases = {
      // 2026-01-01 00:00 UTC is 08:00 in Shanghai, day 1.
      {"new year morning", 1767225600, "20260101080000"},
      // 2026-04-10 15:04:05 in Shanghai: day 100 takes three digits, 15h is 03.
      {"day one hundred, afternoon", 1775804645, "202604100030405"},
      // 2027-01-01 00:30 in Shanghai: half past midnight is 12 on the 12-hour clock.
      {"half past midnight", 1798734600, "20270101123000"},
      // 2026-12-31 10:00 in Shanghai lies in the first week of 2027: the week year runs ahead.
      {"week year ahead of the calendar year", 1798682400, "202712365100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MZChatLine::reqIdAt(platform::TimePoint(std::chrono::seconds(c.unix))), c.expected);
  }
}

TEST(ChatLine, ServerLinesAreReadLeniently) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::int64_t reqType, status;
    std::optional<std::int64_t> userMid;
    bool hasBody;
  };
  const std::vector<Case> cases = {
      {"push", R"({"reqType":5,"status":0,"user_mid":3000000001,"body":"{\"a\":1}"})", true, 5, 0, 3000000001LL, true},
      {"numbers as text", R"({"reqType":"1","status":"0","user_mid":"12","body":"{}"})", true, 1, 0, 12, true},
      {"missing reqType and status count as 0", R"({"body":"{}"})", true, 0, 0, std::nullopt, true},
      {"CR LF pairs inside are removed", "{\"reqType\":\r\n7}", true, 7, 0, std::nullopt, false},
      {"body not text", R"({"reqType":5,"body":{"a":1}})", true, 5, 0, std::nullopt, false},
      {"body not JSON", R"({"reqType":5,"user_mid":4,"body":"{oops"})", true, 5, 0, 4, false},
      {"body JSON but not an object", R"({"reqType":5,"body":"[1,2]"})", true, 5, 0, std::nullopt, false},
      {"user_mid unreadable", R"({"reqType":5,"user_mid":{"x":1}})", true, 5, 0, std::nullopt, false},
      {"broken JSON", R"({"reqType":5,"body)", false, 0, 0, std::nullopt, false},
      {"JSON array", "[1,2,3]", false, 0, 0, std::nullopt, false},
      {"empty", "", false, 0, 0, std::nullopt, false},
      {"invalid UTF-8", "{\"reqType\":5,\"body\":\"\xff\xfe\"}", false, 0, 0, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = MZChatLine::parseServerLine(c.bytes);
    ASSERT_EQ(line.ok(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(line->reqType, c.reqType);
    EXPECT_EQ(line->status, c.status);
    EXPECT_EQ(line->userMid, c.userMid);
    EXPECT_EQ(line->body.has_value(), c.hasBody);
  }
}

// The usual line is read by a quick reader of its own; every line must come out of it exactly as
// out of the JSON library, refusals and their reasons included.
TEST(ChatLine, TheQuickReaderReadsEveryLineAsTheJsonLibraryDoes) {
  const std::vector<std::pair<const char*, std::string>> lines = {
      {"usual push", R"({"reqType":5,"status":0,"user_mid":77,"body":"{\"uid\":\"u\\\"1\",\"content\":\"你好\\n\"}"})"},
      {"every escape", R"({"reqType":5,"body":"{\"a\":\"\\\\ \\/ \\b \\f \\r \\t\"}"})"},
      {"unicode escape", R"({"reqType":5,"body":"{\"a\":\"\u4f60\ud83d\ude00\"}"})"},
      {"member given twice", R"({"reqType":5,"body":"{\"a\":1}","body":"{\"b\":2}","reqType":1})"},
      {"body replaced by a number", R"({"body":"{\"a\":1}","body":3})"},
      {"body replaced by an object", R"({"body":"{\"a\":1}","body":{"c":1}})"},
      {"nested member first", R"({"x":{"body":"{}"},"reqType":[5],"status":2,"body":"{}"})"},
      {"fraction and exponent", R"({"reqType":5.0,"status":1e0,"reqId":2.5,"user_mid":-0})"},
      {"numbers past 64 bits", R"({"user_mid":18446744073709551616,"status":-9223372036854775809})"},
      {"unsigned past signed", R"({"user_mid":9223372036854775808})"},
      {"reqId as text and number", R"({"reqId":"20260101120000","reqType":11})"},
      {"reqId as number", R"({"reqId":20260101120000})"},
      {"booleans and null", R"({"reqType":true,"status":null,"user_mid":false,"body":null})"},
      {"white space around", " \t{ \"reqType\" : 5 ,\n\"body\" : \"{}\" } \r"},
      {"empty object", "{}"},
      {"leading zero", R"({"reqType":05})"},
      {"minus alone", R"({"reqType":-})"},
      {"trailing comma", R"({"reqType":5,})"},
      {"trailing text", R"({"reqType":5} x)"},
      {"two objects", R"({"reqType":5}{})"},
      {"unknown escape", R"({"reqType":5,"body":"\q"})"},
      {"control byte in text", "{\"reqType\":5,\"body\":\"\x01\"}"},
      {"four-byte UTF-8", "{\"reqType\":5,\"body\":\"{\\\"a\\\":\\\"\xf0\x9f\x98\x80\\\"}\"}"},
      {"overlong UTF-8", "{\"reqType\":5,\"body\":\"\xc0\x80\"}"},
      {"UTF-8 surrogate", "{\"reqType\":5,\"body\":\"\xed\xa0\x80\"}"},
      {"UTF-8 past U+10FFFF", "{\"reqType\":5,\"body\":\"\xf4\x90\x80\x80\"}"},
      {"truncated UTF-8", "{\"reqType\":5,\"body\":\"\xe4\xbd\"}"},
      {"unterminated text", R"({"reqType":5,"body":"{)"},
      {"true misspelt", R"({"reqType":tru})"},
      {"array at the top", R"([{"reqType":5}])"},
      {"text at the top", R"("{\"reqType\":5}")"},
  };
  auto describe = [](const platform::Result<MZChatLine::ServerLine>& r) {
    if (!r) return "error " + std::to_string(r.error().code);
    return std::to_string(r->reqType) + " " + std::to_string(r->status) + " " + (r->userMid ? std::to_string(*r->userMid) : "-") + " " +
           r->reqId.value_or("-") + " " + (r->body ? r->body->dump() : "-");
  };
  for (const auto& [name, bytes] : lines) {
    SCOPED_TRACE(name);
    EXPECT_EQ(describe(MZChatLine::readServerLine(bytes, true)), describe(MZChatLine::readServerLine(bytes, false)));
  }
  // The reader must have taken the usual line itself for the comparison to mean anything.
  auto usual = MZChatLine::parseServerLine(lines[0].second);
  ASSERT_TRUE(usual && usual->body);
  EXPECT_EQ((*usual->body)["uid"], "u\"1");
  EXPECT_EQ((*usual->body)["content"], "你好\n");
  EXPECT_EQ(usual->userMid, 77);
}

}  // namespace
