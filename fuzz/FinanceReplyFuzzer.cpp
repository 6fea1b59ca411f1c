// The finance replies against arbitrary bytes: no reader may crash, money is never read as a
// number it is not, a model that builds writes JSON that builds it again, and the texts read
// from records (failure reasons, region codes, order pages) stay within their input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "finance/MZFinanceReplies.h"
#include "finance/MZMoney.h"
#include "finance/MZWithdrawalTexts.h"
#include "fuzz/QuietLog.h"
#include "fuzz/RoundTrip.h"
#include "shop/MZRegionTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (MZWithdrawalTexts::strippedFailureReason(text).size() > text.size()) std::abort();
  if (auto number = MZWithdrawalTexts::orderNumberFromURL(text); number && number->empty()) std::abort();
  if (auto cents = MZMoney::centsFromYuanText(text); cents && MZMoney::centsFromYuanText(MZMoney::yuanText(*cents)) != cents) {
    std::abort();
  }
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;
  roundTrip<MZWithdrawInfoModel>(body);
  roundTrip<MZWithdrawAccountModel>(body);
  roundTrip<MZTradeRecordModel>(body);
  roundTrip<MZPayTypeModel>(body);
  // What can be withdrawn is never read below 0.
  if (auto amount = MZFinanceReplies::amount(body); amount && *amount < 0) std::abort();
  (void)MZFinanceReplies::withdrawals(body);
  (void)MZFinanceReplies::payments(body);
  (void)MZFinanceReplies::payType(body);
  (void)MZFinanceReplies::account(body);
  (void)MZFinanceReplies::withdrawalDetail(body);
  (void)MZFinanceReplies::cardList(body);
  (void)MZFinanceReplies::accountsChange(body);
  (void)MZFinanceReplies::banks(body);
  (void)MZFinanceReplies::consulting(body);
  (void)MZFinanceReplies::trades(body);
  (void)MZFinanceReplies::tradeDetail(body);
  (void)MZWithdrawalTexts::regionIds(body);
  (void)AreaModel::fromServer(body);
  (void)districtChain(body, "330106", "330100");
  if (auto withdrawal = platform::fromJson<MZWithdrawInfoModel>(body)) {
    (void)withdrawal->applyCents();
    (void)withdrawal->receiveCents();
  }
  return 0;
}
