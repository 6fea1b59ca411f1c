/*
 * Sends withdrawal and bank card requests to the gateway through one shared instance, giving each
 * an endpoint, its parameters and the parser that turns the reply into a result. Calls that check
 * their arguments answer a refusal before they return, give back a null task and send nothing.
 * Adding and changing a card share cardParameters. The bank list and the consulting line also use
 * the reply store: the first reads either the store or the network, the second can deliver a
 * stored answer and then the network's.
 */
#include "finance/MZWithdrawVarloService.h"

#include "account/MZKeyChainController.h"
#include "finance/MZMoney.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// Undoes the grouping a card number has on screen, so "6222 0212" is sent as "62220212".
std::string withoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// The instance is made at the first call and lives until the program ends, so the static methods
// can use it without owning it.
MZWithdrawVarloService& MZWithdrawVarloService::klass() {
  static MZWithdrawVarloService instance;
  return instance;
}

nlohmann::json MZWithdrawVarloService::cardParameters(const MZWithdrawAccountModel& account,
                                                      const std::string& phoneNumber, const std::string& smsCode,
                                                      bool update) {
  // A new card is sent as the default whatever the account says; a change sends the account's own
  // flag as 1 or 0.
  nlohmann::json parameters = {
      {"sms_mobile", phoneNumber},
      {"sms_captcha", smsCode},
      {"register_bank", account.register_bank},
      {"is_default", update ? (account.is_default ? 1 : 0) : 1},
      {"card_no", withoutBlanks(account.account_no.value_or(""))},
      {"card_holder", account.account_name.value_or("")},
      {"account_type", account.account_type},
  };
  // Region and branch go out together or not at all, so the server does not get half of the pair.
  // The id is held as text but sent as a number, and text that does not parse becomes 0.
  if (nonEmpty(account.region_id) && nonEmpty(account.branch_name)) {
    parameters["region_id"] = PLServiceError::integerValue(*account.region_id).value_or(0);
    parameters["branch_name"] = *account.branch_name;
  }
  if (update) parameters["card_id"] = account.account_id.value_or("");
  return parameters;
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::withdrawMoney(std::optional<std::int64_t> moneyCents,
                                                                          const std::string& type,
                                                                          const std::string& bankId,
                                                                          const std::string& acctNo,
                                                                          PLResultCompletion<bool> completion) {
  // Shop and admin are read from the session at the moment of the call. The check has to stay
  // ahead of the request, which dereferences the amount and both ids; bankId and acctNo are passed
  // on as given.
  auto session = MZKeyChainController::sharedInstance();
  if (!moneyCents || type.empty() || !session->shopId() || !session->adminId()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // The amount travels as text, so 1250 cents go out as "12.50".
  return klass().call<bool>(kApply,
                            {{"type", type},
                             {"money", MZMoney::yuanText(*moneyCents)},
                             {"bank_id", bankId},
                             {"acct_no", acctNo},
                             {"mzv_id", *session->shopId()},
                             {"admin_id", *session->adminId()}},
                            PLServiceReply::success, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::getWithDrawDetailWithWaterNo(
    const std::string& waterNo, PLResultCompletion<MZWithdrawInfoModel> result) {
  return klass().call<MZWithdrawInfoModel>(kDetail, {{"water_no", waterNo}}, MZFinanceReplies::withdrawalDetail, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::getCardListWithBlock(PLResultCompletion<Accounts> completion) {
  return klass().call<Accounts>(kCardList, nlohmann::json::object(), MZFinanceReplies::cardList, std::move(completion));
}

// The account is sent without a check here; the account editor's saveAction tests bank, number,
// name and code before it calls.
std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::createWithdrawalAccountWithAccount(
    const MZWithdrawAccountModel& account, const std::string& phoneNumber, const std::string& smsCode,
    PLResultCompletion<AccountsChange> result) {
  return klass().call<AccountsChange>(kAddCard, cardParameters(account, phoneNumber, smsCode, false), MZFinanceReplies::accountsChange,
                                      std::move(result));
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::updateWithdrawalAccountWithAccount(
    const MZWithdrawAccountModel& account, const std::string& phoneNumber, const std::string& smsCode,
    PLResultCompletion<AccountsChange> result) {
  return klass().call<AccountsChange>(kUpdateCard, cardParameters(account, phoneNumber, smsCode, true), MZFinanceReplies::accountsChange,
                                      std::move(result));
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::deleteWithdrawalAccount(
    const MZWithdrawAccountModel& account, PLResultCompletion<AccountsChange> result) {
  // The id must hold text, while acct_no only has to be present. Both are dereferenced below, so
  // the check comes first.
  if (!nonEmpty(account.account_id) || !account.acct_no) {
    result(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<AccountsChange>(kDeleteCard, {{"card_id", *account.account_id}, {"acct_no", *account.acct_no}},
                                      MZFinanceReplies::accountsChange, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::setDefaultWithdrawalAccount(
    const MZWithdrawAccountModel& account, PLResultCompletion<bool> result) {
  // Needs the same two values as deleting, but answers only whether the server took it, so a
  // caller gets no new account list from this call.
  if (!nonEmpty(account.account_id) || !account.acct_no) {
    result(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(kSetDefault, {{"card_id", *account.account_id}, {"acct_no", *account.acct_no}},
                            PLServiceReply::success, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::getSupportBanklistFromCache(
    bool fromCache, PLResultCompletion<std::vector<MZBankModel>> completion) {
  // This branch returns at once, so completion is moved only on the network path and is still
  // whole when the stored path below copies it.
  if (!fromCache) {
    return klass().call<std::vector<MZBankModel>>(kSupportBanks, nlohmann::json::object(), MZFinanceReplies::banks,
                                                  std::move(completion), PLCachePolicy::kStoreReply);
  }
  // Nothing stored is no list and no error: the picker fetches one when it is needed.
  PLResultCompletion<std::vector<MZBankModel>> stored(
      [completion](platform::Result<std::vector<MZBankModel>> banks) {
        // Only the missing reply becomes an empty list; other errors reach the caller unchanged.
        if (!banks && banks.error().code == PLServiceError::kNoStoredReply) return completion(std::vector<MZBankModel>());
        completion(std::move(banks));
      },
      "stored banks");
  return klass().call<std::vector<MZBankModel>>(kSupportBanks, nlohmann::json::object(), MZFinanceReplies::banks,
                                                std::move(stored),
                                                PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kNoNetwork);
}

std::shared_ptr<platform::HttpTask> MZWithdrawVarloService::getConsultingInfoWithBlock(ConsultingBlock block) {
  // The caller's block is split in two: the stored half is wrapped so that a missing reply becomes
  // an empty line, and the server half is passed through as it is. The lambda keeps its own copy
  // of block, since an answer can come after this method has returned.
  auto answer = ConsultingBlock::fromParts(
      [block](platform::Result<std::optional<MZConsultingInfo>> stored) {
        // Nothing stored yet is no line, not a failure.
        if (!stored && stored.error().code == PLServiceError::kNoStoredReply) {
          return block.stored(std::optional<MZConsultingInfo>());
        }
        block.stored(std::move(stored));
      },
      block.server());
  return klass().call<std::optional<MZConsultingInfo>>(kConsultWay, nlohmann::json::object(),
                                                       MZFinanceReplies::consulting, std::move(answer),
                                                       PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}
