#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "orders/MZTradeNotifyModel.h"
#include "service/MZOauthEntryService.h"

// The shop's trading settings on the gateway.
class MZTradeNotifyService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.trading.setting/1.0.0/get"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.trading.setting/1.0.0/update"};

  using Task = std::shared_ptr<platform::HttpTask>;

  static MZTradeNotifyService& klass();

  // The stored settings go to the completion first, then the server's; the server's reply is stored.
  static Task getTradeSettingsWithResult(PLCachedCompletion<MZTradeNotifyModel> completion);
  // Sends the part of the settings the type names; without settings it is refused.
  static Task updateTradeSettingWithUpdateSettingType(std::int32_t type, const std::optional<MZTradeNotifyModel>& settings,
                                                      PLResultCompletion<bool> completion);

  static nlohmann::json updateParameters(std::int32_t type, const MZTradeNotifyModel& settings);
  static platform::Result<MZTradeNotifyModel> settingsFromReply(const nlohmann::json& reply);
};
