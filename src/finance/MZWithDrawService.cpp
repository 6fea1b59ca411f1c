/*
 * Sends the withdrawal requests: the amount, the paged withdrawal and payment lists, the setting
 * of a pay type, and reading, creating and updating the account. Arguments that can be judged
 * locally are checked first; a refusal calls the completion with an argument error and returns a
 * null task. Otherwise the shared instance makes the call with a reader for the expected result.
 */
#include "finance/MZWithDrawService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// Page 0 is accepted but size 0 is not: page 0 with size 10 passes, while page -1 with size 10 or
// page 1 with size 0 is refused.
bool pageRefused(std::int64_t page, std::int64_t pageSize) { return page < 0 || pageSize <= 0; }

// Builds the body shared by creating and updating: the account's fields plus the phone and the
// code that confirm the change.
nlohmann::json accountParameters(const MZWithdrawAccountModel& account, const std::string& phone,
                                 const std::string& code) {
  auto parameters = account.toDictionary();
  // The account's own id travels as "account_id" on an update only.
  parameters.erase("id");
  // Written after the account's fields, so these two values replace any entry of the same name.
  parameters["sms_mobile"] = phone;
  parameters["sms_captcha"] = code;
  return parameters;
}

}  // namespace

MZWithDrawService& MZWithDrawService::klass() {
  static MZWithDrawService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZWithDrawService::getAmountWithBlock(PLResultCompletion<std::int64_t> completion) {
  return klass().call<std::int64_t>(kAmount, nlohmann::json::object(), MZFinanceReplies::amount, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZWithDrawService::getWithdrawRecordsWithPage(
    std::int64_t page, std::int64_t pageSize, PLResultCompletion<Page<MZWithdrawInfoModel>> completion) {
  // Checked before the call, so the completion runs before this method returns.
  if (pageRefused(page, pageSize)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<Page<MZWithdrawInfoModel>>(kWithdrawList, {{"page_no", page}, {"page_size", pageSize}},
                                                 MZFinanceReplies::withdrawals, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZWithDrawService::getPaymentListWithPage(
    std::int64_t page, std::int64_t pageSize, PLResultCompletion<Page<MZPaymentInfoModel>> completion) {
  if (pageRefused(page, pageSize)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<Page<MZPaymentInfoModel>>(kPaymentList, {{"page_no", page}, {"page_size", pageSize}},
                                                MZFinanceReplies::payments, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZWithDrawService::getPayTypeModel(const std::string& type,
                                                                       PLResultCompletion<MZPayTypeModel> completion) {
  if (type.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZPayTypeModel>(kGetSetting, {{"type", type}}, MZFinanceReplies::payType, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZWithDrawService::changeWithdrawState(bool state, const std::string& type,
                                                                           PLResultCompletion<void> completion) {
  if (type.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // The completion reports only success or failure, so the caller must itself remember which state
  // it asked for.
  return klass().call<void>(kChangeSetting, {{"type", type}, {"state", state}}, PLServiceReply::nothing,
                            std::move(completion));
}

// A success may carry no account, so the caller must check the optional as well as the result.
std::shared_ptr<platform::HttpTask> MZWithDrawService::getAccountWithBlock(
    PLResultCompletion<std::optional<MZWithdrawAccountModel>> completion) {
  return klass().call<std::optional<MZWithdrawAccountModel>>(kGetAccount, nlohmann::json::object(), MZFinanceReplies::account,
                                                             std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZWithDrawService::createAccount(const MZWithdrawAccountModel& account,
                                                                     const std::string& verifyPhone,
                                                                     const std::string& verifyCode,
                                                                     PLResultCompletion<MZWithdrawAccountModel> completion) {
  // Only the phone and the code are checked here; the account's own fields are sent as
  // toDictionary gives them.
  if (verifyPhone.empty() || verifyCode.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZWithdrawAccountModel>(
      kCreateAccount, accountParameters(account, verifyPhone, verifyCode),
      MZFinanceReplies::newAccount,
      std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZWithDrawService::updateAccount(const MZWithdrawAccountModel& account,
                                                                     const std::string& verifyPhone,
                                                                     const std::string& verifyCode,
                                                                     PLResultCompletion<MZWithdrawAccountModel> completion) {
  if (verifyPhone.empty() || verifyCode.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  auto parameters = accountParameters(account, verifyPhone, verifyCode);
  // Added only when the account has one. createAccount leaves this key to whatever toDictionary
  // supplies.
  if (account.account_id) parameters["account_id"] = *account.account_id;
  // The reader ignores the reply's content and hands back the account that was sent, so values
  // changed by the server do not appear in the result. The account is captured by value because
  // the reply can arrive after the caller's object is gone.
  return klass().call<MZWithdrawAccountModel>(
      kUpdateAccount, parameters,
      [account](const nlohmann::json&) -> platform::Result<MZWithdrawAccountModel> { return account; },
      std::move(completion));
}
