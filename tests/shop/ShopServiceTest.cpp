/*
 * Runs the shop service's static calls against scripted HTTP replies and checks three things: how
 * long a stored answer lasts, where each answer comes from, and what is put on the wire. Each call
 * takes a callback, so a test starts the call, lets settle() run the loop until the callback has
 * fired, and then compares the captured results. The origin passed with a result tells a stored
 * answer from a network one, and the number of recorded requests confirms it. Replies have to be
 * scripted before the call that uses them, and those marked once() are used up in the order they
 * were added.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/RunLoop.h"
#include "service/PLServiceError.h"
#include "shop/MZShopService.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

using nlohmann::json;

// EXPECT is used because gtest's ASSERT macros cannot return out of a function that yields a
// value. A text that does not parse records a failure and gives the default time point, so the
// remaining cases still run.
platform::TimePoint localTime(const std::string& text) {
  auto formatter = platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss");
  EXPECT_TRUE(formatter);
  auto parsed = (*formatter)->parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(platform::TimePoint());
}

TEST(ShopServiceExpiry, AStoredAnswerLastsUntilTheNextLocalMidnight) {
  struct Case {
    const char* stored;
    double seconds;
  };
  // Half a minute before midnight leaves 30 seconds and noon leaves 12 * 3600 = 43200. Midnight
  // itself belongs to the day that starts, so it gives the full 86400 and not 0.
  for (const auto& c : {Case{"2026-03-01 23:59:30", 30}, Case{"2026-03-01 00:00:00", 86400}, Case{"2026-03-01 12:00:00", 43200}}) {
    EXPECT_EQ(MZShopService::secondsToMidnight(localTime(c.stored)), c.seconds) << c.stored;
  }
}

class SecuredQuestionTest : public shoptest::ShopScreenTest {};

TEST_F(SecuredQuestionTest, TheNetworkIsAskedAtMostOnceADay) {
  // This reply is not limited to one use, so a second request would be answered too. Only the
  // request count below proves that the second question stayed off the network.
  http->on("POST", shoptest::gateway("mzv.shop/1.0.0/get"))
      .json({{"response", {{"shop", {{"status", {{"is_secured_transactions", 1}}}}}}}});
  std::vector<std::pair<bool, bool>> answers;  // (secured, fromCache)
  auto ask = [&] {
    // A failed ASSERT leaves just this callback. No answer is recorded then, and the comparison of
    // the list fails as well.
    MZShopService::getGuarantInfoWithResult({[&](platform::Result<bool> secured, PLReplyOrigin origin) {
                                               ASSERT_TRUE(secured) << secured.error();
                                               answers.emplace_back(*secured, origin == PLReplyOrigin::Stored);
                                             },
                                             "secured flag"});
    settle();
  };
  ask();
  ask();
  EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}}));
  EXPECT_EQ(sent("mzv.shop/1.0.0/get").size(), 1u);
  // The next local day asks the network again.
  mztest::ui::advance(MZShopService::secondsToMidnight(platform::RunLoop::main().clock().now()) + 1);
  // The clock has moved by the time left until midnight plus one second. From 23:59:30 that would
  // be 31 seconds, which lands inside the new day and not on its boundary.
  ask();
  EXPECT_EQ(answers.back(), std::make_pair(true, false));
  EXPECT_EQ(sent("mzv.shop/1.0.0/get").size(), 2u);
}

TEST_F(SecuredQuestionTest, EveryRecordReadAnswersFromTheStoreFirstThenFromTheNetwork) {
  const json shop = {{"sid", "7"},          {"name", "小店"}, {"business", "茶叶"},      {"contact_mobile", "13900000000"},
                     {"contact_name", "林"}, {"contact_qq", "1"}, {"contact_weixin", "w"}, {"intro", ""}, {"logo", "l"}};
  // The record is read with GET, while the secured question posts to the same gateway method, so
  // the verb decides which reply is used.
  http->on("GET", shoptest::gateway("mzv.shop/1.0.0/get")).json({{"response", {{"shop", shop}, {"menu", json::array()}}}});
  struct Answer {
    bool record;
    bool fromCache;
    std::string domain;
  };
  std::vector<Answer> answers;
  // Clearing first means the list holds the answers of one read only, which lets the checks use
  // fixed positions: 0 for the store and 1 for the network.
  auto read = [&] {
    answers.clear();
    MZShopService::getShopInfoWithAddStatus(true, {[&](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
      answers.push_back({bool(info), origin == PLReplyOrigin::Stored, info ? "" : info.error().domain});
    }, "shop"});
    settle();
  };
  // Nothing stored: the store's answer is no record with the mapping error.
  read();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].record);
  EXPECT_TRUE(answers[0].fromCache);
  EXPECT_EQ(answers[0].domain, platform::kJsonMappingDomain);
  EXPECT_TRUE(answers[1].record);
  EXPECT_FALSE(answers[1].fromCache);
  // The first read's network answer has been stored by now, so this time the store delivers a
  // record too. The network is still asked afterwards.
  read();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].record && answers[0].fromCache);
  EXPECT_TRUE(answers[1].record && !answers[1].fromCache);
}

}  // namespace

namespace {

TEST_F(SecuredQuestionTest, TheLogoGoesAsOneJpegPartWithTheShopId) {
  http->on("POST", shoptest::gateway("mzv.shop/1.0.0/update")).json({{"response", {{"is_success", true}}}}).once();
  // A "response" that is no object is no success.
  http->on("POST", shoptest::gateway("mzv.shop/1.0.0/update")).json({{"response", "done"}}).once();
  auto picture = std::make_shared<platform::Image>(64, 48, 1, platform::Color::rgb(0.2, 0.6, 0.3));
  // The flag follows the two scripted replies in order: true meets the object with is_success,
  // false meets the plain text.
  for (const bool withResponse : {true, false}) {
    SCOPED_TRACE(withResponse);
    std::shared_ptr<platform::Progress> progress;
    std::optional<platform::Result<bool>> answer;
    // The progress object is handed out before the call returns, which is why it can be checked
    // ahead of settle().
    MZShopService::updateShopAvatarWitgShopId(7, picture, &progress,
                                              {[&](platform::Result<bool> r) { answer = std::move(r); }, "logo"});
    EXPECT_TRUE(progress);
    settle();
    // Both rounds must end in a value and not in an error. The plain text reply gives a successful
    // result that holds false.
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, withResponse);
  }
  const auto requests = http->requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto& sentLogo = requests[0];
  EXPECT_EQ(sentLogo.parameters().at("shop_id"), "7");
  std::vector<mztest::RecordedPart> files;
  for (const auto& part : sentLogo.parts) {
    // Only parts with a file name count as files, so an ordinary form field cannot disturb the
    // count of one.
    if (part.fileName) files.push_back(part);
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "logo[]");
  EXPECT_EQ(files[0].fileName, "logo.jpg");
  EXPECT_EQ(files[0].mimeType, "image/jpg");
  // A JPEG stream begins with these two bytes, so the picture was really encoded and not merely
  // labelled as one.
  EXPECT_EQ(files[0].data.substr(0, 2), std::string("\xFF\xD8"));
  // Without a shop or a picture nothing is sent.
  std::optional<platform::Result<bool>> refused;
  // The refusal is delivered during the call itself, with no settle() in between, and a null
  // progress pointer is accepted. The request count stays at the two uploads made above.
  MZShopService::updateShopAvatarWitgShopId(std::nullopt, picture, nullptr,
                                            {[&](platform::Result<bool> r) { refused = std::move(r); }, "logo"});
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error().code, PLServiceError::kArgumentError);
  EXPECT_EQ(http->requests().size(), 2u);
}

}  // namespace
