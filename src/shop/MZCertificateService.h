#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/JsonMapper.h"
#include "service/MZOauthEntryService.h"

// The shop's certification: its kind and its review state.
struct MZCertificateResultModel {
  std::int64_t type = 0;
  std::int64_t status = 0;
  static const platform::JsonModel<MZCertificateResultModel>& jsonModel();
};

// The certification on the gateway, never stored.
class MZCertificateService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.shop.certification/1.0.0/get"};
  // The platform's answer for a shop that never applied.
  static constexpr std::int64_t kNotCertified = 50300;

  static MZCertificateService& klass();

  // Without a chosen shop the argument error answers at once and nothing is sent.
  static std::shared_ptr<platform::HttpTask> getTeamCertficateDataWithBlock(
      PLResultCompletion<MZCertificateResultModel> block);
  static platform::Result<MZCertificateResultModel> certificationFromReply(const nlohmann::json& reply);
};
