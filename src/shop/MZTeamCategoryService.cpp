#include "shop/MZTeamCategoryService.h"

#include "service/PLServiceReply.h"

const platform::JsonModel<MZTeamCategory>& MZTeamCategory::jsonModel() {
  using M = MZTeamCategory;
  static const auto model = platform::JsonModel<M>("MZTeamCategory")
                                .required("id", &M::category_id)
                                .required("parent_id", &M::parent_id)
                                .required("name", &M::name);
  return model;
}

MZTeamCategoryService& MZTeamCategoryService::klass() {
  static MZTeamCategoryService instance;
  return instance;
}

platform::Result<std::vector<MZTeamCategory>> MZTeamCategoryService::categoriesFromReply(const nlohmann::json& reply) {
  auto categories = platform::fromJsonArray<MZTeamCategory>(PLServiceReply::at(reply, {"response"}));
  if (!categories) return platform::Error(categories.error()).addContext("shop categories");
  return categories;
}

std::shared_ptr<platform::HttpTask> MZTeamCategoryService::getTeamCategoriesWithBlock(
    PLResultCompletion<std::vector<MZTeamCategory>> block) {
  return klass().call<std::vector<MZTeamCategory>>(kGet, buildParam(nlohmann::json::object()), categoriesFromReply,
                                                   std::move(block));
}
