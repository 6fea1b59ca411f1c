#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "finance/MZFinanceModels.h"
#include "platform/foundation/Result.h"

// The readers of the finance services' replies, apart from the request road so the fuzz target
// `fuzz_finance_reply` runs them alone. Each reads a reply that passed the service's check.
namespace MZFinanceReplies {

template <class T>
struct Page {
  std::vector<T> records;
  std::int64_t count = 0;
};
// A change of the withdrawal accounts: whether the platform took it, and the list after it.
struct AccountsChange {
  bool success = false;
  std::vector<MZWithdrawAccountModel> accounts;
};

// ---- the chat back end ("data" envelope)
// The balance in cents; a reply without a readable amount is an error, never 0.
platform::Result<std::int64_t> amount(const nlohmann::json& reply);
platform::Result<Page<MZWithdrawInfoModel>> withdrawals(const nlohmann::json& reply);
platform::Result<Page<MZPaymentInfoModel>> payments(const nlohmann::json& reply);
platform::Result<MZPayTypeModel> payType(const nlohmann::json& reply);
// None (and no error) for an empty "data".
platform::Result<std::optional<MZWithdrawAccountModel>> account(const nlohmann::json& reply);
platform::Result<MZWithdrawAccountModel> newAccount(const nlohmann::json& reply);

// ---- the gateway ("response" envelope)
// A detail whose `is_success` is not set is an error.
platform::Result<MZWithdrawInfoModel> withdrawalDetail(const nlohmann::json& reply);
// Entries that do not map are left out (and logged), so the others show; no list, or one of which
// none maps, is an error: only an empty list says the shop has no account.
platform::Result<std::vector<MZWithdrawAccountModel>> cardList(const nlohmann::json& reply);
platform::Result<AccountsChange> accountsChange(const nlohmann::json& reply);
platform::Result<std::vector<MZBankModel>> banks(const nlohmann::json& reply);
// None (and no error) for an empty "response".
platform::Result<std::optional<MZConsultingInfo>> consulting(const nlohmann::json& reply);
platform::Result<std::vector<MZTradeRecordModel>> trades(const nlohmann::json& reply);
platform::Result<MZTradeDetailModel> tradeDetail(const nlohmann::json& reply);

}  // namespace MZFinanceReplies
