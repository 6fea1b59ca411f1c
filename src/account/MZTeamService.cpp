#include "account/MZTeamService.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"

namespace {

const nlohmann::json& replyOf(const PLServiceResponse& response) {
  static const nlohmann::json none;
  return response.object() ? *response.object() : none;
}

nlohmann::json responseOf(const nlohmann::json& reply) {
  if (!reply.is_object()) return nullptr;
  auto it = reply.find("response");
  return it == reply.end() ? nlohmann::json() : *it;
}

}  // namespace

MZTeamService& MZTeamService::klass() {
  static MZTeamService instance;
  return instance;
}

MZTeamService::TeamSections MZTeamService::teamListFromResponse(
    const std::vector<std::shared_ptr<MZCompanyModel>>& companies) {
  TeamSections sections;
  sections.reserve(companies.size());
  for (const auto& company : companies)
    sections.push_back(company ? company->team : std::vector<std::shared_ptr<MZTeamModel>>{});
  return sections;
}

platform::Result<MZTeamResponse> MZTeamService::teamResponseFromReply(const nlohmann::json& reply) {
  auto list = platform::fromJson<MZTeamResponse>(responseOf(reply));
  if (!list) return platform::Error(list.error()).addContext("shop list");
  return list;
}

platform::Result<TeamModel> MZTeamService::teamFromReply(const nlohmann::json& reply, const std::string& teamId) {
  nlohmann::json response = responseOf(reply);
  // The record travels under "is_success"; a reply that puts it straight under "response" is read too.
  nlohmann::json record = response;
  if (response.is_object()) {
    if (auto inner = response.find("is_success"); inner != response.end() && inner->is_object()) record = *inner;
  }
  auto team = platform::fromJson<TeamModel>(record);
  if (!team) return platform::Error(team.error()).addContext("shop record");
  team->team_id = teamId;
  return team;
}

platform::Result<std::string> MZTeamService::createdTeamIdFromReply(const nlohmann::json& reply) {
  nlohmann::json response = responseOf(reply);
  std::optional<std::int64_t> id;
  if (response.is_object()) {
    if (auto it = response.find("mzv_id"); it != response.end()) id = PLServiceError::integerValue(*it);
  }
  if (!id) {
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonMissingKey, "new shop: mzv_id is missing");
  }
  return std::to_string(*id);
}

std::shared_ptr<platform::HttpTask> MZTeamService::getTeamsWithKeyword(const std::optional<std::string>& keyword,
                                                                       ListBlock resultBlock) {
  nlohmann::json parameters = nlohmann::json::object();
  if (keyword && !keyword->empty()) parameters["keyword"] = *keyword;
  return klass().startDataTaskWithParameters(
      parameters, "mzvpartner.account.teams/1.0.0/get", "GET", PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>&,
                                             const PLServiceResponse& response,
                                             const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        if (error) {
          resultBlock(nullptr, error);
          return;
        }
        auto list = teamResponseFromReply(replyOf(response));
        if (list) {
          resultBlock(std::make_shared<MZTeamResponse>(std::move(list).value()), std::nullopt);
        } else {
          resultBlock(nullptr, list.error());
        }
      });
}

std::shared_ptr<platform::HttpTask> MZTeamService::getTeamsWithBlock(ListBlock resultBlock) {
  return getTeamsWithKeyword(std::nullopt, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZTeamService::chooseTeam(const std::string& teamId, FlagBlock resultBlock) {
  return klass().startDataTaskWithParameters(
      {{"mzv_id", teamId}}, "xsm.shop/1.0.0/choose", PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>&,
                                             const PLServiceResponse& response,
                                             const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        if (error) {
          resultBlock(false, error);
        } else {
          resultBlock(MZService::isSuccess(replyOf(response)), std::nullopt);
        }
      });
}

std::shared_ptr<platform::HttpTask> MZTeamService::getTeam(const std::string& teamId, TeamBlock resultBlock) {
  if (teamId.empty()) {
    if (resultBlock) resultBlock(std::nullopt, PLServiceError::argumentError());
    return nullptr;
  }
  return klass().startDataTaskWithParameters(
      {{"mzv_id", teamId}}, "mzvpartner.account.team/1.0.0/get", PLCachePolicy::kNetworkOnly,
      [teamId, resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>&,
                                                     const PLServiceResponse& response,
                                                     const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        if (error) {
          resultBlock(std::nullopt, error);
          return;
        }
        const nlohmann::json& reply = replyOf(response);
        if (!reply.is_object() || !reply.contains("response")) {
          resultBlock(std::nullopt, std::nullopt);
          return;
        }
        auto team = teamFromReply(reply, teamId);
        if (team) {
          resultBlock(*team, std::nullopt);
        } else {
          resultBlock(std::nullopt, team.error());
        }
      });
}

std::shared_ptr<platform::HttpTask> MZTeamService::creatShop(const std::shared_ptr<MZShopModel>& shop,
                                                             CreateBlock resultBlock) {
  if (!shop) {
    if (resultBlock) resultBlock(std::nullopt, PLServiceError::argumentError());
    return nullptr;
  }
  auto adminId = MZKeyChainController::sharedInstance()->admin_id;
  if (!adminId) {
    // Without an admin the gateway would get an incomplete form; refuse it here instead.
    if (resultBlock) resultBlock(std::nullopt, PLServiceError::argumentError("缺少admin_id"));
    return nullptr;
  }
  nlohmann::json parameters = {
      {"team_name", shop->team_name}, {"business", shop->business}, {"province", shop->province},
      {"city", shop->city},           {"area", shop->area},         {"address", shop->address},
      {"county_id", shop->county_id}, {"admin_id", *adminId},       {"skip_init", 0}};
  return klass().startDataTaskWithParameters(
      parameters, "mzvpartner.account.team/1.0.0/createV2", PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>&,
                                             const PLServiceResponse& response,
                                             const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        if (error) {
          resultBlock(std::nullopt, error);
          return;
        }
        auto id = createdTeamIdFromReply(replyOf(response));
        if (id) {
          resultBlock(*id, std::nullopt);
        } else {
          resultBlock(std::nullopt, id.error());
        }
      });
}
