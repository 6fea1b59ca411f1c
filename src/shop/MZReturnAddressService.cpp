/*
 * Loads and saves the return address through one shared service instance. A load hands its reply
 * to addressFromReply, which yields a record or a single fixed error. A save is unpacked into
 * separate texts, checked for missing ones and only then sent, with the reply read as a plain
 * success flag.
 */
#include "shop/MZReturnAddressService.h"

#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZReturnAddressService& MZReturnAddressService::klass() {
  static MZReturnAddressService instance;
  return instance;
}

platform::Result<MZReturnAddressModel> MZReturnAddressService::addressFromReply(const nlohmann::json& reply) {
  auto address = PLServiceReply::model<MZReturnAddressModel>(PLServiceReply::at(reply, {"response"}), "return address");
  if (address) return address;
  // The mapping detail goes to the log only, and the caller gets kMappingError with the general
  // request text.
  platform::logError(address.error().describe());
  return *PLServiceError::errorWithCode(kMappingError, std::string(PLServiceError::kServerRequestErrorText));
}

MZReturnAddressService::Task MZReturnAddressService::getReturnAddressWithResultBlock(
    PLResultCompletion<MZReturnAddressModel> completion) {
  return klass().call<MZReturnAddressModel>(kGet, nlohmann::json::object(), addressFromReply, std::move(completion));
}

MZReturnAddressService::Task MZReturnAddressService::saveReturnAddressWithReturnAddressModel(
    const MZReturnAddressModel& a, PLResultCompletion<bool> completion) {
  // The phones go in as phone2 first, then phone1. All seven texts share one type, so the compiler
  // would not notice a swap.
  return saveReturnAddressWithPhone2(a.phone2, a.phone1, a.notice_mobile, a.county_id, a.contact_name, a.area, a.address,
                                     std::move(completion));
}

MZReturnAddressService::Task MZReturnAddressService::saveReturnAddressWithPhone2(
    const Text& phone2, const Text& phone1, const Text& noticeMobile, const Text& countyId, const Text& name,
    const Text& area, const Text& address, PLResultCompletion<bool> completion) {
  // Only a missing text is refused here. An empty one passes and is sent as it is.
  if (!phone2 || !noticeMobile || !countyId || !name || !area || !address) {
    // The completion runs before this function returns, and the task handed back is null.
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  const nlohmann::json parameters = {{"phone2", *phone2},   {"notice_mobile", *noticeMobile}, {"county_id", *countyId},
                                     {"contact_name", *name}, {"area", *area},                 {"address", *address},
                                     {"phone1", phone1.value_or("")}};
  return klass().call<bool>(kSave, parameters, PLServiceReply::success, std::move(completion));
}
