#pragma once

#include <memory>
#include <optional>

#include "service/MZOauthEntryService.h"
#include "shell/MZMenuStampModel.h"

// The main tabs' marks on the gateway.
class MZTabbarService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kMenuStamp{"xsm.shop.menubarstamp/1.0.0/get"};

  // The merchant never asks for the stamps, and the gateway's requests take turns on one
  // connection: a stamp answer held must not hold a screen's request for the usual 30 s.
  static constexpr double kTimeout = 3;

  static MZTabbarService& klass();
  double timeOutInterval() const override { return kTimeout; }

  // A request error is the error; a reply that does not map is no model and no error.
  static std::shared_ptr<platform::HttpTask> getMenuStampModelWithBlock(
      PLResultCompletion<std::optional<MZMenuStampModel>> completion);
  static platform::Result<std::optional<MZMenuStampModel>> menuStampFromReply(const nlohmann::json& reply);
};
