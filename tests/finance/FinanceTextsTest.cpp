/*
 * Checks the text and number rules behind the finance screens, with no network and no session.
 * Static helpers get an input and have their output compared, mostly from tables of cases. The
 * cell test is different: it builds one cell and fills it again and again, so each fill must
 * replace the text, colour and hint that the fill before left behind.
 */
#include <gtest/gtest.h>

#include "finance/MZTradeRecordController.h"
#include "finance/MZWithDrawalCell.h"
#include "finance/MZWithdrawalAccountUpdateController.h"
#include "finance/MZWithdrawalApplyController.h"
#include "finance/MZWithdrawalTexts.h"

namespace {

using nlohmann::json;
using Editor = MZWithdrawalAccountUpdateController;
const platform::Color kGrey = platform::Color::rgb255(80, 80, 80);
const platform::Color kGreen = platform::Color::rgb255(68, 187, 0);
const platform::Color kRed = platform::Color::rgb255(255, 80, 80);

}  // namespace

TEST(WithdrawalTexts, FailureReasonsLoseTheirLinkMarkup) {
  // Head and tail are joined as they stand and only the outer ends are trimmed: "head " and " and
  // a tail that is long" leave two blanks in the middle. When the head is returned alone, its
  // trailing blank goes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"提现失败，银行卡信息有误<br><a href='x'>修改</a>", "提现失败，银行卡信息有误"},
      {"  no tags at all\t", "  no tags at all\t"},  // without a tag nothing is trimmed
      {"户名不符</br>请核对", "户名不符"},           // nothing closes after the break: only the head
      {"head <a href='y'>link</a> and a tail that is long", "head  and a tail that is long"},
      {"head <a href='y'>link</a>abc", "head"},  // the middle is kept only with six characters or more
      {"\t<br>only a break", ""},
      // A link that never closes: only the head, not the head followed by the whole text again.
      {"银行退回 <a href='z'>详情 请联系客服", "银行退回"},
      // Head, tail and middle are all counted in characters, whatever their script.
      {"银行拒绝<a href='x'>查看</a>call 95588", "银行拒绝call 95588"},  // 10 characters after 4
      {"Card no bad<a href='x'>改</a>请联系客服人员", "Card no bad"},       // 7 characters after 11
      {"账户冻结<a>x</a>请联系开户银行柜台", "账户冻结请联系开户银行柜台"},
      {"错误<br>中文", "错误"},  // the tail after "<br" is longer than the head, the middle too short
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MZWithdrawalTexts::strippedFailureReason(in), out) << in;
}

TEST(WithdrawalTexts, RegionCodesImplyTheirProvinceAndCity) {
  // The code is six digits in pairs, so the parents follow by zeroing the end: 330106 without its
  // last four digits is province 330000, and without its last two is city 330100.
  const auto ids = MZWithdrawalTexts::regionIds(json("330106"));
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->province, 330000);
  EXPECT_EQ(ids->city, 330100);
  EXPECT_EQ(ids->district, 330106);
  EXPECT_EQ(MZWithdrawalTexts::regionIds(json(110105))->city, 110100);
  // Zero and the text "None" count as no region, as does any value that is not a code; none of
  // them may yield a region made of zeros.
  for (const json& none : {json(nullptr), json("None"), json(""), json("0"), json(0), json::array()}) {
    EXPECT_FALSE(MZWithdrawalTexts::regionIds(none)) << none.dump();
  }
  // Numbers shorter than four digits come back whole.
  EXPECT_EQ(MZWithdrawalTexts::lastFour("6222020212"), "0212");
  EXPECT_EQ(MZWithdrawalTexts::lastFour("621"), "621");
}

