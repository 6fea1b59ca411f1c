/*
 * Requests the voucher editor's option lists and turns the reply into a shared model. The call
 * goes through one shared service object, with `optionsFromReply` as the converter that runs on
 * the reply before the caller's block gets the result.
 */
#include "marketing/MZUmpOptionService.h"

#include "service/PLServiceReply.h"

MZUmpOptionService& MZUmpOptionService::klass() {
  static MZUmpOptionService instance;
  return instance;
}

platform::Result<std::shared_ptr<MZVoucherOptionModel>> MZUmpOptionService::optionsFromReply(
    const nlohmann::json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  // This is a successful result holding a null pointer, so a caller must test the pointer as well
  // as the result, as `MZVoucherOptionManager::refreshDataFromRemote` does.
  if (!response.is_object()) return std::shared_ptr<MZVoucherOptionModel>();
  auto options = PLServiceReply::model<MZVoucherOptionModel>(response, "voucher options");
  if (!options) return options.error();
  return std::make_shared<MZVoucherOptionModel>(std::move(options).value());
}

std::shared_ptr<platform::HttpTask> MZUmpOptionService::getOptionWithBlock(
    PLResultCompletion<std::shared_ptr<MZVoucherOptionModel>> block) {
  return klass().call<std::shared_ptr<MZVoucherOptionModel>>(kSelections, nlohmann::json::object(), optionsFromReply,
                                                              std::move(block));
}
