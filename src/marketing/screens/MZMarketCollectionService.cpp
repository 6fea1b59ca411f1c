/*
 * Asks for the shop's tools with the short version and platform as parameters, and gives
 * toolsFromReply to the shared call as the step that turns raw JSON into a model.
 */
#include "marketing/screens/MZMarketCollectionService.h"

#include "platform/foundation/Bundle.h"
#include "service/PLServiceReply.h"

MZMarketCollectionService& MZMarketCollectionService::klass() {
  static MZMarketCollectionService instance;
  return instance;
}

platform::Result<MZMarketCollectionModel> MZMarketCollectionService::toolsFromReply(const nlohmann::json& reply) {
  // The list sits under "response", so the mapper is handed that part and not the whole reply.
  return PLServiceReply::model<MZMarketCollectionModel>(PLServiceReply::at(reply, {"response"}), "marketing tools");
}

std::shared_ptr<platform::HttpTask> MZMarketCollectionService::getMarketCollectionModelWithBlock(
    PLResultCompletion<MZMarketCollectionModel> block) {
  const nlohmann::json parameters = {{"version", platform::Bundle::main().shortVersion}, {"type", "ios"}};
  return klass().call<MZMarketCollectionModel>(kTools, parameters, toolsFromReply, std::move(block));
}
