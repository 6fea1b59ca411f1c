#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MZShopModel.h"
#include "account/MZTeamResponse.h"
#include "account/TeamModel.h"
#include "service/MZOauthEntryService.h"

// The account's shops on the gateway: the list by company, the shop choice, one shop's record and
// a new shop.
class MZTeamService : public MZOauthEntryService {
 public:
  using TeamSections = std::vector<std::vector<std::shared_ptr<MZTeamModel>>>;
  using ListBlock = std::function<void(const std::shared_ptr<MZTeamResponse>&, const std::optional<platform::Error>&)>;
  using FlagBlock = std::function<void(bool, const std::optional<platform::Error>&)>;
  using TeamBlock = std::function<void(const std::optional<TeamModel>&, const std::optional<platform::Error>&)>;
  using CreateBlock = std::function<void(const std::optional<std::string>&, const std::optional<platform::Error>&)>;

  static MZTeamService& klass();

  static std::shared_ptr<platform::HttpTask> getTeamsWithKeyword(const std::optional<std::string>& keyword,
                                                                 ListBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> getTeamsWithBlock(ListBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> chooseTeam(const std::string& teamId, FlagBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> getTeam(const std::string& teamId, TeamBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> creatShop(const std::shared_ptr<MZShopModel>& shop,
                                                       CreateBlock resultBlock);

  // One list of shops per company, in company order; a company without shops gives an empty one.
  static TeamSections teamListFromResponse(const std::vector<std::shared_ptr<MZCompanyModel>>& companies);

  static platform::Result<MZTeamResponse> teamResponseFromReply(const nlohmann::json& reply);
  static platform::Result<TeamModel> teamFromReply(const nlohmann::json& reply, const std::string& teamId);
  static platform::Result<std::string> createdTeamIdFromReply(const nlohmann::json& reply);
};
