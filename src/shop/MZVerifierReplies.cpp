// The readers of the certification replies: pure functions over the checked reply.
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "shop/MZVerifierService.h"

using nlohmann::json;

platform::Result<json> MZVerifierService::responseObject(const json& reply) {
  const json& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return PLServiceError::replyWithoutFields("certification reply without an object");
  return response;
}

platform::Result<bool> MZVerifierService::skipResult(const json& reply) {
  const json& success = PLServiceReply::at(reply, {"response", "success"});
  if (success.is_boolean()) return success.get<bool>();
  return PLServiceError::integerValue(success).value_or(0) != 0;
}

platform::Result<std::int64_t> MZVerifierService::payResult(const json& reply) {
  const json& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::int64_t{0};
  return PLServiceError::integerValue(PLServiceReply::at(response, {"pay_success"})).value_or(0);
}

platform::Result<MZCompanyInfoModel> MZVerifierService::companyFromReply(const json& reply) {
  return PLServiceReply::model<MZCompanyInfoModel>(PLServiceReply::at(reply, {"response"}), "company");
}
