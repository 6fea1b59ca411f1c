#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "platform/graphics/Image.h"
#include "platform/net/Progress.h"
#include "service/MZOauthEntryService.h"
#include "service/MZServerCustomPageModel.h"
#include "shop/MZShopReplies.h"

// The shop's information on the gateway; its stored reply answers first while the fresh one
// comes.
class MZShopService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.shop/1.0.0/get", "GET"};
  // The same method asked whether the shop takes part in secured transactions, with the service's
  // own HTTP method.
  static constexpr PLServiceEndpoint kSecured{"mzv.shop/1.0.0/get"};

  using ShopInfo = MZNewShopInfoModel;
  // Every read answers twice: the store first (with nothing stored, the record's mapping error),
  // then the network.
  using ResultBlock = PLCachedCompletion<ShopInfo>;

  static MZShopService& klass();

  // "shop_id" = the chosen shop, "version", "type" "ios" and, when asked, "add_status" "true".
  // Without a chosen shop the argument error answers at once and nothing is sent.
  static std::shared_ptr<platform::HttpTask> getShopInfoWithAddStatus(std::optional<bool> addStatus, ResultBlock block);
  static platform::Result<ShopInfo> shopInfoFromReply(const nlohmann::json& reply);

  // Whether the chosen shop takes part in secured transactions ("is_secured_transactions" of the
  // shop record's "status"): the stored answer ("shop_id", "add_status" the number 1) while it is fresh, with
  // `fromCache` true; else the server's, stored. Without a chosen shop the argument error answers.
  static constexpr PLServiceEndpoint kUpdate{"mzv.shop/1.0.0/update"};
  // Sends "shop_id" and exactly the fields present in `fields` (null values left out); the answer
  // is the platform's "is_success".
  static std::shared_ptr<platform::HttpTask> updateShopInfoWithShopId(std::int64_t shopId, const nlohmann::json& fields,
                                                                      PLResultCompletion<bool> block);

  // The new logo as one multipart file part ("logo[]", "logo.jpg", "image/jpg"; the JPEG under the
  // upload cap) with "shop_id"; `progress` receives the upload's progress object. Succeeds when the
  // reply holds a "response" object. Without a shop id or picture the argument error answers at once.
  static std::shared_ptr<platform::HttpTask> updateShopAvatarWitgShopId(std::optional<std::int64_t> shopId,
                                                                       std::shared_ptr<platform::Image> image,
                                                                       std::shared_ptr<platform::Progress>* progress,
                                                                       PLResultCompletion<bool> block);

  // The fresh stored answer alone (the server is then not asked), else the server's.
  using GuaranteeBlock = PLCachedCompletion<bool>;
  static void getGuarantInfoWithResult(GuaranteeBlock block);

  // A stored reply of this service stays valid until the next local midnight after it was stored.
  double cacheExpirationTime(const PLTorvaneCache& record) const override;
  static double secondsToMidnight(platform::TimePoint created);
  static platform::Result<bool> securedFromReply(const nlohmann::json& reply);
};

// The shop's WeChat public-account settings; all five flags are required.
struct MZWXSettingModel {
  bool is_bind_weixin = false;
  bool is_weixin_service = false;
  bool is_weixin_unauthorized_service = false;
  bool is_weixin_publisher = false;
  bool is_weixin_unauthorized_publisher = false;
  static const platform::JsonModel<MZWXSettingModel>& jsonModel();
};

class MZWXSettingService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.shop.weixin.setting/1.0.0/get"};
  static MZWXSettingService& klass();
  // Nothing (and no error) when "response" is not an object; a missing flag is the mapping error.
  static std::shared_ptr<platform::HttpTask> getWXSettingWithResultBlock(
      PLResultCompletion<std::optional<MZWXSettingModel>> block);
  static platform::Result<std::optional<MZWXSettingModel>> settingFromReply(const nlohmann::json& reply);
};
