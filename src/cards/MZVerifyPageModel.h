#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

// What the platform answers for a code: the page to open and its kind.
struct MZVerifyPageModel {
  // A trade's detail page, given the cleaned code as its trade id.
  static constexpr std::int64_t kTradePage = 1;
  // The verify page of a virtual code, which confirms the use of the code as read.
  static constexpr std::int64_t kVerifyPage = 2;
  // A verify-page reply without the page's address or type.
  static constexpr std::int64_t kReplyWithoutPage = -100004;

  std::string verifypage_url;
  std::int64_t type = 0;

  // `response.verifypage_url` (a non-empty text) and `response.type` (a number, or a text read by
  // its leading digits); either missing is the error kReplyWithoutPage, "服务器请求错误", as the
  // server's.
  static platform::Result<MZVerifyPageModel> fromReply(const nlohmann::json& reply);
  // The apply call's `response` as a flag: a boolean, a number by its value, a text "true", "yes"
  // or "1" in any case; a missing one is no. An object or a list is no answer at all (an error).
  static platform::Result<bool> usedFromReply(const nlohmann::json& reply);
};
