#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "service/MZAPIEntryService.h"

// A main business category a shop is created or confirmed with; every field is required.
struct MZTeamCategory {
  std::int64_t category_id = 0;
  std::int64_t parent_id = 0;
  std::string name;
  static const platform::JsonModel<MZTeamCategory>& jsonModel();
};

// The business categories on the signed entry, without an access token.
class MZTeamCategoryService : public MZAPIEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzvpartner.account.team.category/1.0.0/get", "GET"};

  static MZTeamCategoryService& klass();
  static std::shared_ptr<platform::HttpTask> getTeamCategoriesWithBlock(
      PLResultCompletion<std::vector<MZTeamCategory>> block);
  // The reply's "response" is the list, in order; one category that does not map refuses it all.
  static platform::Result<std::vector<MZTeamCategory>> categoriesFromReply(const nlohmann::json& reply);
};
