#include "customers/MZContactReplies.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

using nlohmann::json;

// Every row of `details` that maps, in the server's order; none when it is missing or no list.
template <class M>
std::vector<M> rowsOf(const json& reply) {
  std::vector<M> rows;
  const auto& details = PLServiceReply::at(reply, {"response", "details"});
  if (!details.is_array()) return rows;
  for (const auto& row : details) {
    if (auto mapped = platform::fromJson<M>(row)) rows.push_back(std::move(mapped).value());
  }
  return rows;
}

std::int32_t totalOf(const json& reply) {
  const auto& total = PLServiceReply::at(reply, {"response", "total_results"});
  // Read as a 32-bit integer: a larger figure keeps its low 32 bits.
  return static_cast<std::int32_t>(PLServiceError::integerValue(total).value_or(0));
}

}  // namespace

namespace MZContactReplies {

platform::Result<bool> successFromReply(const json& reply) { return PLServiceReply::isSuccess(reply); }

platform::Result<std::int64_t> pointsFromReply(const json& reply) {
  return PLServiceError::integerValue(PLServiceReply::at(reply, {"response", "point"})).value_or(0);
}

platform::Result<std::vector<MZPointDetailModel>> pointDetailsFromReply(const json& reply) {
  return rowsOf<MZPointDetailModel>(reply);
}

platform::Result<MZContactVouchers> vouchersFromReply(const json& reply) {
  return MZContactVouchers{rowsOf<MZContactUmpModel>(reply), totalOf(reply)};
}

platform::Result<MZContactUseLogs> useLogsFromReply(const json& reply) {
  return MZContactUseLogs{rowsOf<MZContactUmpUselogModel>(reply), totalOf(reply)};
}

platform::Result<std::optional<MZFansInfoModel>> baseInfoFromReply(const json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::optional<MZFansInfoModel>();
  auto info = platform::fromJson<MZFansInfoModel>(PLServiceReply::at(response, {"fans_info"}));
  if (!info) return std::optional<MZFansInfoModel>();
  return std::optional<MZFansInfoModel>(std::move(info).value());
}

}  // namespace MZContactReplies
