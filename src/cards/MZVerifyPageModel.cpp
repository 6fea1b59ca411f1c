/*
 * Turns the raw replies of the two code calls into typed results, accepting the several JSON forms
 * in which a number or a flag may arrive.
 */
#include "cards/MZVerifyPageModel.h"

#include <algorithm>
#include <cctype>

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

platform::Result<MZVerifyPageModel> MZVerifyPageModel::fromReply(const nlohmann::json& reply) {
  const auto& url = PLServiceReply::at(reply, {"response", "verifypage_url"});
  const auto& type = PLServiceReply::at(reply, {"response", "type"});
  auto missing = [] {
    return *PLServiceError::errorWithCode(kReplyWithoutPage, PLServiceError::kServerRequestErrorText, true);
  };
  // The kind of value is tested first because get_ref throws on anything but a string.
  if (!url.is_string() || url.get_ref<const std::string&>().empty()) return missing();
  const auto number = PLServiceError::integerValue(type);
  if (!number) return missing();
  // The type is not compared with the known pages here; openVerifiedPage answers false for the
  // others.
  return MZVerifyPageModel{url.get<std::string>(), *number};
}

platform::Result<bool> MZVerifyPageModel::usedFromReply(const nlohmann::json& reply) {
  const auto& used = PLServiceReply::at(reply, {"response"});
  if (used.is_null()) return false;
  if (used.is_boolean()) return used.get<bool>();
  if (used.is_number()) return used.get<double>() != 0;
  if (used.is_string()) {
    auto text = used.get<std::string>();
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // hold in non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true" || text == "yes" || text == "1";
  }
  return PLServiceError::replyWithoutFields("the code's use");
}
