// The member-card service over libcurl against the local platform: the list with each card's take
// page and holder count, listing a delisted card, a card-only refund that closes the take and
// adds a refund log, a refused amount, the holders and their search, a damaged cards file, and
// the look an update carries.
#include "cards/MZMemberCardReplies.h"
#include "cards/MZMemberCardService.h"
#include "customers/MZContactService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;

// Each test of this fixture starts signed in with shop 11 chosen, because the card calls take
// their shop from that choice.
class CardRoad : public LocalPlatformTest {
 protected:
  void SetUp() override {
    LocalPlatformTest::SetUp();
    signIn();
    choose(11);
  }
  // Fetches page 1 anew on each call, so a test sees the platform's present state and not an
  // earlier copy.
  platform::Result<S::Cards> cards() {
    return await<S::Cards>([](auto done) { S::getMemberCardListWithPage(1, false, std::move(done)); });
  }
};

TEST_F(CardRoad, CardsCarryTheirTakePageAndHoldersAndATimedCardIsListed) {
  auto list = cards();
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 4u);
  // The reference points into the list, so it is good only while the list lives.
  const auto& gold = *list->at(0);
  EXPECT_EQ(gold.describe, "全场九五折，包邮");
  EXPECT_EQ(gold.member_amount, 3);
  ASSERT_TRUE(gold.buy_url);
  EXPECT_NE(gold.buy_url->find("/v2/membercard/take?id=101"), std::string::npos);
  EXPECT_EQ(list->at(2)->is_display, 0);

  auto listed = await<bool>([](auto done) { S::listMemberCardWithCardId(103, 1, std::move(done)); });
  // Two things are checked: that the call succeeded, and that the platform's own answer was yes.
  // The ordinary card below succeeds as a call and still answers no.
  ASSERT_TRUE(listed && *listed);
  auto normal = await<bool>([](auto done) { S::listMemberCardWithCardId(101, 1, std::move(done)); });
  ASSERT_TRUE(normal);
  EXPECT_FALSE(*normal);  // only a timed card is offered for sale
  auto detail = await<S::Card>([](auto done) { S::getMemberCardDetailWithCardId(std::string("103"), std::move(done)); });
  ASSERT_TRUE(detail) << detail.error();
  // Card 103 is read again from the platform, which shows that the listing was stored and not just
  // acknowledged.
  EXPECT_EQ((*detail)->is_display, 1);
  EXPECT_EQ((*detail)->membercard_skus.at(0).price, 80);
}

TEST_F(CardRoad, ARefundClosesTheTakeAndIsLoggedWhileTooMuchMoneyIsRefused) {
  // Type 2 carries an amount and type 1 returns the card alone. Both calls name the same take T1,
  // so the second one also shows that the refused amount left the take open.
  auto tooMuch = await<bool>([](auto done) { S::refundMemberCardWithRefundType(2, std::string("31"), std::string("T1"), std::move(done)); });
  ASSERT_FALSE(tooMuch);
  EXPECT_EQ(tooMuch.error().message, "退款金额错误");
  auto refunded = await<bool>([](auto done) { S::refundMemberCardWithRefundType(1, std::string("0"), std::string("T1"), std::move(done)); });
  ASSERT_TRUE(refunded && *refunded);
  auto takes = await<MZCardRecords>([](auto done) { S::getMemberCardRecordListWithType(0, 1, std::move(done)); });
  ASSERT_TRUE(takes) << takes.error();
  // The first argument picks the log: 0 fills buyLogs and 1, used below, fills refundLogs.
  EXPECT_EQ(takes->buyLogs.at(0)->is_refund, 1);
  auto refunds = await<MZCardRecords>([](auto done) { S::getMemberCardRecordListWithType(1, 1, std::move(done)); });
  ASSERT_TRUE(refunds) << refunds.error();
  // One of the two entries is the refund made above, since the refused attempt must not add any.
  ASSERT_EQ(refunds->refundLogs.size(), 2u);
  EXPECT_EQ(refunds->refundLogs[0]->fans_nickname, "陈小姐");
  // The optional inside the result keeps two cases apart: the call failed, or it succeeded but
  // held no customer details. Both are checked before the name is read. The reader
  // MZMemberCardReplies::fansInfo turns the reply into that type.
  auto info = await<std::optional<MZCardFansInfo>>([](auto done) {
    MZContactService::getFansBaseInfoReadBy<std::optional<MZCardFansInfo>>(0, 8504, 2, MZMemberCardReplies::fansInfo,
                                                                           std::move(done));
  });
  ASSERT_TRUE(info && *info);
  EXPECT_EQ((*info)->name, "李同学");
}