TEST(WithdrawalCell, ThreeFillsWithTheirColours) {
  auto cell = MZWithDrawalCell::make();
  struct Case {
    std::int64_t state;
    const char* text;
    platform::Color colour;
    bool hint;
  };
  // State 7 stands for a value without a text of its own: the label is emptied, yet the amount
  // turns grey and the hint shows, just as for the failed state 5. The grey after state 4 also
  // proves that the green was reset.
  for (const auto& c : std::vector<Case>{{2, "提现中", kGrey, false}, {4, "提现成功", kGreen, false},
                                         {5, "提现失败", kGrey, true}, {7, "", kGrey, true}}) {
    MZWithdrawInfoModel record;
    record.state = c.state;
    record.apply_money = 20000001;
    cell->setWithDrawalInfo(record);
    EXPECT_EQ(cell->stateLb->text(), c.text) << c.state;
    EXPECT_EQ(cell->cashLb->text(), "200000.01");
    EXPECT_EQ(cell->cashLb->textColor(), c.colour) << c.state;
    EXPECT_EQ(cell->failReasonLB->isHidden(), !c.hint) << c.state;
  }
  MZPaymentInfoModel income;
  // The money is stored as positive cents; the direction 2 adds the minus sign and the red, so
  // 1234 shows as -12.34.
  income.in_out = 2;
  income.money = 1234;
  income.change_type_name = "提现";
  cell->setWithDrawalIncome(income);
  EXPECT_EQ(cell->cashLb->text(), "-12.34");
  EXPECT_EQ(cell->cashLb->textColor(), kRed);
  MZTradeRecordModel trade;
  trade.money = "200000.01";
  trade.in_out = 1;
  // Trade money is already yuan text and only gains the sign in front. The second argument affects
  // the colour: the same incoming trade is green with 0 and grey with 3.
  cell->setWithDrawalTrade(trade, 0);
  EXPECT_EQ(cell->cashLb->text(), "￥200000.01");
  EXPECT_EQ(cell->cashLb->textColor(), kGreen);
  cell->setWithDrawalTrade(trade, 3);
  EXPECT_EQ(cell->cashLb->textColor(), platform::Color::rgb255(153, 153, 153));
}

TEST(WithdrawalAccountEditor, CardNumbersGroupAsTheyAreTyped) {
  struct Case {
    const char* name;
    std::string text;
    platform::TextRange range;
    std::string typed;
    std::optional<std::string> result;
  };
  // A range is a position and a length in the grouped text, blanks included, so 19 digits end at
  // position 23. Length 0 inserts. Pasting 99 at position 2 of "6222 0202" gives the digits
  // 6299220202, grouped anew as "6299 2202 02". No result means that the change is refused.
  const std::vector<Case> cases = {
      {"first digit", "", {0, 0}, "6", "6"},
      {"fifth digit brings the blank", "6222", {4, 0}, "0", "6222 0"},
      {"deleting it takes the blank too", "6222 0", {5, 1}, "", "6222"},
      {"a digit before the last one", "6222 02", {6, 0}, "1", "6222 012"},
      {"pasted in the middle regroups", "6222 0202", {2, 0}, "99", "6299 2202 02"},
      {"deleting in the middle regroups", "6222 0202 1", {1, 1}, "", "6220 2021"},
      {"19 digits are full", "6222 0202 1234 5678 901", {23, 0}, "2", std::nullopt},
      {"a full number still deletes", "6222 0202 1234 5678 901", {22, 1}, "", "6222 0202 1234 5678 90"},
  };
  for (const auto& c : cases) EXPECT_EQ(Editor::cardTextAfterChange(c.text, c.range, c.typed), c.result) << c.name;
  EXPECT_EQ(Editor::grouped("6222020212345678901"), "6222 0202 1234 5678 901");
}

TEST(TradeDetail, TheOrderNumberIsTheQueryValue) {
  // The value stops at the next & or at #. A name without a value gives nothing, and neither does
  // order_number as part of the path, since only the query counts.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"http://h/v2/mzvapp/order/detail?order_number=E123", "E123"},
      {"http://h/detail?order_number=E123&from=pay", "E123"},
      {"http://h/detail?from=pay&order_number=E9#top", "E9"},
      {"http://h/detail?order_number", std::nullopt},  // the address ends at the name
      {"http://h/detail?order_number=", std::nullopt},
      {"http://h/order_number/E1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [url, number] : cases) EXPECT_EQ(MZWithdrawalTexts::orderNumberFromURL(url), number) << url;
  EXPECT_EQ(MZTradeDetailController::rowHeight(10), 288);
  EXPECT_EQ(MZTradeDetailController::rowHeight(40), 170);
  EXPECT_EQ(MZTradeDetailController::rowHeight(20), 260);
  EXPECT_EQ(MZTradeRecordController::statusParameter(0), "doing");
  EXPECT_EQ(MZTradeRecordController::statusParameter(7), "failed");
}

// Text without the sign comes back unchanged, so an amount that was already cut out can be passed
// again.
TEST(WithdrawalApplication, TheAvailableAmountIsWhatFollowsTheYuanSign) {
  EXPECT_EQ(MZWithdrawalApplyController::amountAfterYuanSign("余额￥100.00"), "100.00");
  EXPECT_EQ(MZWithdrawalApplyController::amountAfterYuanSign("100.00"), "100.00");
}
