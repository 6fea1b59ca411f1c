#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "finance/MZFinanceReplies.h"
#include "service/MZOauthEntryService.h"

// Withdrawals and withdrawal bank accounts on the gateway. A stored reply of this class stays
// fresh for a day.
class MZWithdrawVarloService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kApply{"pay.withdraw.apply/1.0.1/add"};
  static constexpr PLServiceEndpoint kDetail{"pay.withdraw.apply/1.0.0/get"};
  static constexpr PLServiceEndpoint kCardList{"pay.customer.user.card.list/1.0.0/get"};
  static constexpr PLServiceEndpoint kAddCard{"pay.customer.user.card/1.0.0/add"};
  static constexpr PLServiceEndpoint kUpdateCard{"pay.customer.user.card/1.0.0/update"};
  static constexpr PLServiceEndpoint kDeleteCard{"pay.customer.user.card/1.0.0/delete"};
  static constexpr PLServiceEndpoint kSetDefault{"pay.customer.user.card.defaultwithdraw/1.0.0/set"};
  static constexpr PLServiceEndpoint kSupportBanks{"pay.config.withdraw.supportbank/1.0.0/get"};
  static constexpr PLServiceEndpoint kConsultWay{"xsm.shop.withdrawals.consultway/1.0.0/get"};
  static constexpr double kCacheExpiration = 86400;

  using Accounts = std::vector<MZWithdrawAccountModel>;
  // A change of the accounts: whether the server took it, and the account list after it.
  using AccountsChange = MZFinanceReplies::AccountsChange;
  // The stored line (none when nothing is stored), then the network's.
  using ConsultingBlock = PLCachedCompletion<std::optional<MZConsultingInfo>>;

  static MZWithdrawVarloService& klass();
  double cacheExpirationTime(const PLTorvaneCache&) const override { return kCacheExpiration; }

  // `moneyCents` goes out as yuan with two decimals. Refused without money, with an empty type, or
  // without a chosen shop or signed-in admin. Answers the server's `is_success`.
  static std::shared_ptr<platform::HttpTask> withdrawMoney(std::optional<std::int64_t> moneyCents,
                                                           const std::string& type, const std::string& bankId,
                                                           const std::string& acctNo, PLResultCompletion<bool> completion);
  // A reply whose `is_success` is not set is an error: its record is not a withdrawal to show.
  static std::shared_ptr<platform::HttpTask> getWithDrawDetailWithWaterNo(const std::string& waterNo,
                                                                          PLResultCompletion<MZWithdrawInfoModel> result);
  static std::shared_ptr<platform::HttpTask> getCardListWithBlock(PLResultCompletion<Accounts> completion);
  static std::shared_ptr<platform::HttpTask> createWithdrawalAccountWithAccount(const MZWithdrawAccountModel& account,
                                                                                const std::string& phoneNumber,
                                                                                const std::string& smsCode,
                                                                                PLResultCompletion<AccountsChange> result);
  static std::shared_ptr<platform::HttpTask> updateWithdrawalAccountWithAccount(const MZWithdrawAccountModel& account,
                                                                                const std::string& phoneNumber,
                                                                                const std::string& smsCode,
                                                                                PLResultCompletion<AccountsChange> result);
  // Refused without the account's id or `acct_no`.
  static std::shared_ptr<platform::HttpTask> deleteWithdrawalAccount(const MZWithdrawAccountModel& account,
                                                                     PLResultCompletion<AccountsChange> result);
  static std::shared_ptr<platform::HttpTask> setDefaultWithdrawalAccount(const MZWithdrawAccountModel& account,
                                                                         PLResultCompletion<bool> result);
  // From the store only (nothing sent; nothing stored is an empty list), or from the network,
  // storing the reply.
  static std::shared_ptr<platform::HttpTask> getSupportBanklistFromCache(bool fromCache,
                                                                         PLResultCompletion<std::vector<MZBankModel>> completion);
  static std::shared_ptr<platform::HttpTask> getConsultingInfoWithBlock(ConsultingBlock block);

  // The parameters of adding (no `card_id`) or changing an account.
  static nlohmann::json cardParameters(const MZWithdrawAccountModel& account, const std::string& phoneNumber,
                                       const std::string& smsCode, bool update);
};
