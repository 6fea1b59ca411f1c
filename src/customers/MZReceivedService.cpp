/*
 * Asks the chat back end for the served customers with an empty parameter object through the one
 * shared instance, and turns a reply into the model or an error labelled "served customers".
 */
#include "customers/MZReceivedService.h"

#include "service/PLServiceReply.h"

// Built on the first call and shared after that.
MZReceivedService& MZReceivedService::klass() {
  static MZReceivedService instance;
  return instance;
}

platform::Result<MZUserResponseModel> MZReceivedService::receivedFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZUserResponseModel>(reply, "served customers");
}

std::shared_ptr<platform::HttpTask> MZReceivedService::getReceiveFansListWithResult(
    PLCachedCompletion<MZUserResponseModel> result) {
  // Nothing stored yet is no answer at all: the server's reply follows.
  return klass().call<MZUserResponseModel>(kReceived, nlohmann::json::object(), receivedFromReply,
                                           result.quietWhenNothingStored(),
                                           PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}
