#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "marketing/MZMarketModels.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The gift, peer-pay and wish tools' road to the gateway: the switch, the words of each list and
// the page look. It changes no record: the screens do. A record operation whose reply's "response"
// is not an object answers a null record and no error.
class MZMarketService : public MZOauthEntryService {
 public:
  template <class M>
  using Record = std::shared_ptr<M>;

  static MZMarketService& klass();

  static std::shared_ptr<platform::HttpTask> getGiftWithBlock(PLResultCompletion<Record<MZGiftMarketModel>> block);
  static std::shared_ptr<platform::HttpTask> getPeerpayWithBlock(
      PLResultCompletion<Record<MZPeerpayMarketModel>> block);
  static std::shared_ptr<platform::HttpTask> getWishWithBlock(PLResultCompletion<Record<MZWishMarketModel>> block);
  static std::shared_ptr<platform::HttpTask> updateTradeSettingStatus(bool status, std::int32_t type,
                                                                      PLResultCompletion<bool> block);
  static std::shared_ptr<platform::HttpTask> addMarketWordModelByType(
      std::int32_t type, bool isOwner, const std::optional<std::string>& text,
      const std::optional<std::string>& nickname, PLResultCompletion<Record<MZMarketWordModel>> block);
  static std::shared_ptr<platform::HttpTask> updateMarketWordModel(
      std::int32_t wordId, bool isOwner, std::int32_t type, const std::optional<std::string>& text,
      const std::optional<std::string>& nickname, PLResultCompletion<Record<MZMarketWordModel>> block);
  static std::shared_ptr<platform::HttpTask> deleteTradeModel(std::int32_t wordId, bool isOwner, std::int32_t type,
                                                              PLResultCompletion<bool> block);
  // Sent as an HTTP GET, the only one here.
  static std::shared_ptr<platform::HttpTask> getSettingsWithType(std::int32_t type,
                                                                 PLResultCompletion<MZMarketSettingsModel> block);
  // A missing colour or cover sends nothing and answers the argument error at once.
  static std::shared_ptr<platform::HttpTask> updateTextColor(const std::optional<std::string>& color,
                                                             std::int32_t type, PLResultCompletion<bool> block);
  static std::shared_ptr<platform::HttpTask> updateBackgroundImageUrl(const std::optional<std::string>& url,
                                                                      std::int32_t type,
                                                                      PLResultCompletion<bool> block);

  // Method names by kind and list.
  static std::string toolName(std::int32_t type);  // "wish", "peerpay", "gift"
  static std::string wordObject(std::int32_t type, bool isOwner);
  static std::string settingMethod(std::int32_t type);
  static std::string switchMethod(std::int32_t type, bool status);
  static std::string wordMethod(std::int32_t type, bool isOwner, const std::string& verb);
  static std::string showMethod(std::int32_t type, const std::string& verb);

  // Reply readers, pure.
  template <class M>
  static platform::Result<Record<M>> recordFromReply(const nlohmann::json& reply);
  static platform::Result<MZMarketSettingsModel> settingsFromReply(const nlohmann::json& reply);
};
