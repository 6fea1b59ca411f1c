// The gift, peer-pay and wish calls over libcurl to the local platform: each tool's record maps, a
// switch and a word change last for the rest of the run, the page look is read and saved, and
// damaged records in the marketing file are refused.
#include "marketing/MZMarketService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {

// The steps build on one another: the word added here is changed, read back and deleted by its id.
// The fixture makes a new platform for each test, so none of these changes reach another test.
TEST_F(LocalPlatformTest, MarketToolsSwitchWordsAndPageLook) {
  signIn();
  choose(11);
  auto gift = await<std::shared_ptr<MZGiftMarketModel>>([](auto done) { MZMarketService::getGiftWithBlock(std::move(done)); });
  // Two things can go wrong: the call fails, or it succeeds with a null record. The message tells
  // them apart, because error() is only there to read in the first case.
  ASSERT_TRUE(gift && *gift) << (gift ? "no record" : gift.error().describe());
  EXPECT_TRUE((*gift)->is_enable);
  EXPECT_EQ((*gift)->receiver_words.size(), 1u);
  auto wish = await<std::shared_ptr<MZWishMarketModel>>([](auto done) { MZMarketService::getWishWithBlock(std::move(done)); });
  ASSERT_TRUE(wish && *wish);
  EXPECT_EQ((*wish)->payer_words.at(0)->nickname, "阿姨");

  // The answer only says that the switch was accepted; that it lasts is shown further down, where
  // the gift is fetched again with is_enable false.
  auto off = await<bool>([](auto done) { MZMarketService::updateTradeSettingStatus(false, kMarketGift, std::move(done)); });
  ASSERT_TRUE(off && *off);
  // With false as second argument the word lands in receiver_words, which grows from one entry to
  // two; the new one comes last, at index 1.
  auto added = await<std::shared_ptr<MZMarketWordModel>>(
      [](auto done) { MZMarketService::addMarketWordModelByType(kMarketGift, false, "多谢", "", std::move(done)); });
  ASSERT_TRUE(added && *added);
  auto changed = await<std::shared_ptr<MZMarketWordModel>>([&](auto done) {
    MZMarketService::updateMarketWordModel((*added)->id, false, kMarketGift, "多谢了", "", std::move(done));
  });
  ASSERT_TRUE(changed && *changed) << (changed ? "no word" : changed.error().describe());
  EXPECT_EQ((*changed)->text, "多谢了");
  // A receiver word is changed through the gift's one update method; there is no receiverword update.
  int updates = 0;
  // The whole method name is compared, version included, and lines without one count as 0. One
  // change must give exactly one such call, so a repeated request would fail the test.
  for (const auto& line : journal()) updates += line.value("gateway_method", "") == "mzv.trading.gift.setting.giverword/1.0.0/update";
  EXPECT_EQ(updates, 1);
  // Posts straight to the gateway, past the client's services, because they have no call for this
  // method. The session's real token and an existing word id are sent, so that the refusal can be
  // put down to the method name.
  auto unnamed = client("MZ_GATEWAY_URL").Post("/gw/oauthentry/mzv.trading.gift.setting.receiverword/1.0.0/update",
                                                "access_token=" + MZKeyChainController::sharedInstance()->token() +
                                                    "&id=" + std::to_string((*added)->id) + "&text=x",
                                                "application/x-www-form-urlencoded");
  ASSERT_TRUE(unnamed);
  // A reply without an error code yields the default 0, so it fails the comparison instead of
  // throwing.
  EXPECT_EQ(nlohmann::json::parse(unnamed->body).value("/error_response/code"_json_pointer, 0), 40004) << unnamed->body;
  auto again = await<std::shared_ptr<MZGiftMarketModel>>([](auto done) { MZMarketService::getGiftWithBlock(std::move(done)); });
  ASSERT_TRUE(again && *again);
  EXPECT_FALSE((*again)->is_enable);
  ASSERT_EQ((*again)->receiver_words.size(), 2u);
  EXPECT_EQ((*again)->receiver_words[1]->text, "多谢了");
  auto deleted = await<bool>([&](auto done) { MZMarketService::deleteTradeModel((*added)->id, false, kMarketGift, std::move(done)); });
  ASSERT_TRUE(deleted && *deleted);
  // Deletes the same id twice. The second call still succeeds as a call and carries false, so the
  // result and its value are checked apart.
  auto gone = await<bool>([&](auto done) { MZMarketService::deleteTradeModel((*added)->id, false, kMarketGift, std::move(done)); });
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);  // a word no longer there is no success

  // The peer-pay payer list is full at two words.
  auto full = await<std::shared_ptr<MZMarketWordModel>>(
      [](auto done) { MZMarketService::addMarketWordModelByType(kMarketPeerpay, false, "再付", "小张", std::move(done)); });
  // The refusal arrives as a failed result, not as a null record in a successful one.
  EXPECT_FALSE(full);

  auto colour = await<bool>([](auto done) { MZMarketService::updateTextColor("#2d91ee", kMarketGift, std::move(done)); });
  ASSERT_TRUE(colour && *colour);
  auto cover = await<bool>([](auto done) { MZMarketService::updateBackgroundImageUrl("http://c/1.jpg", kMarketGift, std::move(done)); });
  ASSERT_TRUE(cover && *cover);
  auto blank = await<bool>([](auto done) { MZMarketService::updateBackgroundImageUrl("", kMarketGift, std::move(done)); });
  // Passes for a failed call as well as for an answer of false; the look read next shows that the
  // earlier cover is still there.
  EXPECT_FALSE(blank && *blank);  // an empty cover is refused, the cover stays
  auto look = await<MZMarketSettingsModel>([](auto done) { MZMarketService::getSettingsWithType(kMarketGift, std::move(done)); });
  ASSERT_TRUE(look) << look.error();
  EXPECT_EQ(look->text_color, "#2d91ee");
  EXPECT_EQ(look->background_img, "http://c/1.jpg");
  // The thumbnail address is the cover address with !160x160.jpg added, and was never set by the
  // test.
  EXPECT_EQ(look->background_img_thumb, "http://c/1.jpg!160x160.jpg");
}

TEST(SampleDataFiles, DamagedMarketToolRecordsAreRefused) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    if (text) texts[name] = *text;
  }
  // Holds valid but empty parts up to the value of trading, so that loading gets as far as that
  // value. For the first case the finished text ends in "trading": []}.
  const char* base = R"({"tools": [], "options": {"quotas": [], "user_levels": [], "range_types": [], "colors": [], "tags": []},
                         "vouchers": {}, "trading": )";
  struct Case {
    const char* trading;
    const char* expected;
  };
  for (const auto& c : std::vector<Case>{{"[]", "\"trading\" is not an object"},
                                         {R"({"11": []})", "records of shop 11 are not an object"}}) {
    SCOPED_TRACE(c.expected);
    // Each case damages its own copy, so the other files stay as they were read and one case can't
    // affect the next.
    auto damaged = texts;
    damaged["marketing"] = std::string(base) + c.trading + "}";
    auto loaded = localplatform::SampleData::fromTexts(damaged);
    // An assertion that stops the test, since error() on the next line needs a failed load.
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().message.find(c.expected), std::string::npos) << loaded.error().message;
  }
}

}  // namespace lptest
