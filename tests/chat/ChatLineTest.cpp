/*
 * Checks the lines exchanged with the chat server, both the ones the client builds and the ones it
 * reads. Outgoing lines are compared byte for byte or parsed back, with the body parsed a second
 * time because it is JSON text inside a string. Incoming lines go through a lenient reader that
 * keeps what it can and refuses a line that is no JSON object. The last two tests run the same
 * bytes through readServerLine with its flag on and off and expect equal results, first for whole
 * lines and then for message bodies.
 */
#include <gtest/gtest.h>

#include "chat/MZChatLine.h"
#include "chat/MZSKMessageReceiveModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"

namespace {

using nlohmann::json;

// The line without its CR LF, parsed.
json parsedLine(const std::string& line) {
  EXPECT_GE(line.size(), 2u);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  // The line end is cut off by its length of two bytes. Parsing throws on broken JSON, which fails
  // the calling test.
  return json::parse(line.substr(0, line.size() - 2));
}

TEST(ChatLine, ClientLinesAreOneJsonObjectEachWithTheBodyAsJsonText) {
  // The exact text is compared, so the order of the members counts too. The quotes inside the body
  // are escaped because the body is sent as a string and not as a nested object.
  EXPECT_EQ(MZChatLine::accessLine("20260010010101", "dkf", "tok"),
            "{\"version\":1,\"reqType\":7,\"reqId\":\"20260010010101\",\"requestChannel\":\"dkf\","
            "\"body\":\"{\\\"token\\\":\\\"tok\\\",\\\"endpoint\\\":\\\"ios\\\"}\"}\r\n");
  // A heartbeat has no reqId and no body. The user_mid 3000000000 is beyond a signed 32-bit
  // number, whose largest value is 2147483647, so a narrowing on the way would show.
  EXPECT_EQ(MZChatLine::heartbeatLine(3000000000LL), "{\"version\":1,\"reqType\":1,\"user_mid\":3000000000}\r\n");
  EXPECT_EQ(MZChatLine::lostMessageLine("r", {11}), "{\"version\":1,\"reqType\":5,\"reqId\":\"r\",\"body\":\"{\\\"missing_msgs\\\":[11]}\"}\r\n");
  // Parsed twice: the outer line gives the body as text, and that text gives the list of missing
  // messages.
  EXPECT_EQ(json::parse(parsedLine(MZChatLine::lostMessageLine("r", {11, 12}))["body"].get<std::string>()),
            json({{"missing_msgs", {11, 12}}}));
}

TEST(ChatLine, TokenAndChannelWithQuotesBackslashesAndBreaksStayInsideTheirStrings) {
  // Besides quotes, a backslash and a line break, the token ends in text that would close its own
  // string and add a second endpoint if it were pasted in unescaped.
  const std::string token = "a\"b\\c\r\nd\",\"endpoint\":\"web";
  const std::string channel = "d\"kf";
  const auto line = MZChatLine::accessLine("1", channel, token);
  // The first break found has to be the one at the end, two bytes before the line's size.
  EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "a break inside a value would split the line on the wire";
  const auto parsed = parsedLine(line);
  EXPECT_EQ(parsed["requestChannel"], channel);
  const auto body = json::parse(parsed["body"].get<std::string>());
  EXPECT_EQ(body["token"], token);
  // The endpoint is still the client's own, so the "web" in the token stayed part of the token.
  EXPECT_EQ(body["endpoint"], "ios");
}

TEST(ChatLine, RequestIdUsesWeekYearDayOfYearAndTwelveHourClock) {
  // The id is written in local time, so the zone is fixed here. Otherwise the expected texts would
  // depend on the machine that runs the test.
  platform::TimeZones::setCurrent("Asia/Shanghai");
  struct Case {
    const char* name;
    std::int64_t unix;
    const char* expected;
  };
  // The parts are week year, month, day of the year, hour, minute and second. 202604100030405
  // splits into 2026, 04, 100, 03, 04 and 05. The day takes two digits at least and three from day
  // 100 on, so the length changes between 14 and 15. In the last case the year is already 2027
  // while the month is still 12 and the day 365.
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
  // A line is refused when it is not a JSON object or holds invalid UTF-8. Smaller troubles cost
  // just the member concerned: an unreadable user_mid is left empty, and a body that is no text,
  // no JSON or no object leaves hasBody false while the line itself stays good.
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
    // A refused line has no values behind it, so reading the fields would be wrong. The zeros in
    // those cases are fillers.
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
  // The usual push has to stay first, since the check after the loop takes lines[0]. The others
  // are the places where two readers easily differ: members given twice, numbers at and past the
  // 64-bit limits, cut or lone surrogate escapes, malformed UTF-8, and nesting 2000 levels deep.
  const std::vector<std::pair<const char*, std::string>> lines = {
      {"usual push", R"({"reqType":5,"status":0,"user_mid":77,"body":"{\"uid\":\"u\\\"1\",\"content\":\"你好\\n\"}"})"},
      {"every escape", R"({"reqType":5,"body":"{\"a\":\"\\\\ \\/ \\b \\f \\r \\t\"}"})"},
      {"unicode escape", R"({"reqType":5,"body":"{\"a\":\"\u4f60\ud83d\ude00\"}"})"},
      {"unicode escapes of the basic plane", R"({"reqId":"\u4f60\u00E9\u0041\u0000","body":"{\"a\":\"\u4f60\"}"})"},
      {"unicode escape cut short", R"({"reqId":"\u4f6"})"},
      {"unicode escape not hex", R"({"reqId":"\u4g60"})"},
      {"low surrogate escape alone", R"({"reqId":"\ude00"})"},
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
      {"line nested too deeply", R"({"reqType":5,"x":)" + std::string(2000, '[') + std::string(2000, ']') + "}"},
      {"body nested too deeply", R"({"reqType":5,"body":"{\"a\":)" + std::string(2000, '[') + std::string(2000, ']') + R"(}"})"},
  };
  // Turns a result into one text so that two results can be compared at once. A refusal becomes
  // its error code, and a missing value becomes "-", apart from reqType and status, which always
  // have a number.
  auto describe = [](const platform::Result<MZChatLine::ServerLine>& r) {
    if (!r) return "error " + std::to_string(r.error().code);
    return std::to_string(r->reqType) + " " + std::to_string(r->status) + " " + (r->userMid ? std::to_string(*r->userMid) : "-") + " " +
           r->reqId.value_or("-") + " " + (r->body ? r->body->dump() : "-");
  };
  for (const auto& [name, bytes] : lines) {
    SCOPED_TRACE(name);
    // The flag true lets the quick reader try the line, and false leaves it to the JSON library.
    // No expected value is written down: the library's reading is the measure.
    EXPECT_EQ(describe(MZChatLine::readServerLine(bytes, true)), describe(MZChatLine::readServerLine(bytes, false)));
  }
  // The reader must have taken the usual line itself for the comparison to mean anything.
  auto usual = MZChatLine::parseServerLine(lines[0].second);
  ASSERT_TRUE(usual && usual->body);
  // Escapes are undone twice, once for the line and once for the body inside it, which leaves a
  // plain quote here and a real line break in the content.
  EXPECT_EQ((*usual->body)["uid"], "u\"1");
  EXPECT_EQ((*usual->body)["content"], "你好\n");
  EXPECT_EQ(usual->userMid, 77);
}

// A pushed message body is read straight into its model when it is the usual flat object; every
// other body goes through its JSON object. Both roads must give the dispatcher the same model, field
// by field, or refuse the same bodies for the same reason.
TEST(ChatLine, TheQuickBodyReaderBuildsEveryMessageAsTheJsonObjectDoes) {
  // The values are raw JSON text, so strings bring their own quotes: "text" in quotes is a string,
  // and a bare 9 is a number. That lets a case put in something malformed such as 09.
  const std::vector<std::pair<std::string, std::string>> usual = {
      {"info_type", R"("message")"}, {"m_id", "9"},          {"mp_id", "1"},           {"fans_id", "100"},
      {"uid", R"("u1")"},            {"external_id", "0"},   {"register_type", R"("weixin")"},
      {"admin_id", "0"},             {"is_autoreply", "0"},  {"is_star", "0"},         {"created_time", "1767225600"},
      {"nickname", R"("顾客")"},     {"content", R"("你好")"}, {"message_type", R"("text")"},
      {"resource_url", R"("")"},     {"memo", R"("")"},      {"transmit", R"("in")"},  {"manager_id", "0"}};
  // The usual body with members changed ("" removes one) and text added before the closing brace.
  auto body = [&](std::vector<std::pair<std::string, std::string>> changes, const std::string& added = "") {
    std::string text = "{";
    for (const auto& [key, value] : usual) {
      std::string v = value;
      // The changes are searched for each usual member, so the members keep their order whatever
      // order the changes are given in.
      for (const auto& [k, changed] : changes) {
        if (k == key) v = changed;
      }
      if (v.empty()) continue;
      // The comma depends on the text written so far and not on the index. When info_type, the
      // first member, is removed, m_id follows the brace directly.
      text += (text.size() > 1 ? "," : "") + json(key).dump() + ":" + v;
    }
    return text + added + "}";
  };
  struct Case {
    const char* name;
    std::string body;
    // States which road is expected, so a body that silently moves from the quick road to the
    // general one fails even if both give the same model.
    bool quick;  // read straight into the model
    std::int64_t reqType = 5;
  };
  // The seventh entry, cases[6], is read again at the end of the test, so new cases must not be
  // put before it. The limits follow the field's width: m_id may be 9223372036854775807 on the
  // quick road but one more sends it to the general one, as does an mp_id of 3000000000. The last
  // case has a usual body, but its reqType of 11 keeps it off the quick road.
  const std::vector<Case> cases = {
      {"usual message", body({}), true},
      {"distribution message", body({{"info_type", R"("fenxiao_message")"}}), true},
      {"optional members given", body({}, R"(,"avatar":"a.png","manager_avatar":"m.png","menu_name":"菜单","type":"wait","manager_nickname":"小王","location_x":"1.5")"), true},
      {"optional members null", body({}, R"(,"avatar":null,"news_list":null,"type":null)"), true},
      {"unknown members of every flat kind", body({}, R"(,"x":1,"y":"t","z":true,"w":null,"user_mid":-3)"), true},
      {"white space everywhere", " \n{ \"info_type\" : \"message\" ,\t" + body({{"info_type", ""}}).substr(1) + " \r", true},
      {"numbers as text and text as numbers", body({{"m_id", R"("123")"}, {"mp_id", R"(" 7 ")"}, {"nickname", "12"}, {"memo", "-5"}}), true},
      {"booleans for numbers and text", body({{"is_star", "true"}, {"content", "false"}}), true},
      {"empty text for a number reads as zero", body({{"external_id", R"("")"}}), true},
      {"escapes", body({{"content", R"("a\"b\\c\/\n\u4f60\u00e9\u0000")"}}), true},
      {"escaped key", body({{"info_type", ""}}, R"(,"info\u005ftype":"message")"), true},
      {"largest 64-bit id", body({{"m_id", "9223372036854775807"}}), true},
      {"surrogate pair escape", body({{"content", R"("\ud83d\ude00")"}}), false},
      {"lone surrogate escape", body({{"content", R"("\ud83d")"}}), false},
      {"news list", body({}, R"(,"news_list":[{"title":"t"}])"), false},
      {"news list not a list", body({}, R"(,"news_list":"t")"), false},
      {"member given twice", body({}, R"(,"content":"second")"), false},
      {"info_type given twice", body({}, R"(,"info_type":"del_wait_notice")"), false},
      {"nested unknown member", body({}, R"(,"x":{"a":[1]})"), false},
      {"fraction", body({{"m_id", "1.9"}}), false},
      {"exponent", body({{"created_time", "1e3"}}), false},
      {"id past 64 bits", body({{"m_id", "9223372036854775808"}}), false},
      {"id past unsigned 64 bits", body({{"m_id", "18446744073709551616"}}), false},
      {"out of range for 32 bits", body({{"mp_id", "3000000000"}}), false},
      {"negative out of range", body({{"created_time", "-3000000000"}}), false},
      {"number text that is no number", body({{"fans_id", R"("abc")"}}), false},
      {"required member null", body({{"content", "null"}}), false},
      {"required member missing", body({{"uid", ""}}), false},
      {"info_type missing", body({{"info_type", ""}}), false},
      {"info_type not text", body({{"info_type", "1"}}), false},
      {"a notice", body({{"info_type", R"("del_wait_notice")"}}), false},
      {"not an object", "[" + body({}) + "]", false},
      {"broken", body({}).substr(0, 40), false},
      {"trailing text", body({}) + "x", false},
      {"trailing comma", body({}, ","), false},
      {"leading zero", body({{"m_id", "09"}}), false},
      {"control byte in text", body({{"memo", "\"\x01\""}}), false},
      {"re-sent message", body({}), false, 11},
  };
  // What the dispatcher gets: the model as its field texts, or why there is none.
  auto dispatched = [](const platform::Result<MZChatLine::ServerLine>& line) -> std::string {
    // Refusals are told apart by their code, so two readers that refuse a line for different
    // reasons do not pass as equal.
    if (!line) return "line refused " + std::to_string(line.error().code);
    const auto& fields = MZSKMessageReceiveModel::jsonModel();
    // The quick road has the model ready, while the general road below still has to build one from
    // the JSON object. Both end as the same field texts with the same prefix, which makes them
    // comparable.
    if (line->message) return "model " + fields.valueString(*line->message);
    if (!line->body) return "no body";
    // A missing info_type becomes null here, and dump keeps the quotes of a string. The number 1
    // and a missing type therefore both differ from the quoted names below.
    const auto kind = line->body->value("info_type", json()).dump();
    if (kind != R"("message")" && kind != R"("fenxiao_message")") return "other body " + line->body->dump();
    // A conversion that fails gives its message and not just the fact, so both roads also have to
    // agree on the reason.
    auto model = platform::fromJson<MZSKMessageReceiveModel>(*line->body);
    return model ? "model " + fields.valueString(*model) : "refused " + model.error().message;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The body goes in as a string and dump escapes it. Even a broken body therefore travels in a
    // sound line, which is why the line is expected to be good in all the cases.
    const auto bytes = json{{"reqType", c.reqType}, {"status", 0}, {"user_mid", 1}, {"body", c.body}}.dump();
    const auto quick = MZChatLine::readServerLine(bytes, true);
    const auto general = MZChatLine::readServerLine(bytes, false);
    ASSERT_TRUE(quick.ok());
    EXPECT_EQ(quick->message != nullptr, c.quick);
    EXPECT_FALSE(quick->message && quick->body) << "a body read into its model builds no JSON object";
    // With the flag off there is no model in the line, so the comparison below really sets two
    // different roads side by side.
    EXPECT_EQ(general->message, nullptr);
    EXPECT_EQ(dispatched(quick), dispatched(general));
    if (quick->message) {
      // Both sides are parsed before comparing, so white space and the spelling of escapes in the
      // kept text make no difference.
      EXPECT_EQ(json::parse(quick->bodyText), *general->body) << "the body's text is kept";
    }
  }
  // The comparison must mean something: the usual body was read, converted and kept.
  auto usualLine = MZChatLine::parseServerLine(json{{"reqType", 5}, {"body", cases[6].body}}.dump());
  ASSERT_TRUE(usualLine && usualLine->message);
  EXPECT_EQ(usualLine->message->m_id, 123);
  EXPECT_EQ(usualLine->message->mp_id, 7);
  EXPECT_EQ(usualLine->message->nickname, "12");
  EXPECT_EQ(usualLine->message->uid, "u1");
  EXPECT_EQ(usualLine->message->content, "你好");
}

}  // namespace
