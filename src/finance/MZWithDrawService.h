#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "finance/MZFinanceReplies.h"
#include "service/MZBaseService.h"

// The shop's balance, withdrawal and payment records and payment switches on the chat back end.
// Every call asks the network (no reply cache); arguments it refuses answer at once and send
// nothing.
class MZWithDrawService : public MZBaseService {
 public:
  static constexpr PLServiceEndpoint kAmount{"withdrawal/amount", "GET"};
  static constexpr PLServiceEndpoint kWithdrawList{"withdrawal/list", "GET"};
  static constexpr PLServiceEndpoint kPaymentList{"payments/details", "GET"};
  static constexpr PLServiceEndpoint kGetSetting{"withdrawal/setting", "GET"};
  static constexpr PLServiceEndpoint kChangeSetting{"withdrawal/setting", "PUT"};
  static constexpr PLServiceEndpoint kGetAccount{"withdrawal/account", "GET"};
  static constexpr PLServiceEndpoint kCreateAccount{"withdrawal/account", "POST"};
  static constexpr PLServiceEndpoint kUpdateAccount{"withdrawal/account", "PUT"};

  template <class T>
  using Page = MZFinanceReplies::Page<T>;

  static MZWithDrawService& klass();
  std::string defaultHTTPMethod() const override { return "GET"; }

  // The withdrawable balance in cents.
  static std::shared_ptr<platform::HttpTask> getAmountWithBlock(PLResultCompletion<std::int64_t> completion);
  // A page below 0 or a page size of 0 or less is refused.
  static std::shared_ptr<platform::HttpTask> getWithdrawRecordsWithPage(std::int64_t page, std::int64_t pageSize,
                                                                        PLResultCompletion<Page<MZWithdrawInfoModel>> completion);
  static std::shared_ptr<platform::HttpTask> getPaymentListWithPage(std::int64_t page, std::int64_t pageSize,
                                                                    PLResultCompletion<Page<MZPaymentInfoModel>> completion);
  // "all" reads every switch; an empty type is refused.
  static std::shared_ptr<platform::HttpTask> getPayTypeModel(const std::string& type,
                                                             PLResultCompletion<MZPayTypeModel> completion);
  static std::shared_ptr<platform::HttpTask> changeWithdrawState(bool state, const std::string& type,
                                                                 PLResultCompletion<void> completion);
  // The account kept on this back end; none (and no error) when `data` is empty.
  static std::shared_ptr<platform::HttpTask> getAccountWithBlock(
      PLResultCompletion<std::optional<MZWithdrawAccountModel>> completion);
  // An empty phone number or code is refused.
  static std::shared_ptr<platform::HttpTask> createAccount(const MZWithdrawAccountModel& account,
                                                           const std::string& verifyPhone, const std::string& verifyCode,
                                                           PLResultCompletion<MZWithdrawAccountModel> completion);
  // Answers the account it was given once the server took it.
  static std::shared_ptr<platform::HttpTask> updateAccount(const MZWithdrawAccountModel& account,
                                                           const std::string& verifyPhone, const std::string& verifyCode,
                                                           PLResultCompletion<MZWithdrawAccountModel> completion);

};
