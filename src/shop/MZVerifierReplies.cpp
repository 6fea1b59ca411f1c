// The readers of the certification replies: pure functions over the checked reply.
#include <cstdint>

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "shop/MZVerifierService.h"

using nlohmann::json;

platform::Result<json> MZVerifierService::responseObject(const json& reply) {
  const json& response = PLServiceReply::at(reply, {"response"});
  // The test is on the kind alone: an empty object passes, while an array, a string or null
  // becomes an error.
  if (!response.is_object()) return PLServiceError::replyWithoutFields("certification reply without an object");
  return response;
}

platform::Result<bool> MZVerifierService::skipResult(const json& reply) {
  const json& success = PLServiceReply::at(reply, {"response", "success"});
  if (success.is_boolean()) return success.get<bool>();
  // A reply without a boolean is read as a number: 1 gives true, 0 gives false, and a value that
  // is no integer also gives false rather than an error.
  return PLServiceError::integerValue(success).value_or(0) != 0;
}

platform::Result<std::int64_t> MZVerifierService::payResult(const json& reply) {
  const json& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::int64_t{0};
  // An object whose "pay_success" cannot be read as an integer also gives 0, so the caller cannot
  // tell that case from a real 0.
  return PLServiceError::integerValue(PLServiceReply::at(response, {"pay_success"})).value_or(0);
}

platform::Result<MZCompanyInfoModel> MZVerifierService::companyFromReply(const json& reply) {
  return PLServiceReply::model<MZCompanyInfoModel>(PLServiceReply::at(reply, {"response"}), "company");
}

platform::Result<json> MZVerifierService::payRequestFrom(const json& response) {
  if (!response.is_object()) return PLServiceError::replyWithoutFields("payment request without an object");
  json request = json::object();
  // The first text key that is missing, empty or of another kind ends the loop, and the error
  // names that key.
  for (const char* key : {"appid", "partnerid", "prepayid", "noncestr", "package", "sign"}) {
    const json& value = PLServiceReply::at(response, {key});
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
      return PLServiceError::replyWithoutFields(std::string("payment request without its ") + key);
    request[key] = value;
  }
  const auto stamp = PLServiceError::integerValue(PLServiceReply::at(response, {"timestamp"}));
  // Zero and 2147483647 pass; -1 and 2147483648 are refused.
  if (!stamp || *stamp < 0 || *stamp > INT32_MAX)
    return PLServiceError::replyWithoutFields("payment request without a 32-bit time stamp");
  // The parsed integer is stored, not the reply's raw value, so the request holds a number in
  // either case.
  request["timestamp"] = *stamp;
  return request;
}
