/*
 * Requests a customer's summary and maps the reply, keeping apart a reply that has no summary and
 * one that can't be read.
 */
#include "customers/MZContactInfoService.h"

#include "customers/MZCustomerAddressing.h"
#include "service/PLServiceReply.h"

MZContactInfoService& MZContactInfoService::klass() {
  static MZContactInfoService instance;
  return instance;
}

platform::Result<std::optional<MZFansSummaryModel>> MZContactInfoService::summaryFromReply(const nlohmann::json& reply) {
  if (!reply.is_object() || !reply.contains("response")) return std::optional<MZFansSummaryModel>();
  auto summary = PLServiceReply::model<MZFansSummaryModel>(reply["response"], "customer summary");
  // A `response` that is present but does not map is passed on as an error, unlike an absent one.
  if (!summary) return summary.error();
  return std::optional<MZFansSummaryModel>(std::move(summary).value());
}

// The parameters decide which id is sent; the mapper above runs on the reply before the caller's
// block gets its result.
std::shared_ptr<platform::HttpTask> MZContactInfoService::getFansSummary(
    std::int32_t fansId, std::int32_t buyerId, std::int32_t type,
    PLResultCompletion<std::optional<MZFansSummaryModel>> resultBlock) {
  return klass().call<std::optional<MZFansSummaryModel>>(
      kSummary, MZCustomerAddressing::summaryParameters(fansId, buyerId, type), summaryFromReply, std::move(resultBlock));
}
