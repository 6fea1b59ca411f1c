#include "customers/MZReceivedService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZReceivedService& MZReceivedService::klass() {
  static MZReceivedService instance;
  return instance;
}

platform::Result<MZUserResponseModel> MZReceivedService::receivedFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZUserResponseModel>(reply, "served customers");
}

std::shared_ptr<platform::HttpTask> MZReceivedService::getReceiveFansListWithResult(
    Stored stored, PLResultCompletion<MZUserResponseModel> result) {
  auto onStored = [stored = std::move(stored)](platform::Result<MZUserResponseModel> reply) {
    // Nothing stored yet is no answer at all: the server's reply follows.
    if (!reply && reply.error().code == PLServiceError::kNoStoredReply) return;
    if (stored) stored(std::move(reply));
  };
  return klass().call<MZUserResponseModel>(kReceived, nlohmann::json::object(), receivedFromReply, std::move(result),
                                           PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply, onStored);
}
