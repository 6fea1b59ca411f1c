/*
 * Requests the business categories through one shared service instance, with an empty parameter
 * object, and has categoriesFromReply turn the reply into the list for the block.
 */
#include "shop/MZTeamCategoryService.h"

#include "service/PLServiceReply.h"

MZTeamCategoryService& MZTeamCategoryService::klass() {
  static MZTeamCategoryService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZTeamCategoryService::getTeamCategoriesWithBlock(
    PLResultCompletion<std::vector<MZTeamCategory>> block) {
  return klass().call<std::vector<MZTeamCategory>>(kGet, buildParam(nlohmann::json::object()), categoriesFromReply,
                                                   std::move(block));
}
