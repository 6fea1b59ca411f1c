/*
 * Asks the server whether the chosen shop's balance is enough and turns the loosely typed reply
 * into a bool or an error. The request passes isEnoughFromReply along as its reader, so the
 * completion gets a decoded answer.
 */
#include "finance/MZArrearsService.h"

#include <algorithm>
#include <cctype>
#include <string>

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
  // Letter case is ignored, so "TRUE" passes; other text is not taken as false here but falls
  // through to the integer reading.
  if (flag.is_string()) {
    std::string text = flag.get<std::string>();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true" || text == "yes") return true;
  }
  if (auto number = PLServiceError::integerValue(flag)) return *number != 0;
  // Without the answer nothing is known of the balance: an error, so no tab is covered for it.
  return PLServiceError::replyWithoutFields("balance reply without response.is_enough");
}

std::shared_ptr<platform::HttpTask> MZArrearsService::getAccountBalanceEnoughWithBlock(
    PLResultCompletion<bool> completion) {
  const auto teamId = MZKeyChainController::sharedInstance()->shopId();
  if (!teamId) {
    // The completion runs before this returns null, so the caller must be ready for it inside the
    // call.
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(kEnough, {{"mzv_id", std::to_string(*teamId)}}, isEnoughFromReply, std::move(completion));
}
