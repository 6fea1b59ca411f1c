/*
 * Reads and updates the shop's record on the gateway and reads its WeChat settings. The requests
 * go through the shared instance from klass(), each with its parameters and a parser that turns
 * the JSON reply into the value or error the completion receives. Reads of the shop record take
 * the shop id from the key chain controller and can be answered from the store; updates take the
 * id from their caller. Stored replies count as fresh until the midnight after they were stored.
 */
#include "shop/MZShopService.h"

#include "shop/MZShopReplies.h"

#include <charconv>

#include "account/MZKeyChainController.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/DateFormat.h"
#include "service/PLTorvaneCache.h"
#include "platform/foundation/Bundle.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "service/PLCompletionStep.h"

// Seconds from `created` to the end of its day, read off the formatted clock time: 18:30:00 gives
// 86400 - 66600 = 19800, and 00:00:00 gives the full 86400. A missing formatter or text that does
// not parse gives 0, which leaves no time to live.
double MZShopService::secondsToMidnight(platform::TimePoint created) {
  auto formatter = platform::DateFormatter::make("HH:mm:ss");
  if (!formatter) return 0;
  const auto text = (*formatter)->format(created);
  int hour = 0, minute = 0, second = 0;
  // The length is tested first because the fixed offsets 0, 3 and 6 are only sure to lie inside
  // the text when it is eight characters long.
  if (text.size() != 8 || std::from_chars(text.data(), text.data() + 2, hour).ec != std::errc() ||
      std::from_chars(text.data() + 3, text.data() + 5, minute).ec != std::errc() ||
      std::from_chars(text.data() + 6, text.data() + 8, second).ec != std::errc()) {
    return 0;
  }
  return 86400.0 - (hour * 3600.0 + minute * 60.0 + second);
}

double MZShopService::cacheExpirationTime(const PLTorvaneCache& record) const {
  // A stored reply without a date cannot be placed in a day: it is not fresh.
  const auto created = record.creationDate();
  return created ? secondsToMidnight(*created) : 0;
}

// One instance for the process, made on first use; the static methods go through it to reach call
// and upload.
MZShopService& MZShopService::klass() {
  static MZShopService instance;
  return instance;
}

// getShopInfoWithAddStatus also runs this on a null JSON value to get the error of a reply without
// a record, so it has to keep accepting such input.
platform::Result<MZShopService::ShopInfo> MZShopService::shopInfoFromReply(const nlohmann::json& reply) {
  return MZShopReplies::shopRecord(PLServiceReply::at(reply, {"response"}));
}

std::shared_ptr<platform::HttpTask> MZShopService::updateShopInfoWithShopId(std::int64_t shopId,
                                                                          const nlohmann::json& fields,
                                                                          PLResultCompletion<bool> block) {
  nlohmann::json parameters = {{"shop_id", shopId}};
  if (fields.is_object()) {
    // Null fields are dropped, so they cannot be used to clear a value, while an empty string is
    // sent. {"name": "A", "intro": null} sends only shop_id and name. A non-null "shop_id" among
    // the fields replaces the argument.
    for (const auto& [name, value] : fields.items()) {
      if (!value.is_null()) parameters[name] = value;
    }
  }
  return klass().call<bool>(
      kUpdate, parameters, [](const nlohmann::json& reply) -> platform::Result<bool> { return PLServiceReply::isSuccess(reply); },
      std::move(block));
}

