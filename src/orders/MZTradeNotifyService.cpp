/*
 * Reads and updates the shop's trading settings through one shared service object. A read asks for
 * a stored copy as well as the reply and stores the reply for the next time. An update reduces the
 * model to the fields of one setting type before it is sent.
 */
#include "orders/MZTradeNotifyService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZTradeNotifyService& MZTradeNotifyService::klass() {
  static MZTradeNotifyService instance;
  return instance;
}

// The settings lie under "response" in the reply, not at its top.
platform::Result<MZTradeNotifyModel> MZTradeNotifyService::settingsFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZTradeNotifyModel>(PLServiceReply::at(reply, {"response"}), "trading settings");
}

// Sends just the fields of the named type, since the rest of the model may hold mere defaults that
// would overwrite real settings. Urging on with 15 gives is_auto_urge = true and auto_urge_minutes
// = 15; urging off gives the flag alone.
nlohmann::json MZTradeNotifyService::updateParameters(std::int32_t type, const MZTradeNotifyModel& s) {
  auto parameters = nlohmann::json::object();
  switch (type) {
    case MZTradeNotifyModel::kAutoCancel:
      parameters["is_auto_cancel"] = s.is_auto_cancel;
      if (s.is_auto_cancel) parameters["auto_cancel_minutes"] = s.auto_cancel_minutes;
      break;
    case MZTradeNotifyModel::kAutoUrge:
      parameters["is_auto_urge"] = s.is_auto_urge;
      if (s.is_auto_urge) parameters["auto_urge_minutes"] = s.auto_urge_minutes;
      break;
    case MZTradeNotifyModel::kPaySuccessNotice:
      parameters["is_send_pay_success"] = s.is_send_pay_success;
      break;
    case MZTradeNotifyModel::kDeliverNotice:
      parameters["is_send_when_deliver"] = s.is_send_when_deliver;
      break;
    // An unknown type yields an empty object and no error.
    default:
      break;
  }
  return parameters;
}

MZTradeNotifyService::Task MZTradeNotifyService::getTradeSettingsWithResult(
    PLCachedCompletion<MZTradeNotifyModel> completion) {
  return klass().call<MZTradeNotifyModel>(kGet, nlohmann::json::object(), settingsFromReply, std::move(completion),
                                          PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

MZTradeNotifyService::Task MZTradeNotifyService::updateTradeSettingWithUpdateSettingType(
    std::int32_t type, const std::optional<MZTradeNotifyModel>& settings, PLResultCompletion<bool> completion) {
  // Without settings the completion runs at once, before this returns, and the caller gets a null
  // task.
  if (!settings) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(kUpdate, updateParameters(type, *settings), PLServiceReply::success, std::move(completion));
}
