/*
 * Turns the parsed JSON replies of the finance services into models, each wrapped in a Result that
 * holds either the value or an error naming what could not be read. The readers keep no state and
 * may be called in any order. Each one walks down with PLServiceReply::at to a value under `data`
 * or `response`, then maps it directly or through the local helpers for lists, pages and accounts.
 * They differ in what they forgive: a missing page list is an error, while a missing account or
 * consulting line is a success without a value.
 */
#include "finance/MZFinanceReplies.h"

#include "finance/MZMoney.h"
#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// The code and text are the same for every use here, so only the added context tells which reading
// failed.
platform::Error unreadable(const std::string& what) {
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                         PLServiceError::kServerRequestErrorText)
      .addContext(what);
}

template <class T>
platform::Result<std::vector<T>> list(const nlohmann::json& value, const std::string& what) {
  // A mapping error passes through with its own code and text and gains `what`, whereas
  // unreadable() starts a new error.
  auto records = platform::fromJsonArray<T>(value);
  if (!records) return platform::Error(records.error()).addContext(what);
  return records;
}

template <class T>
platform::Result<MZFinanceReplies::Page<T>> page(const nlohmann::json& reply, const std::string& what) {
  // A page without its list is no empty page: only an empty list says there are no more.
  const auto& records = PLServiceReply::at(reply, {"data", "data_list"});
  if (!records.is_array()) return unreadable(what + " without data.data_list");
  MZFinanceReplies::Page<T> out;
  auto mapped = list<T>(records, what);
  // The error is handed over by itself because list() and page() return Results of different
  // types.
  if (!mapped) return mapped.error();
  out.records = std::move(mapped).value();
  // The count is read leniently: one that gives no integer becomes 0 and does not fail the page. A
  // caller can therefore get ten records with a count of 0 and must not take that 0 as proof of an
  // empty list.
  out.count = PLServiceError::integerValue(PLServiceReply::at(reply, {"data", "count"})).value_or(0);
  return out;
}

// Drops an entry that does not map and keeps the rest in their order: three entries with a bad
// second one give the first and third. An empty result can thus mean no array, an empty array, or
// an array of which nothing mapped.
std::vector<MZWithdrawAccountModel> accountsOf(const nlohmann::json& value) {
  std::vector<MZWithdrawAccountModel> accounts;
  if (!value.is_array()) return accounts;
  for (const auto& entry : value) {
    auto account = platform::fromJson<MZWithdrawAccountModel>(entry);
    if (account) {
      accounts.push_back(std::move(account).value());
    } else {
      platform::logWarning("withdrawal account left out: " + account.error().describe());
    }
  }
  return accounts;
}

}  // namespace

namespace MZFinanceReplies {

platform::Result<std::int64_t> amount(const nlohmann::json& reply) {
  // A figure of 0 cents passes as a real balance; -1 is turned into an error below.
  auto cents = MZMoney::centsFromJson(PLServiceReply::at(reply, {"data", "amount"}));
  if (!cents) return unreadable("withdrawal amount without a number");
  // What can be withdrawn is never below 0: such a figure is no balance to show.
  if (*cents < 0) return unreadable("withdrawal amount below 0: " + std::to_string(*cents) + " cents");
  return *cents;
}

platform::Result<Page<MZWithdrawInfoModel>> withdrawals(const nlohmann::json& reply) {
  return page<MZWithdrawInfoModel>(reply, "withdrawal records");
}

platform::Result<Page<MZPaymentInfoModel>> payments(const nlohmann::json& reply) {
  return page<MZPaymentInfoModel>(reply, "payment records");
}

platform::Result<MZPayTypeModel> payType(const nlohmann::json& reply) {
  return PLServiceReply::model<MZPayTypeModel>(PLServiceReply::at(reply, {"data"}), "payment switches");
}

platform::Result<std::optional<MZWithdrawAccountModel>> account(const nlohmann::json& reply) {
  const auto& data = PLServiceReply::at(reply, {"data"});
  // The empty optional is a successful Result, so callers test for an error first and for a value
  // second. An empty array does not count as empty here and goes on to the mapping.
  if (data.is_null() || (data.is_object() && data.empty())) return std::optional<MZWithdrawAccountModel>();
  auto mapped = PLServiceReply::model<MZWithdrawAccountModel>(data, "withdrawal account");
  if (!mapped) return mapped.error();
  return std::optional<MZWithdrawAccountModel>(std::move(mapped).value());
}

platform::Result<MZWithdrawAccountModel> newAccount(const nlohmann::json& reply) {
  return PLServiceReply::model<MZWithdrawAccountModel>(PLServiceReply::at(reply, {"data"}), "new withdrawal account");
}

platform::Result<MZWithdrawInfoModel> withdrawalDetail(const nlohmann::json& reply) {
  // The flag is checked before the record is touched, so a detail sent along with an unset flag is
  // still refused.
  if (!PLServiceReply::isSuccess(reply)) return unreadable("withdrawal detail without is_success");
  return PLServiceReply::model<MZWithdrawInfoModel>(PLServiceReply::at(reply, {"response", "data"}), "withdrawal detail");
}

platform::Result<std::vector<MZWithdrawAccountModel>> cardList(const nlohmann::json& reply) {
  return PLServiceReply::rows<MZWithdrawAccountModel>(PLServiceReply::at(reply, {"response", "bank"}), "withdrawal accounts");
}

platform::Result<AccountsChange> accountsChange(const nlohmann::json& reply) {
  // An unset success flag is no error here: it travels in the struct beside the list. Callers have
  // to look at `success`, since this Result always holds a value.
  return AccountsChange{PLServiceReply::isSuccess(reply), accountsOf(PLServiceReply::at(reply, {"response", "list", "bank"}))};
}

platform::Result<std::vector<MZBankModel>> banks(const nlohmann::json& reply) {
  return list<MZBankModel>(PLServiceReply::at(reply, {"response"}), "supported banks");
}

platform::Result<std::optional<MZConsultingInfo>> consulting(const nlohmann::json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  // empty() on a JSON value is true for null, {} and [], so an empty array also means no
  // consulting line, unlike in account(). A string, even "", is not empty in this sense and goes
  // on to the mapping.
  if (response.is_null() || response.empty()) return std::optional<MZConsultingInfo>();
  auto info = PLServiceReply::model<MZConsultingInfo>(response, "consulting line");
  if (!info) return info.error();
  return std::optional<MZConsultingInfo>(std::move(info).value());
}

platform::Result<std::vector<MZTradeRecordModel>> trades(const nlohmann::json& reply) {
  const auto& records = PLServiceReply::at(reply, {"response", "pay_trades"});
  if (!records.is_array()) return PLServiceError::replyWithoutFields("payment trades without response.pay_trades");
  auto mapped = list<MZTradeRecordModel>(records, "payment trades");
  // The mapping error is folded into a new one as text, so both failures of this reader leave
  // through replyWithoutFields.
  if (!mapped) return PLServiceError::replyWithoutFields(mapped.error().describe());
  return mapped;
}

platform::Result<MZTradeDetailModel> tradeDetail(const nlohmann::json& reply) {
  return PLServiceReply::model<MZTradeDetailModel>(PLServiceReply::at(reply, {"response"}), "payment trade");
}

}  // namespace MZFinanceReplies
