#include "finance/MZArrearsService.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZArrearsService& MZArrearsService::klass() {
  static MZArrearsService instance;
  return instance;
}

platform::Result<bool> MZArrearsService::isEnoughFromReply(const nlohmann::json& reply) {
  const nlohmann::json& flag = PLServiceReply::at(reply, {"response", "is_enough"});
  if (flag.is_boolean()) return flag.get<bool>();
  if (auto number = PLServiceError::integerValue(flag)) return *number != 0;
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                         PLServiceError::kServerRequestErrorText)
      .addContext("balance reply without response.is_enough");
}

std::shared_ptr<platform::HttpTask> MZArrearsService::getAccountBalanceEnoughWithBlock(
    PLResultCompletion<bool> completion) {
  const auto teamId = MZKeyChainController::sharedInstance()->team_id;
  if (!teamId) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(kEnough, {{"mzv_id", std::to_string(*teamId)}}, isEnoughFromReply, std::move(completion));
}
