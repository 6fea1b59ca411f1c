#include "customers/MZContactReplies.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/foundation/Log.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

using nlohmann::json;

// The rows of `details` that map, in the server's order. A reply without that list (missing, null,
// something else in its place) is a failure, never an empty page; a row that does not map is left
// out with a warning, and a page of which none maps fails.
template <class M>
platform::Result<std::vector<M>> rowsOf(const json& reply, const char* what) {
  return PLServiceReply::rows<M>(PLServiceReply::at(reply, {"response", "details"}), what);
}

// The page's count of everything listed, within 0 ... 2,147,483,647 (the screen shows it).
std::int32_t totalOf(const json& reply) {
  const auto& total = PLServiceReply::at(reply, {"response", "total_results"});
  const auto figure = PLServiceError::integerValue(total).value_or(0);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(figure, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

namespace MZContactReplies {

platform::Result<bool> successFromReply(const json& reply) { return PLServiceReply::isSuccess(reply); }

platform::Result<std::int64_t> pointsFromReply(const json& reply) {
  return PLServiceError::integerValue(PLServiceReply::at(reply, {"response", "point"})).value_or(0);
}

platform::Result<std::vector<MZPointDetailModel>> pointDetailsFromReply(const json& reply) {
  return rowsOf<MZPointDetailModel>(reply, "point changes");
}

platform::Result<MZContactVouchers> vouchersFromReply(const json& reply) {
  MZ_TRY(auto rows, rowsOf<MZContactUmpModel>(reply, "customer vouchers"));
  return MZContactVouchers{std::move(rows), totalOf(reply)};
}

platform::Result<MZContactUseLogs> useLogsFromReply(const json& reply) {
  MZ_TRY(auto rows, rowsOf<MZContactUmpUselogModel>(reply, "voucher uses"));
  return MZContactUseLogs{std::move(rows), totalOf(reply)};
}

platform::Result<std::optional<MZFansInfoModel>> baseInfoFromReply(const json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::optional<MZFansInfoModel>();
  auto info = platform::fromJson<MZFansInfoModel>(PLServiceReply::at(response, {"fans_info"}));
  if (!info) return std::optional<MZFansInfoModel>();
  return std::optional<MZFansInfoModel>(std::move(info).value());
}

}  // namespace MZContactReplies
