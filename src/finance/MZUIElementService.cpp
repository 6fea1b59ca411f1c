/*
 * Asks for the revenue hub's bottom element without parameters and leaves reading the reply to
 * elementFromReply.
 */
#include "finance/MZUIElementService.h"

#include "service/PLServiceError.h"

MZUIElementService& MZUIElementService::klass() {
  static MZUIElementService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZUIElementService::getRevenueBottomElementWithResult(PLResultCompletion<Element> result) {
  return klass().call<Element>(kRevenueBottom, nlohmann::json::object(), elementFromReply, std::move(result));
}
