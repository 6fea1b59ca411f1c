/*
 * Declares the shop requests and the functions that read their replies. The requests are static
 * and run on the one klass() instance, so callers hold no service object; each returns the task
 * and reports through its completion.
 */
#pragma once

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

  // The list is the one endpoint here that names its method; the others leave it to the default of
  // PLServiceEndpoint.
  static constexpr PLServiceEndpoint kList{"mzvpartner.account.teams/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kChoose{"xsm.shop/1.0.0/choose"};
  static constexpr PLServiceEndpoint kGet{"mzvpartner.account.team/1.0.0/get"};
  static constexpr PLServiceEndpoint kCreate{"mzvpartner.account.team/1.0.0/createV2"};

  static MZTeamService& klass();

  // An absent or empty keyword asks for the whole list.
  static std::shared_ptr<platform::HttpTask> getTeamsWithKeyword(const std::optional<std::string>& keyword,
                                                                 PLResultCompletion<MZTeamResponse> completion);
  static std::shared_ptr<platform::HttpTask> getTeamsWithBlock(PLResultCompletion<MZTeamResponse> completion);
  static std::shared_ptr<platform::HttpTask> chooseTeam(const std::string& teamId, PLResultCompletion<bool> completion);
  // An empty id is refused with an argument error and a null task.
  static std::shared_ptr<platform::HttpTask> getTeam(const std::string& teamId, PLResultCompletion<TeamModel> completion);
  // Gives the new shop's id as text. A null shop or a session without an admin id is refused with
  // a null task.
  static std::shared_ptr<platform::HttpTask> creatShop(const std::shared_ptr<MZShopModel>& shop,
                                                       PLResultCompletion<std::string> completion);

  // One list of shops per company, in company order; a company without shops gives an empty one.
  static TeamSections teamListFromResponse(const std::vector<std::shared_ptr<MZCompanyModel>>& companies);

  static platform::Result<MZTeamResponse> teamResponseFromReply(const nlohmann::json& reply);
  // teamId is written into the record, replacing any id mapped from the reply.
  static platform::Result<TeamModel> teamFromReply(const nlohmann::json& reply, const std::string& teamId);
  static platform::Result<std::string> createdTeamIdFromReply(const nlohmann::json& reply);
};
