/*
 * Talks to the gateway about shops. A request method builds JSON parameters and hands them to
 * klass().call with an endpoint, a function that turns the reply into a typed Result, and the
 * caller's completion. The reply functions are static and keep no state, so they can be used
 * without a request. getTeam and creatShop check their arguments first: on a refusal the
 * completion gets the error before the method returns, and the returned task is null.
 */
#include "account/MZTeamService.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZTeamService& MZTeamService::klass() {
  static MZTeamService instance;
  return instance;
}

MZTeamService::TeamSections MZTeamService::teamListFromResponse(
    const std::vector<std::shared_ptr<MZCompanyModel>>& companies) {
  TeamSections sections;
  sections.reserve(companies.size());
  // A null company still adds an empty section, so section i keeps belonging to company i. Three
  // companies with the middle one null give three sections, the second empty.
  for (const auto& company : companies)
    sections.push_back(company ? company->team : std::vector<std::shared_ptr<MZTeamModel>>{});
  return sections;
}

platform::Result<MZTeamResponse> MZTeamService::teamResponseFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZTeamResponse>(PLServiceReply::at(reply, {"response"}), "shop list");
}

platform::Result<TeamModel> MZTeamService::teamFromReply(const nlohmann::json& reply, const std::string& teamId) {
  // The record travels under "is_success"; a reply that puts it straight under "response" is read too.
  const nlohmann::json& inner = PLServiceReply::at(reply, {"response", "is_success"});
  // Only an object under "is_success" is taken as the record; a missing key or a plain value there
  // falls back to "response". A failed mapping returns its error from here.
  MZ_TRY(auto team, PLServiceReply::model<TeamModel>(
                        inner.is_object() ? inner : PLServiceReply::at(reply, {"response"}), "shop record"));
  // The id that was asked for replaces whatever the mapping left in team_id, so the record always
  // carries the caller's id.
  team.team_id = teamId;
  return team;
}

platform::Result<std::string> MZTeamService::createdTeamIdFromReply(const nlohmann::json& reply) {
  const nlohmann::json& value = PLServiceReply::at(reply, {"response", "mzv_id"});
  // A missing id and one that cannot be read as an integer both end in the same mapping error. An
  // id of 4012 comes back as the text "4012".
  auto id = value.is_null() ? std::nullopt : PLServiceError::integerValue(value);
  if (!id) {
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonMissingKey, "new shop: mzv_id is missing");
  }
  return std::to_string(*id);
}

std::shared_ptr<platform::HttpTask> MZTeamService::getTeamsWithKeyword(const std::optional<std::string>& keyword,
                                                                       PLResultCompletion<MZTeamResponse> completion) {
  nlohmann::json parameters = nlohmann::json::object();
  // A missing keyword and an empty one ask the same thing: the key is left out, and the parameters
  // stay an empty object.
  if (keyword && !keyword->empty()) parameters["keyword"] = *keyword;
  return klass().call<MZTeamResponse>(kList, parameters, teamResponseFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZTeamService::getTeamsWithBlock(PLResultCompletion<MZTeamResponse> completion) {
  return getTeamsWithKeyword(std::nullopt, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZTeamService::chooseTeam(const std::string& teamId,
                                                              PLResultCompletion<bool> completion) {
  return klass().call<bool>(kChoose, {{"mzv_id", teamId}}, PLServiceReply::success, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZTeamService::getTeam(const std::string& teamId,
                                                           PLResultCompletion<TeamModel> completion) {
  if (teamId.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // The lambda copies teamId because the reply may come after the caller's string is gone.
  return klass().call<TeamModel>(
      kGet, {{"mzv_id", teamId}}, [teamId](const nlohmann::json& reply) { return teamFromReply(reply, teamId); },
      std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZTeamService::creatShop(const std::shared_ptr<MZShopModel>& shop,
                                                             PLResultCompletion<std::string> completion) {
  if (!shop) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  auto adminId = MZKeyChainController::sharedInstance()->adminId();
  if (!adminId) {
    // Without an admin the gateway would get an incomplete form; refuse it here instead.
    completion(PLServiceError::argumentError("缺少admin_id"));
    return nullptr;
  }
  // The pointer and the admin id are both read here, so the two checks above have to stay ahead of
  // this.
  nlohmann::json parameters = {
      {"team_name", shop->team_name}, {"business", shop->business}, {"province", shop->province},
      {"city", shop->city},           {"area", shop->area},         {"address", shop->address},
      {"county_id", shop->county_id}, {"admin_id", *adminId},       {"skip_init", 0}};
  return klass().call<std::string>(kCreate, parameters, createdTeamIdFromReply, std::move(completion));
}
