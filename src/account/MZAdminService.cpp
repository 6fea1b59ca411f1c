#include "account/MZAdminService.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

const char* kMissingAdminIdText = "缺少admin_id";

// The signed-in admin who makes a staff change, or the refusal to make it without one.
platform::Result<std::int64_t> operatorId() {
  auto id = MZKeyChainController::sharedInstance()->adminId();
  if (!id) return PLServiceError::argumentError(kMissingAdminIdText);
  return *id;
}

}  // namespace

MZAdminService& MZAdminService::klass() {
  static MZAdminService instance;
  return instance;
}

platform::Result<MZAdminModel> MZAdminService::adminFromReply(const nlohmann::json& reply) {
  auto admin = MZAdminModel::fromDictionary(PLServiceReply::at(reply, {"response", "admin"}));
  if (!admin) return platform::Error(admin.error()).addContext("admin record");
  return admin;
}

platform::Result<MZAdminList> MZAdminService::adminsFromReply(const nlohmann::json& reply) {
  MZAdminList list;
  const nlohmann::json& records = PLServiceReply::at(reply, {"response", "admins"});
  if (!records.is_array()) {
    // A list that is missing, null or not one is a damaged reply, not an empty staff.
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType,
                           "admins is " + platform::json_detail::typeName(records) + ", not a list");
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto admin = MZAdminModel::fromDictionary(records[i]);
    if (!admin) {
      list.brokenRecord = platform::Error(admin.error()).addContext("admins[" + std::to_string(i) + "]");
      break;
    }
    list.admins.push_back(std::move(admin).value());
  }
  return list;
}

std::shared_ptr<platform::HttpTask> MZAdminService::addAdmin(const std::string& account, std::int64_t level,
                                                             PLResultCompletion<MZAdminModel> completion) {
  if (account.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  auto by = operatorId();
  if (!by) {
    completion(by.error());
    return nullptr;
  }
  return klass().call<MZAdminModel>(kAdd, {{"operator_id", *by}, {"account", account}, {"level", level}},
                                    adminFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZAdminService::getAdminWithId(const std::string& adminId,
                                                                   PLResultCompletion<MZAdminModel> completion) {
  if (adminId.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZAdminModel>(kGet, {{"account_id", adminId}}, adminFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZAdminService::updateAdminWithId(const std::string& adminId, std::int64_t newLevel,
                                                                      PLResultCompletion<bool> completion) {
  if (adminId.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  auto by = operatorId();
  if (!by) {
    completion(by.error());
    return nullptr;
  }
  return klass().call<bool>(kUpdate, {{"operator_id", *by}, {"account_id", adminId}, {"level", newLevel}},
                            PLServiceReply::success, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZAdminService::deleteAdminWithId(const std::string& adminId,
                                                                      PLResultCompletion<bool> completion) {
  if (adminId.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  auto by = operatorId();
  if (!by) {
    completion(by.error());
    return nullptr;
  }
  return klass().call<bool>(kDelete, {{"operator_id", *by}, {"account_id", adminId}}, PLServiceReply::success,
                            std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZAdminService::getAdminListWithBlock(PLResultCompletion<MZAdminList> completion) {
  return klass().call<MZAdminList>(kList, nlohmann::json::object(), adminsFromReply, std::move(completion));
}
