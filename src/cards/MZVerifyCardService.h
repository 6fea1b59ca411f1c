#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cards/MZVerifyPageModel.h"
#include "service/MZOauthEntryService.h"

// The gateway's code verification calls. Stateless; every completion runs once on the main loop.
class MZVerifyCardService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kVerifyPage{"xsm.shop.scan.verifypage/1.0.0/get"};
  static constexpr PLServiceEndpoint kApply{"mzv.trade.virtualcode/1.0.0/apply"};
  static constexpr const char* kScan = "scan";
  static constexpr const char* kManual = "manual";
  static constexpr std::int64_t kReplyWithoutPage = MZVerifyPageModel::kReplyWithoutPage;
  using Task = std::shared_ptr<platform::HttpTask>;

  static MZVerifyCardService& klass();

  // The page for a code read ("scan") or typed ("manual"). No code is the argument error, and
  // nothing is sent.
  static Task getVerifyPageUrlWithScanCode(const std::optional<std::string>& code, const std::string& type,
                                           PLResultCompletion<MZVerifyPageModel> resultBlock);
  static Task getAutoVerifyPageUrlWithScanCode(const std::optional<std::string>& code,
                                               PLResultCompletion<MZVerifyPageModel> resultBlock);
  static Task getInputVerifyPageUrlWithScanCode(const std::optional<std::string>& code,
                                                PLResultCompletion<MZVerifyPageModel> resultBlock);
  // Applies the code; the answer is whether the platform used it.
  static Task getSureUsedWithScanCode(const std::optional<std::string>& code, PLResultCompletion<bool> resultBlock);

  static platform::Result<MZVerifyPageModel> pageFromReply(const nlohmann::json& reply) {
    return MZVerifyPageModel::fromReply(reply);
  }
  static platform::Result<bool> usedFromReply(const nlohmann::json& reply) { return MZVerifyPageModel::usedFromReply(reply); }
};
