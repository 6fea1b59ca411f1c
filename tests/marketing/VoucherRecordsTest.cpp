/*
 * Checks how voucher, option and promo card records are read from JSON, compared, copied and
 * turned into preview addresses. Most tests build a reply inline, map it, and look at the
 * resulting fields, including those that mapping derives from others. Voucher mapping is lenient
 * about absent fields but refuses malformed ones, while the option and card records also refuse
 * the missing fields tried here. The tests send no requests and keep no state between them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "marketing/MZPromoCardModel.h"
#include "marketing/MZVoucherModel.h"
#include "marketing/MZVoucherOptionModel.h"
#include "web/MZURLHelper.h"

namespace {

using nlohmann::json;

// Maps an object that is expected to be readable. On failure it records the error text and returns
// a default record, so the caller's checks still run instead of reading a result that holds no
// voucher.
MZVoucherModel mapped(const json& object) {
  auto voucher = MZVoucherModel::fromDictionary(object);
  EXPECT_TRUE(voucher) << (voucher ? "" : voucher.error().describe());
  return voucher ? *voucher : MZVoucherModel();
}

TEST(VoucherRecordsTest, PlainRecordHoldsTheDefaults) {
  MZVoucherModel v;
  EXPECT_EQ(v.groupId, 0);
  EXPECT_TRUE(v.isLimitOrderPrice);
  EXPECT_TRUE(v.canShare);
  EXPECT_TRUE(v.isUsedOnAllProducts);
  EXPECT_EQ(v.userLevel, "所有会员等级");
  EXPECT_EQ(v.limitedText, "不限张");
  // The raw range text stays unset when the server sent none, while isUsedOnAllProducts already
  // has its default of true.
  EXPECT_FALSE(v.range_type.has_value());
  // An empty object maps to the same record.
  EXPECT_TRUE(mapped(json::object()).isEqualToVoucher(v));
}

// Each row maps a small reply and looks only at the fields that row is about. The check is a
// function because the rows test different fields of different types.
TEST(VoucherRecordsTest, MappingDerivesTheLocalFields) {
  struct Case {
    const char* name;
    json reply;
    std::function<void(const MZVoucherModel&)> check;
  };
  const std::vector<Case> cases = {
      {"random bounds", json{{"is_random", true}, {"value", "5.00"}, {"value_random_to", "20.00"}},
       [](const MZVoucherModel& v) {
         // For a random voucher the reply's value is the lower bound, so 5.00 lands in both
         // minValue and value, and value_random_to gives maxValue.
         EXPECT_EQ(v.minValue, "5.00");
         EXPECT_EQ(v.maxValue, "20.00");
         EXPECT_EQ(v.value, "5.00");
       }},
      {"fixed value keeps no lower bound", json{{"value", "8.00"}}, [](const MZVoucherModel& v) { EXPECT_EQ(v.minValue, ""); }},
      {"no quota", json{{"quota", 0}}, [](const MZVoucherModel& v) { EXPECT_EQ(v.limitedText, "不限张"); }},
      {"a quota", json{{"quota", 3}}, [](const MZVoucherModel& v) { EXPECT_EQ(v.limitedText, ""); }},
      {"part in lower case", json{{"range_type", "part"}}, [](const MZVoucherModel& v) { EXPECT_FALSE(v.isUsedOnAllProducts); }},
      {"all", json{{"range_type", "ALL"}}, [](const MZVoucherModel& v) { EXPECT_TRUE(v.isUsedOnAllProducts); }},
      {"unknown range", json{{"range_type", "SOME"}}, [](const MZVoucherModel& v) { EXPECT_TRUE(v.isUsedOnAllProducts); }},
      {"level 0 names all levels", json{{"need_user_level", 0}, {"user_level_name", "金卡"}},
       [](const MZVoucherModel& v) { EXPECT_EQ(v.userLevel, "所有会员等级"); }},
      {"a level keeps its name", json{{"need_user_level", 2}, {"user_level_name", "金卡"}},
       [](const MZVoucherModel& v) { EXPECT_EQ(v.userLevel, "金卡"); }},
      {"numbers as text and back", json{{"group_id", "31"}, {"total", 100}, {"value", 10}},
       [](const MZVoucherModel& v) {
         // The conversion goes both ways: the text "31" becomes a number for groupId, while the
         // numbers 100 and 10 become text for quantity and value.
         EXPECT_EQ(v.groupId, 31);
         EXPECT_EQ(v.quantity, "100");
         EXPECT_EQ(v.value, "10");
       }},
      {"tags and goods", json{{"mark_tags", {{{"id", 7}, {"name", "老客"}}}}, {"specify_items", {{{"num_iid", 501}}}}},
       [](const MZVoucherModel& v) {
         // A failed ASSERT leaves only this lambda, so it guards the index below and the remaining
         // rows still run.
         ASSERT_EQ(v.tagsArray.size(), 1u);
         EXPECT_EQ(v.tagsArray[0].value, "7");
         EXPECT_EQ(v.tagsArray[0].text, "老客");
         ASSERT_EQ(v.productArray.size(), 1u);
         EXPECT_EQ(v.productArray[0].num_iid, 501);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(mapped(c.reply));
  }
}

TEST(VoucherRecordsTest, BrokenVoucherObjectsAreErrors) {
  // One bad nested entry fails the whole voucher, as with a tag that has no name or a goods item
  // that has no num_iid. The group_id 3000000000 is above 2147483647, the largest signed 32-bit
  // value, and is refused rather than wrapped round.
  for (const json& broken : {json("text"), json::array(), json{{"group_id", "abc"}}, json{{"mark_tags", {{{"id", 1}}}}},
                             json{{"stock", json::object()}}, json{{"group_id", 3000000000LL}},
                             json{{"specify_items", {{{"title", "no id"}}}}}, json{{"specify_items", "501"}}}) {
    SCOPED_TRACE(broken.dump());
    EXPECT_FALSE(MZVoucherModel::fromDictionary(broken));
  }
}

// No voucher has a count or an amount below 0: a count reads as none, an amount makes the
// voucher unreadable (it is left out of its list, which says so when none is left).
TEST(VoucherRecordsTest, FiguresBelowZeroAreNoneOrUnreadable) {
  // Numbers and numeric texts are mixed on purpose, since both forms must end at 0. A quota of -2
  // becomes limitedNum 0 and so gets the same limitedText as a quota of 0.
  const auto v = mapped(json{{"stock", -5}, {"total", "-5"}, {"stat_fetch_user_num", -5}, {"stat_fetch_num", "-1"},
                             {"stat_use_num", -3}, {"quota", -2}});
  EXPECT_EQ(v.stock, 0);
  EXPECT_EQ(v.quantity, "0");
  EXPECT_EQ(v.fetchUserNum, 0);
  EXPECT_EQ(v.fetchNum, 0);
  EXPECT_EQ(v.useNum, 0);
  EXPECT_EQ(v.limitedNum, 0);
  EXPECT_EQ(v.limitedText, "不限张");
  struct Case {
    json voucher;
    // Whether mapping yields a voucher at all. Zero passes in each form tried, "0", "0.00" and
    // "-0", while -0.01 as the upper random bound is enough to refuse the record.
    bool readable;
  } cases[] = {
      {{{"value", "-5"}}, false},
      {{{"value", -5}}, false},
      {{{"is_random", 1}, {"value", "5"}, {"value_random_to", "-0.01"}}, false},
      {{{"is_at_least", 1}, {"at_least", "-5"}}, false},
      {{{"value", "NaN"}}, false},
      {{{"value", "0"}, {"at_least", "0.00"}}, true},
      {{{"value", "-0"}}, true},
      {{{"value", "5.00"}, {"at_least", "100"}}, true},
  };
  for (const auto& c : cases) {
    auto voucher = MZVoucherModel::fromDictionary(c.voucher);
    EXPECT_EQ(voucher.ok(), c.readable) << c.voucher;
    if (!voucher) {
      // Ties the refusal to the amount check, so that a voucher failing for some other reason does
      // not pass the test.
      EXPECT_NE(voucher.error().message.find("is no amount"), std::string::npos) << voucher.error().message;
    }
  }
}

TEST(VoucherRecordsTest, InvalidNeedsAnIdAndAStoppedState) {
  struct Case {
    std::int32_t groupId, status;
    bool expired, invalid;
  };
  // A voucher with a group id is invalid if its status is 1 or 2, or if it has expired. Without an
  // id it never is in these rows: 0/2/expired gives false, while 5/0/expired gives true. Status 3
  // alone does not count as stopped.
  for (const auto& c : std::vector<Case>{{0, 1, false, false},
                                         {0, 2, true, false},
                                         {5, 0, false, false},
                                         {5, 1, false, true},
                                         {5, 2, false, true},
                                         {5, 0, true, true},
                                         {5, 3, false, false}}) {
    SCOPED_TRACE(std::to_string(c.groupId) + "/" + std::to_string(c.status) + "/" + std::to_string(c.expired));
    MZVoucherModel v;
    v.groupId = c.groupId;
    v.status = c.status;
    v.isExpired = c.expired;
    EXPECT_EQ(v.isInvalid(), c.invalid);
  }
}

TEST(VoucherRecordsTest, EqualityLooksAtWhatAMerchantCanChange) {
  // Two goods with different ids are needed to tell a changed order from changed contents.
  MZProductModel tea;
  tea.num_iid = 501;
  MZProductModel cake;
  cake.num_iid = 502;
  struct Case {
    const char* name;
    std::function<void(MZVoucherModel&)> change;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"nothing", [](MZVoucherModel&) {}, true},
      {"name", [](MZVoucherModel& v) { v.name = "x"; }, false},
      {"lower bound", [](MZVoucherModel& v) { v.minValue = "1.00"; }, false},
      {"order price", [](MZVoucherModel& v) { v.orderPrice = "9.00"; }, false},
      {"phone", [](MZVoucherModel& v) { v.servicePhone = "1"; }, false},
      {"gift share", [](MZVoucherModel& v) { v.asGiftShare = true; }, false},
      {"card colour while the card is off", [](MZVoucherModel& v) { v.wxCardColor = "Color010"; }, true},
      {"card colour while the card is on",
       [](MZVoucherModel& v) {
         v.isWXCardOn = true;
         v.wxCardColor = "Color010";
       },
       false},
      {"status, stock, statistics and the derived texts",
       [](MZVoucherModel& v) {
         // None of these fields takes part in the comparison, so a voucher reloaded with new stock
         // or statistics still equals the edited one. All are changed together, so a single
         // compared field among them would fail the row.
         v.status = 2;
         v.stock = 9;
         v.fetchNum = 4;
         v.fetchUrl = "u";
         v.userLevel = "x";
         v.limitedText = "x";
         v.checked = true;
         v.isExpired = true;
         v.range_type = "PART";
       },
       true},
      {"one more goods item", [tea](MZVoucherModel& v) { v.productArray.push_back(tea); }, false},
      {"another tag", [](MZVoucherModel& v) { v.tagsArray[0].text = "新客"; }, false},
      {"goods in another order", [](MZVoucherModel& v) { std::swap(v.productArray[0], v.productArray[1]); }, true},
  };
  // Holds two goods and one tag because the rows below swap productArray[0] with productArray[1]
  // and write to tagsArray[0].
  MZVoucherModel base;
  base.name = "春季券";
  base.productArray = {tea, cake};
  base.tagsArray = {{"老客", "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from a fresh copy, so changes do not add up from one row to the next.
    MZVoucherModel other = base;
    c.change(other);
    EXPECT_EQ(other.isEqualToVoucher(base), c.equal);
  }
}

TEST(VoucherRecordsTest, ACopyIsItsOwnAndKeepsTheDerivedFields) {
  auto source = std::make_shared<MZVoucherModel>(
      mapped(json{{"is_random", true}, {"value", "5.00"}, {"specify_items", {{{"num_iid", 1}}}},
                  {"mark_tags", {{{"id", 2}, {"name", "t"}}}}}));
  source->value = "6.00";  // the copy keeps the lower bound as it stands, not re-derived from value
  auto copy = std::make_shared<MZVoucherModel>(*source);
  EXPECT_EQ(copy->minValue, "5.00");
  // The copy has its own goods, tags and name. Clearing or editing them must leave the source with
  // one item, the tag text "t" and the empty name it got from a reply without a title.
  copy->productArray.clear();
  copy->tagsArray[0].text = "changed";
  copy->name = "changed";
  EXPECT_EQ(source->productArray.size(), 1u);
  EXPECT_EQ(source->tagsArray[0].text, "t");
  EXPECT_EQ(source->name, "");
}

TEST(VoucherRecordsTest, TagsAreEqualByValueAndText) {
  // The first member is the text and the second the value. The extra parentheses are needed
  // because the preprocessor would otherwise split the macro arguments at the comma inside the
  // braces.
  EXPECT_EQ((MZVoucherTagModel{"a", "1"}), (MZVoucherTagModel{"a", "1"}));
  EXPECT_NE((MZVoucherTagModel{"a", "1"}), (MZVoucherTagModel{"a", "2"}));
  EXPECT_NE((MZVoucherTagModel{"b", "1"}), (MZVoucherTagModel{"a", "1"}));
}

TEST(VoucherRecordsTest, OptionListsNeedEveryListAndField) {
  // Three lists are present but empty, which is accepted; what counts is that the key is there.
  const json lists = {{"quotas", {{{"text", "1张"}, {"value", 1}}}},
                      {"user_levels", json::array()},
                      {"range_types", json::array()},
                      {"colors", {{{"text", "红"}, {"value", "Color010"}}}},
                      {"tags", json::array()}};
  auto options = platform::fromJson<MZVoucherOptionModel>(lists);
  ASSERT_TRUE(options) << options.error().describe();
  // The server sends the number 1, and the item holds it as text.
  EXPECT_EQ(options->quotas[0].value, "1");
  EXPECT_EQ(options->colors[0].value, "Color010");
  EXPECT_EQ(MZVoucherOptionItem().value, "");

  // Takes one key away at a time from a fresh copy, so a failure points to that key alone.
  for (const char* key : {"quotas", "tags"}) {
    json missing = lists;
    missing.erase(key);
    EXPECT_FALSE(platform::fromJson<MZVoucherOptionModel>(missing)) << key;
  }
  // A single item without its value makes the whole set of lists unreadable; the item is not
  // skipped.
  json noValue = lists;
  noValue["quotas"][0].erase("value");
  EXPECT_FALSE(platform::fromJson<MZVoucherOptionModel>(noValue));
}

TEST(VoucherRecordsTest, PromoCardKeepsTheServersNames) {
  // Unlike a voucher, which maps even from an empty object, a card is refused once its title is
  // gone. The reply therefore starts out complete, and only that field is removed below.
  const json card = {{"group_id", 3},  {"range_type", "ALL"}, {"title", "t"},     {"is_random", 0},
                     {"need_user_level", 0}, {"quota", 0},     {"is_at_least", 1}, {"at_least", "10.00"},
                     {"value", "5.00"}, {"start_at", "s"},     {"end_at", "e"},    {"description", "d"},
                     {"is_forbid_preference", 0}, {"is_sync_weixin", 0}, {"is_share", 1}, {"total", 10},
                     {"stock", 4},      {"expire_notice", 0},  {"stat_fetch_num", 0}, {"status", 0},
                     {"stat_fetch_user_num", 0}, {"stat_use_num", 0}, {"fetch_url", "u"},
                     {"user_level_name", "n"}, {"can_give_friend", 0}, {"is_ongoing", 1}};
  auto mappedCard = platform::fromJson<MZPromoCardModel>(card);
  ASSERT_TRUE(mappedCard) << mappedCard.error().describe();
  // The one key here whose member has another name: description is read into desc.
  EXPECT_EQ(mappedCard->desc, "d");
  json noTitle = card;
  noTitle.erase("title");
  EXPECT_FALSE(platform::fromJson<MZPromoCardModel>(noTitle));
}

TEST(VoucherRecordsTest, PreviewPagesReadTheVoucher) {
  MZVoucherModel v;
  v.name = "春季券";
  v.isRandomValue = true;
  v.minValue = "5.00";
  v.maxValue = "20.00";
  v.isLimitOrderPrice = false;
  v.tagsArray = {{"老客", "7"}, {"新客", "8"}};
  v.wxCardColorRGB = "#ff5050";
  // The address is built from what preview() returns, not from the voucher itself, so this covers
  // both steps.
  const std::string page = MZURLHelper::voucherPreviewURLWithVoucher(v.preview());
  EXPECT_NE(page.find("/v2/mzvapp/promocard/preview"), std::string::npos);
  EXPECT_NE(page.find("value=5.00"), std::string::npos) << page;
  EXPECT_NE(page.find("value_random_to=20.00"), std::string::npos) << page;
  // The tag values, not their texts, are joined with a comma, which is percent-encoded: 7 and 8
  // become 7%2C8.
  EXPECT_NE(page.find("fans_tag=7%2C8"), std::string::npos) << page;
  // With isLimitOrderPrice false the minimum amount is left out. The leading ampersand keeps a
  // longer name such as is_at_least from matching.
  EXPECT_EQ(page.find("&at_least="), std::string::npos) << page;
  const std::string card = MZURLHelper::wechatCardPreviewURLWithVoucher(v.preview());
  // The # must be encoded as %23, because a plain one would start the fragment and cut the colour
  // out of the query.
  EXPECT_NE(card.find("background_color=%23ff5050"), std::string::npos) << card;
}

}  // namespace