std::shared_ptr<platform::HttpTask> MZShopService::getShopInfoWithAddStatus(std::optional<bool> addStatus,
                                                                            ResultBlock block) {
  const auto teamId = MZKeyChainController::sharedInstance()->shopId();
  if (!teamId) {
    block.server()(PLServiceError::argumentError());
    return nullptr;
  }
  nlohmann::json parameters = {
      {"shop_id", std::to_string(*teamId)}, {"version", platform::Bundle::main().shortVersion}, {"type", "ios"}};
  // False and unset are treated alike: the key is left out.
  if (addStatus.value_or(false)) parameters["add_status"] = "true";
  auto answer = ResultBlock::fromParts(
      [block](platform::Result<ShopInfo> stored) {
        // Nothing stored yet answers as a stored reply without a record would: callers ignore
        // errors from the store, and the fresh reply follows.
        if (!stored && stored.error().code == PLServiceError::kNoStoredReply) stored = shopInfoFromReply(nlohmann::json());
        block.stored(std::move(stored));
      },
      block.server());
  // The two flags together make the double answer: a stored reply of any age goes to the stored
  // half, and the network's reply goes to the server half and is kept for the next call.
  return klass().call<ShopInfo>(kGet, parameters, shopInfoFromReply, std::move(answer),
                                PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

std::shared_ptr<platform::HttpTask> MZShopService::updateShopAvatarWitgShopId(std::optional<std::int64_t> shopId,
                                                                            std::shared_ptr<platform::Image> image,
                                                                            std::shared_ptr<platform::Progress>* progress,
                                                                            PLResultCompletion<bool> block) {
  if (!shopId || !image) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  // The picture is encoded before anything is sent, so a failure here reaches the caller without a
  // request.
  auto jpeg = smallTheImageBackData(*image);
  if (!jpeg) {
    block(std::move(jpeg).error());
    return nullptr;
  }
  // The form callback owns the JPEG bytes, so they stay valid until the form is built, even if
  // this method has returned by then.
  return klass().upload<bool>(
      kUpdate, {{"shop_id", *shopId}},
      [data = std::move(jpeg).value()](platform::MultipartForm& form) {
        form.appendPartWithFileData(data, "logo[]", "logo.jpg", "image/jpg");
      },
      progress,
      [](const nlohmann::json& reply) -> platform::Result<bool> {
        // A reply without the object is an answer of false, not an error, so callers must look at
        // the value as well as the result.
        return reply.is_object() && reply.contains("response") && reply.at("response").is_object();
      },
      std::move(block));
}

// Accepts the flag as a boolean or as an integer, where 0 is false and any other number true. A
// missing or unreadable flag is an error and not false, so the caller can tell "unknown" from "not
// secured".
platform::Result<bool> MZShopService::securedFromReply(const nlohmann::json& reply) {
  const nlohmann::json& flag = PLServiceReply::at(reply, {"response", "shop", "status", "is_secured_transactions"});
  if (flag.is_boolean()) return flag.get<bool>();
  if (auto number = PLServiceError::integerValue(flag)) return *number != 0;
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                         PLServiceError::kServerRequestErrorText)
      .addContext("shop reply without response.shop.status.is_secured_transactions");
}

// Asks in two steps: first the store alone, for an unexpired reply, then the network if there is
// none. The same parameters go into both calls.
void MZShopService::getGuarantInfoWithResult(GuaranteeBlock block) {
  const auto teamId = MZKeyChainController::sharedInstance()->shopId();
  if (!teamId) return block.server()(PLServiceError::argumentError());
  const nlohmann::json parameters = {{"shop_id", std::to_string(*teamId)}, {"add_status", 1}};
  klass().call<bool>(kSecured, parameters, securedFromReply,
                     PLCompletionStep<bool>(block.server(), "stored secured flag",
                                            [block, parameters](platform::Result<bool> stored,
                                                                const PLResultCompletion<bool>& server) {
                                              // A stored error other than kNoStoredReply ends here
                                              // too: it is delivered as the stored answer and no
                                              // request follows. The server half is abandoned
                                              // because it will not be called.
                                              if (stored || stored.error().code != PLServiceError::kNoStoredReply) {
                                                block.stored(std::move(stored));
                                                return server.abandon();
                                              }
                                              klass().call<bool>(kSecured, parameters, securedFromReply, server,
                                                                 PLCachePolicy::kStoreReply);
                                            }),
                     PLCachePolicy::kDeliverUnexpiredStored | PLCachePolicy::kNoNetwork);
}

const platform::JsonModel<MZWXSettingModel>& MZWXSettingModel::jsonModel() {
  using M = MZWXSettingModel;
  static const auto model = platform::JsonModel<M>("MZWXSettingModel")
                                .required("is_bind_weixin", &M::is_bind_weixin)
                                .required("is_weixin_service", &M::is_weixin_service)
                                .required("is_weixin_unauthorized_service", &M::is_weixin_unauthorized_service)
                                .required("is_weixin_publisher", &M::is_weixin_publisher)
                                .required("is_weixin_unauthorized_publisher", &M::is_weixin_unauthorized_publisher);
  return model;
}

MZWXSettingService& MZWXSettingService::klass() {
  static MZWXSettingService instance;
  return instance;
}

// Three outcomes: an empty optional without a "response" object, the mapping error when a flag is
// missing, else the settings. Callers have to test both the result and the optional inside it.
platform::Result<std::optional<MZWXSettingModel>> MZWXSettingService::settingFromReply(const nlohmann::json& reply) {
  const nlohmann::json& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::optional<MZWXSettingModel>();
  MZ_TRY(auto model, PLServiceReply::model<MZWXSettingModel>(response, "WeChat settings"));
  return std::optional<MZWXSettingModel>(std::move(model));
}

std::shared_ptr<platform::HttpTask> MZWXSettingService::getWXSettingWithResultBlock(
    PLResultCompletion<std::optional<MZWXSettingModel>> block) {
  return klass().call<std::optional<MZWXSettingModel>>(kGet, nlohmann::json::object(), settingFromReply, std::move(block));
}
