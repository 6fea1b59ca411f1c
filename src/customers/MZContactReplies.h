#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/MZContactModels.h"
#include "customers/MZFansSummaryModel.h"
#include "platform/foundation/Result.h"

// A page of a list with the server's total (which still counts rows left out for being broken).
template <class M>
struct MZContactPage {
  std::vector<M> items;
  std::int32_t total = 0;
};
using MZContactVouchers = MZContactPage<MZContactUmpModel>;
using MZContactUseLogs = MZContactPage<MZContactUmpUselogModel>;

// How MZContactService reads its replies. Lists keep the rows of `response.details` that map, in
// the server's order (the others are left out with a warning); a reply without that list, or of
// which no row maps, is a failure, never an empty list. Figures read numbers or texts and are 0
// when missing; a page's total is bounded to 0 ... 2,147,483,647.
namespace MZContactReplies {

platform::Result<bool> successFromReply(const nlohmann::json& reply);
platform::Result<std::int64_t> pointsFromReply(const nlohmann::json& reply);
platform::Result<std::vector<MZPointDetailModel>> pointDetailsFromReply(const nlohmann::json& reply);
platform::Result<MZContactVouchers> vouchersFromReply(const nlohmann::json& reply);
platform::Result<MZContactUseLogs> useLogsFromReply(const nlohmann::json& reply);
// Nothing (and no error) when `response` is not an object or its `fans_info` does not map.
platform::Result<std::optional<MZFansInfoModel>> baseInfoFromReply(const nlohmann::json& reply);

}  // namespace MZContactReplies
