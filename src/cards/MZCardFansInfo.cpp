#include "cards/MZCardFansInfo.h"

#include <cstdlib>

#include "service/PLServiceReply.h"

const platform::JsonModel<MZCardFansInfo>& MZCardFansInfo::jsonModel() {
  using M = MZCardFansInfo;
  // Every part may be missing: a missing one shows as the empty text.
  static const auto model = platform::JsonModel<M>("MZCardFansInfo")
                                .optional("avatar", &M::avatar)
                                .optional("name", &M::name)
                                .optional("remark", &M::remark)
                                .optional("country", &M::country)
                                .optional("province", &M::province)
                                .optional("city", &M::city);
  return model;
}

MZCardFansInfoService& MZCardFansInfoService::klass() {
  static MZCardFansInfoService instance;
  return instance;
}

platform::Result<std::optional<MZCardFansInfo>> MZCardFansInfoService::infoFromReply(const nlohmann::json& reply) {
  const auto& info = PLServiceReply::at(reply, {"response", "fans_info"});
  if (info.is_null()) return std::optional<MZCardFansInfo>();
  auto mapped = PLServiceReply::model<MZCardFansInfo>(info, "customer base information");
  if (!mapped) return mapped.error();
  return std::optional<MZCardFansInfo>(std::move(*mapped));
}

std::shared_ptr<platform::HttpTask> MZCardFansInfoService::getFansBaseInfo(
    std::int64_t fansId, std::int64_t buyerId, std::int64_t type, PLResultCompletion<std::optional<MZCardFansInfo>> result) {
  nlohmann::json p = nlohmann::json::object();
  if (buyerId != 0) {
    p["buyer_id"] = std::to_string(std::llabs(buyerId));
  } else {
    p["fans_id"] = std::to_string(fansId);
    p["fans_type"] = type;
  }
  return klass().call<std::optional<MZCardFansInfo>>(kBase, p, infoFromReply, std::move(result));
}
