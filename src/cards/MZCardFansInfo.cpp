/*
 * Requests a customer's base information, keyed by buyer or by fan, and has the shared card reply
 * parser read the answer.
 */
#include "cards/MZCardFansInfo.h"

#include <cstdlib>

#include "cards/MZMemberCardReplies.h"

MZCardFansInfoService& MZCardFansInfoService::klass() {
  static MZCardFansInfoService instance;
  return instance;
}

platform::Result<std::optional<MZCardFansInfo>> MZCardFansInfoService::infoFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::fansInfo(reply);
}

std::shared_ptr<platform::HttpTask> MZCardFansInfoService::getFansBaseInfo(
    std::int64_t fansId, std::int64_t buyerId, std::int64_t type, PLResultCompletion<std::optional<MZCardFansInfo>> result) {
  nlohmann::json p = nlohmann::json::object();
  // A buyer id wins when both are given, and its sign is dropped: -7 is sent as "7". Fan id and
  // type are then left out.
  if (buyerId != 0) {
    p["buyer_id"] = std::to_string(std::llabs(buyerId));
  } else {
    p["fans_id"] = std::to_string(fansId);
    p["fans_type"] = type;
  }
  return klass().call<std::optional<MZCardFansInfo>>(kBase, p, infoFromReply, std::move(result));
}
