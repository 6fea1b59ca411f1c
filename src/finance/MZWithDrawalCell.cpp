/*
 * Builds one row of five labels and fills it from a withdrawal, an income record or a trade.
 * make() creates the labels once, and each of the three setters then writes the time, the amount
 * and its colour, the state and both lower right labels, so a reused row keeps nothing of the
 * record it showed before. Missing names show as blank, and a missing time is passed on as 0.
 */
#include "finance/MZWithDrawalCell.h"

#include "finance/MZMoney.h"
#include "finance/MZWithdrawalTexts.h"
#include "service/MZDateParser.h"
#include "service/PLServiceError.h"

namespace {

using platform::Color;
const Color kGrey = Color::rgb255(80, 80, 80);
const Color kMoneyIn = Color::rgb255(68, 187, 0);
const Color kMoneyOut = Color::rgb255(255, 80, 80);
const Color kFailedTrade = Color::rgb255(153, 153, 153);

std::shared_ptr<platform::Label> label(double x, double y, double w, double size) {
  auto l = std::make_shared<platform::Label>(platform::Rect(x, y, w, 22));
  l->setFont(platform::Font::system(size));
  return l;
}

std::string relativeDate(double seconds) {
  return MZDateParser::sharedInstance().getRelevantDateString(static_cast<std::int64_t>(seconds), false);
}

}  // namespace

// The constructor leaves the labels null and the setters use them unchecked, so a cell has to come
// from here.
std::shared_ptr<MZWithDrawalCell> MZWithDrawalCell::make() {
  auto cell = std::make_shared<MZWithDrawalCell>();
  cell->build();
  return cell;
}

void MZWithDrawalCell::build() {
  stateLb = label(15, 10, 180, 15);
  timeLb = label(15, 38, 180, 12);
  cashLb = label(195, 10, 110, 17);
  cashLb->setTextAlignment(platform::TextAlignment::Right);
  // The pay method and the failure hint share one frame, so a setter that shows the hint has to
  // empty the pay method.
  payMethodLb = label(195, 38, 110, 12);
  payMethodLb->setTextAlignment(platform::TextAlignment::Right);
  failReasonLB = label(195, 38, 110, 12);
  failReasonLB->setTextAlignment(platform::TextAlignment::Right);
  failReasonLB->setText(kFailHint);
  failReasonLB->setHidden(true);
  for (const auto& l : {stateLb, timeLb, cashLb, payMethodLb, failReasonLB}) contentView()->addSubview(l);
  setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
}

void MZWithDrawalCell::setWithDrawalInfo(const MZWithdrawInfoModel& record) {
  timeLb->setText(relativeDate(record.create_time.value_or(0)));
  cashLb->setText(MZMoney::yuanText(record.applyCents()));
  const std::string state = MZWithdrawalTexts::stateText(record.state);
  stateLb->setText(state);
  payMethodLb->setText("");
  failReasonLB->setHidden(true);
  // The colour goes by the shown text, so a change of these words in MZWithdrawalTexts has to be
  // made here too. Any other state counts as failed and shows the hint.
  if (state == "提现中") {
    cashLb->setTextColor(kGrey);
  } else if (state == "提现成功") {
    cashLb->setTextColor(kMoneyIn);
  } else {
    cashLb->setTextColor(kGrey);
    failReasonLB->setHidden(false);
  }
}

void MZWithDrawalCell::setWithDrawalIncome(const MZPaymentInfoModel& record) {
  timeLb->setText(relativeDate(record.created_time.value_or(0)));
  const bool in = record.in_out == 1;
  // Any in_out other than 1 counts as money out: 1250 cents read "+12.50" with 1 and "-12.50"
  // otherwise.
  cashLb->setText((in ? "+" : "-") + MZMoney::yuanText(record.moneyCents()));
  cashLb->setTextColor(in ? kMoneyIn : kMoneyOut);
  stateLb->setText(record.change_type_name.value_or(""));
  payMethodLb->setText(record.channel_name.value_or(""));
  failReasonLB->setHidden(true);
}

void MZWithDrawalCell::setWithDrawalTrade(const MZTradeRecordModel& trade, std::uint64_t status) {
  stateLb->setText(trade.name.value_or(""));
  timeLb->setText(relativeDate(
      static_cast<double>(PLServiceError::integerValue(trade.create_time.value_or("0")).value_or(0))));
  cashLb->setText("￥" + MZMoney::yuanText(trade.moneyCents()));
  // The failed tab wins over the direction: with status 3 even incoming money is grey.
  cashLb->setTextColor(status == 3 ? kFailedTrade : trade.in_out == 1 ? kMoneyIn : kMoneyOut);
  payMethodLb->setText("");
  failReasonLB->setHidden(true);
}
