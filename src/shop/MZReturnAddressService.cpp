#include "shop/MZReturnAddressService.h"

#include "service/PLServiceReply.h"

MZReturnAddressService& MZReturnAddressService::klass() {
  static MZReturnAddressService instance;
  return instance;
}

platform::Result<MZReturnAddressModel> MZReturnAddressService::addressFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZReturnAddressModel>(PLServiceReply::at(reply, {"response"}), "return address");
}

MZReturnAddressService::Task MZReturnAddressService::getReturnAddressWithResultBlock(
    PLResultCompletion<MZReturnAddressModel> completion) {
  return klass().call<MZReturnAddressModel>(kGet, nlohmann::json::object(), addressFromReply, std::move(completion));
}

MZReturnAddressService::Task MZReturnAddressService::saveReturnAddressWithReturnAddressModel(
    const MZReturnAddressModel& a, PLResultCompletion<bool> completion) {
  const nlohmann::json parameters = {{"phone2", a.phone2},         {"notice_mobile", a.notice_mobile},
                                     {"county_id", a.county_id},   {"contact_name", a.contact_name},
                                     {"area", a.area},             {"address", a.address},
                                     {"phone1", a.phone1}};
  return klass().call<bool>(kSave, parameters, PLServiceReply::success, std::move(completion));
}