TEST_F(CardRoad, HoldersOfACardOrATagAndTheNicknameSearch) {
  // With 0 the number after it is a card id, and with 1, further down, a tag id. An absent search
  // text asks for all holders; the three found match the member_amount of card 101.
  auto holders = await<std::vector<json>>([](auto done) { S::getFansListWithType(0, 101, 1, std::nullopt, std::move(done)); });
  ASSERT_TRUE(holders) << holders.error();
  EXPECT_EQ(holders->size(), 3u);
  auto found = await<std::vector<json>>([](auto done) { S::getFansListWithType(0, 101, 1, std::string("王"), std::move(done)); });
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->at(0)["nick"], "王先生");
  auto tagged = await<std::vector<json>>([](auto done) { S::getFansListWithType(1, 801, 1, std::nullopt, std::move(done)); });
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->size(), 2u);
}

// Starts from the good sample texts and damages only the cards file, so the error can come from
// nowhere else.
TEST_F(CardRoad, ADamagedCardsFileIsRefusedWithWhatIsWrong) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    ASSERT_TRUE(text);
    texts[name] = *text;
  }
  // Each case gets a little further through the checks. The first has a list where an object
  // belongs, the second has the right outer shape but a card with only a name, and the third has
  // good shops but no stores.
  for (const auto& [damage, expected] : std::vector<std::pair<std::string, std::string>>{
           {R"({"shops": [], "next_id": 1})", "\"shops\" is not an object"},
           {R"({"shops": {"11": {"cards": [{"name": "x"}], "takes": [], "refunds": []}}, "next_id": 1})", "a card of shop 11"},
           {R"({"shops": {}, "next_id": 1, "selections": {}, "customers": {}})", "\"stores\" is not a list"}}) {
    // A fresh copy for each round keeps one damage from carrying over into the next.
    auto damaged = texts;
    damaged["cards"] = damage;
    auto loaded = localplatform::SampleData::fromTexts(damaged);
    ASSERT_FALSE(loaded) << damage;
    // Looks for the telling part of the message only, so the wording around it may change.
    EXPECT_NE(loaded.error().message.find(expected), std::string::npos) << loaded.error().message;
  }
}

TEST_F(CardRoad, AnUpdateKeepsThePictureItCarriesAndAColourLookDropsIt) {
  auto gold = await<S::Card>([](auto done) { S::getMemberCardDetailWithCardId(std::string("101"), std::move(done)); });
  ASSERT_TRUE(gold) << gold.error();
  // The first star opens the result and the second the shared card, so this copies the card itself
  // and the edits below leave the fetched one alone.
  auto card = std::make_shared<MZMemberCardModel>(**gold);
  // A card may come without a style. An empty one is put in then, because the writes that follow
  // go through the optional and need a value there.
  card->membercard_style = card->membercard_style.value_or(MZMemberCardStyleModel{});
  card->membercard_style->front_img_id = 55;
  card->membercard_style->front_img_url = "http://127.0.0.1/pictures/55.jpg";
  // Step 0 saves the look. The flag is true here, where a picture goes along, and false in the
  // colour save below.
  auto withPhoto = await<bool>([&](auto done) { S::updateMemberCardDetailWithStep(0, card, true, std::move(done)); });
  ASSERT_TRUE(withPhoto && *withPhoto);
  auto shown = await<S::Card>([](auto done) { S::getMemberCardDetailWithCardId(std::string("101"), std::move(done)); });
  ASSERT_TRUE(shown && (*shown)->membercard_style);
  EXPECT_EQ((*shown)->membercard_style->front_img_id, 55);
  EXPECT_EQ((*shown)->membercard_style->front_img_url, "http://127.0.0.1/pictures/55.jpg");

  // Another step's update leaves the look alone.
  auto other = await<bool>([&](auto done) { S::updateMemberCardDetailWithStep(2, card, false, std::move(done)); });
  // The same card object is sent with step 2, so the picture is still in it; the reads around this
  // call show 55 before and after.
  ASSERT_TRUE(other && *other);
  shown = await<S::Card>([](auto done) { S::getMemberCardDetailWithCardId(std::string("101"), std::move(done)); });
  ASSERT_TRUE(shown && (*shown)->membercard_style);
  EXPECT_EQ((*shown)->membercard_style->front_img_id, 55);

  // The colour preview's save: a colour and no picture.
  card->membercard_style->background_color_name = "Color020";
  card->membercard_style->background_color_value = "#ff5050";
  // Id 0 together with an empty address stands for no picture. Both are cleared, since the style
  // holds them as separate fields.
  card->membercard_style->front_img_id = 0;
  card->membercard_style->front_img_url = "";
  auto colour = await<bool>([&](auto done) { S::updateMemberCardDetailWithStep(0, card, false, std::move(done)); });
  ASSERT_TRUE(colour && *colour);
  shown = await<S::Card>([](auto done) { S::getMemberCardDetailWithCardId(std::string("101"), std::move(done)); });
  ASSERT_TRUE(shown && (*shown)->membercard_style);
  EXPECT_EQ((*shown)->membercard_style->front_img_id, 0);
  // The platform may leave the address out or send it empty; value_or lets both pass as no
  // picture.
  EXPECT_EQ((*shown)->membercard_style->front_img_url.value_or(""), "");
  EXPECT_EQ((*shown)->membercard_style->background_color_value, "#ff5050");
}

}  // namespace
}  // namespace lptest
