/*
 * Pins the exact strings built from a voucher model for sharing, for customers and for amounts,
 * and the messages that stop a voucher from being created or updated. Small builders supply models
 * with a fixed or a random value, and the tests compare the results with literal text. The
 * creation table starts each case from one valid voucher and spoils part of it, so a case with two
 * faults shows which check comes first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "marketing/MZVoucherTexts.h"

namespace {

using namespace MZVoucherTexts;

// An empty minimum also clears the limit flag. So fixed("10", "") reads "下单立减10.00元", while a
// minimum of "100.00" gives the "满100.00元立减" form.
MZVoucherModel fixed(const std::string& value, const std::string& minimum) {
  MZVoucherModel v;
  v.value = value;
  v.orderPrice = minimum;
  v.isLimitOrderPrice = !minimum.empty();
  return v;
}

// The fixed value stays empty here, so an amount in the text can come from the two bounds alone.
MZVoucherModel random(const std::string& low, const std::string& high, const std::string& minimum) {
  MZVoucherModel v = fixed("", minimum);
  v.isRandomValue = true;
  v.minValue = low;
  v.maxValue = high;
  return v;
}

TEST(VoucherTextsTest, DescriptionsInTheirFourForms) {
  EXPECT_EQ(shareDescription(fixed("10.00", "100.00")), "满100.00元立减10.00元");
  EXPECT_EQ(shareDescription(fixed("10", "")), "下单立减10.00元");
  EXPECT_EQ(shareDescription(random("5.00", "20.00", "")), "下单立减5.00~20.00元");
  EXPECT_EQ(shareDescription(random("5", "20", "50")), "满50.00元立减5.00~20.00元");
  MZVoucherModel named = fixed("10.00", "");
  named.name = "春季券";
  EXPECT_EQ(shareTitle(named), "快来领取优惠券: 春季券");
  EXPECT_EQ(customerText(named, "http://s/1"), "【春季券】下单立减10.00元http://s/1");
  EXPECT_EQ(customerText(named, ""), "【春季券】下单立减10.00元");
}

TEST(VoucherTextsTest, AmountsAsStoredAndShown) {
  // Stored amounts carry two decimals. Zero and empty input both become the empty string, which
  // stands for no amount.
  EXPECT_EQ(storedAmount("5"), "5.00");
  EXPECT_EQ(storedAmount("0"), "");
  EXPECT_EQ(storedAmount(""), "");
  EXPECT_EQ(storedAmount("5.2"), "5.20");
  // Just a trailing ".00" is dropped: "10.50" keeps its last zero, and ".00" leaves nothing.
  EXPECT_EQ(shortAmount("10.00"), "10");
  EXPECT_EQ(shortAmount("10.50"), "10.50");
  EXPECT_EQ(shortAmount(".00"), "");
  // A random value with a single bound counts as not set.
  EXPECT_EQ(faceValueText(random("5", "", "")), "未设置");
  EXPECT_EQ(faceValueText(random("5", "20", "")), "5.00~20.00");
  EXPECT_EQ(faceValueText(fixed("10", "")), "10.00");
  EXPECT_EQ(faceValueText(fixed("", "")), "未设置");
}

MZVoucherModel creatable() {
  MZVoucherModel v = fixed("10.00", "");
  v.name = "春季券";
  v.quantity = "100";
  v.startDate = "2026-01-02 10:00";
  v.expireDate = "2026-02-02 10:00";
  return v;
}

TEST(VoucherTextsTest, CreationChecksRunInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(MZVoucherModel&)> change;
    std::optional<std::string> message;
  };
  // Fills what the card checks look at, so a case can call it and then blank one field.
  auto card = [](MZVoucherModel& v) {
    v.isWXCardOn = true;
    v.wxCardColor = "Color010";
    v.wxCardName = "标题";
    v.wxCardSubName = "副标题";
    v.usedDesc = "说明";
  };
  // Cases with two faults fix the order: name before total, colour before card title, random value
  // before description. A name of blanks counts as missing, a total of "0" passes, and equal
  // bounds such as 3.00 and 3.00 are refused.
  const std::vector<Case> cases = {
      {"all filled", [](MZVoucherModel&) {}, std::nullopt},
      {"blank name and no total", [](MZVoucherModel& v) { v.name = " \t"; v.quantity = ""; }, "请填写优惠券名称"},
      {"no total", [](MZVoucherModel& v) { v.quantity = ""; }, "请填写发放总量"},
      {"a total of 0", [](MZVoucherModel& v) { v.quantity = "0"; }, std::nullopt},
      {"no start", [](MZVoucherModel& v) { v.startDate = ""; v.expireDate = ""; }, "请选择生效时间"},
      {"start that does not parse", [](MZVoucherModel& v) { v.startDate = "tomorrow"; }, "请选择生效时间"},
      {"no end", [](MZVoucherModel& v) { v.expireDate = ""; }, "请选择过期时间"},
      {"same minute", [](MZVoucherModel& v) { v.expireDate = v.startDate; }, "过期时间应大于生效时间"},
      {"end before start", [](MZVoucherModel& v) { std::swap(v.startDate, v.expireDate); }, "过期时间应大于生效时间"},
      {"no value", [](MZVoucherModel& v) { v.value = ""; }, "请设置正确的面值"},
      {"random with one bound", [](MZVoucherModel& v) { v.isRandomValue = true; v.minValue = "3.00"; }, "请设置正确的面值"},
      {"random low above high",
       [](MZVoucherModel& v) { v.isRandomValue = true; v.minValue = "3.00"; v.maxValue = "1.00"; }, "请设置正确的面值"},
      {"random equal bounds",
       [](MZVoucherModel& v) { v.isRandomValue = true; v.minValue = "3.00"; v.maxValue = "3.00"; }, "请设置正确的面值"},
      {"random with both bounds",
       [](MZVoucherModel& v) { v.isRandomValue = true; v.minValue = "3.00"; v.maxValue = "8.00"; }, std::nullopt},
      {"card without colour", [card](MZVoucherModel& v) { card(v); v.wxCardColor = ""; v.wxCardName = ""; }, "请选择卡券颜色"},
      {"card without title", [card](MZVoucherModel& v) { card(v); v.wxCardName = ""; }, "请填写微信卡券标题"},
      {"card without subtitle", [card](MZVoucherModel& v) { card(v); v.wxCardSubName = ""; }, "请填写微信卡券副标题"},
      {"card with a random value",
       [card](MZVoucherModel& v) { card(v); v.isRandomValue = true; v.minValue = "1.00"; v.maxValue = "2.00"; v.usedDesc = ""; },
       "同步至微信卡包, 不支持金额随机"},
      {"card without description", [card](MZVoucherModel& v) { card(v); v.usedDesc = ""; }, "请填写优惠券使用说明"},
      {"card filled", card, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MZVoucherModel v = creatable();
    c.change(v);
    EXPECT_EQ(creationFailure(v), c.message);
  }
}

// Value and dates stay empty throughout, yet the last call passes. The message for a missing total
// also differs from the one at creation.
TEST(VoucherTextsTest, UpdateChecksOnlyNameAndTotal) {
  MZVoucherModel v;
  EXPECT_EQ(updateFailure(v), "请填写优惠券名称");
  v.name = "x";
  EXPECT_EQ(updateFailure(v), "请输入发放总量");
  v.quantity = "1";
  EXPECT_EQ(updateFailure(v), std::nullopt);
}

}  // namespace
