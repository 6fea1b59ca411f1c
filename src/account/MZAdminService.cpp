#include "account/MZAdminService.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"

namespace {

const nlohmann::json* responseMember(const nlohmann::json& reply, const char* key) {
  if (!reply.is_object()) return nullptr;
  auto response = reply.find("response");
  if (response == reply.end() || !response->is_object()) return nullptr;
  auto member = response->find(key);
  return member == response->end() ? nullptr : &*member;
}

const nlohmann::json& replyOf(const PLServiceResponse& response) {
  static const nlohmann::json none;
  return response.object() ? *response.object() : none;
}

std::optional<std::int64_t> sessionAdminId() { return MZKeyChainController::sharedInstance()->admin_id; }

MZAdminService::AdminBlock orNothing(MZAdminService::AdminBlock block) {
  if (block) return block;
  return [](const std::optional<MZAdminModel>&, const std::optional<platform::Error>&) {};
}
MZAdminService::FlagBlock orNothing(MZAdminService::FlagBlock block) {
  if (block) return block;
  return [](bool, const std::optional<platform::Error>&) {};
}

PLServiceCompletion adminReply(MZAdminService::AdminBlock block) {
  return [block = std::move(block)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                    const std::optional<platform::Error>& error) {
    if (error) {
      block(std::nullopt, error);
      return;
    }
    auto admin = MZAdminService::adminFromReply(replyOf(response));
    if (admin) {
      block(*admin, std::nullopt);
    } else {
      block(std::nullopt, admin.error());
    }
  };
}

PLServiceCompletion flagReply(MZAdminService::FlagBlock block) {
  return [block = std::move(block)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                    const std::optional<platform::Error>& error) {
    if (error) {
      block(false, error);
    } else {
      block(MZService::isSuccess(replyOf(response)), std::nullopt);
    }
  };
}

const char* kMissingAdminIdText = "缺少admin_id";

}  // namespace

MZAdminService& MZAdminService::klass() {
  static MZAdminService instance;
  return instance;
}

platform::Result<MZAdminModel> MZAdminService::adminFromReply(const nlohmann::json& reply) {
  const nlohmann::json* record = responseMember(reply, "admin");
  auto admin = MZAdminModel::fromDictionary(record ? *record : nlohmann::json());
  if (!admin) return platform::Error(admin.error()).addContext("admin record");
  return admin;
}

std::pair<std::vector<MZAdminModel>, std::optional<platform::Error>> MZAdminService::adminsFromReply(
    const nlohmann::json& reply) {
  std::vector<MZAdminModel> admins;
  const nlohmann::json* list = responseMember(reply, "admins");
  if (!list || list->is_null()) return {admins, std::nullopt};
  if (!list->is_array()) {
    // A list that is not one is a damaged reply, not an empty staff.
    return {admins, platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType,
                                    "admins is " + platform::json_detail::typeName(*list) + ", not a list")};
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    auto admin = MZAdminModel::fromDictionary((*list)[i]);
    if (!admin) {
      return {admins, platform::Error(admin.error()).addContext("admins[" + std::to_string(i) + "]")};
    }
    admins.push_back(std::move(admin).value());
  }
  return {admins, std::nullopt};
}

std::shared_ptr<platform::HttpTask> MZAdminService::addAdmin(const std::string& account, std::int64_t level,
                                                             AdminBlock completionBlock) {
  auto block = orNothing(std::move(completionBlock));
  if (account.empty()) {
    block(std::nullopt, PLServiceError::argumentError());
    return nullptr;
  }
  auto operatorId = sessionAdminId();
  if (!operatorId) {
    block(std::nullopt, PLServiceError::argumentError(kMissingAdminIdText));
    return nullptr;
  }
  nlohmann::json parameters = {{"operator_id", *operatorId}, {"account", account}, {"level", level}};
  return klass().startDataTaskWithParameters(parameters, "mzv.shop.admin/1.0.0/add", PLCachePolicy::kNetworkOnly,
                                             adminReply(std::move(block)));
}

std::shared_ptr<platform::HttpTask> MZAdminService::getAdminWithId(const std::string& adminId,
                                                                   AdminBlock completionBlock) {
  auto block = orNothing(std::move(completionBlock));
  if (adminId.empty()) {
    block(std::nullopt, PLServiceError::argumentError());
    return nullptr;
  }
  return klass().startDataTaskWithParameters({{"account_id", adminId}}, "mzv.shop.admin/1.0.0/get",
                                             PLCachePolicy::kNetworkOnly, adminReply(std::move(block)));
}

std::shared_ptr<platform::HttpTask> MZAdminService::updateAdminWithId(const std::string& adminId, std::int64_t newLevel,
                                                                      FlagBlock completionBlock) {
  auto block = orNothing(std::move(completionBlock));
  if (adminId.empty()) {
    block(false, PLServiceError::argumentError());
    return nullptr;
  }
  auto operatorId = sessionAdminId();
  if (!operatorId) {
    block(false, PLServiceError::argumentError(kMissingAdminIdText));
    return nullptr;
  }
  nlohmann::json parameters = {{"operator_id", *operatorId}, {"account_id", adminId}, {"level", newLevel}};
  return klass().startDataTaskWithParameters(parameters, "mzv.shop.admin/1.0.0/update", PLCachePolicy::kNetworkOnly,
                                             flagReply(std::move(block)));
}

std::shared_ptr<platform::HttpTask> MZAdminService::deleteAdminWithId(const std::string& adminId,
                                                                      FlagBlock completionBlock) {
  auto block = orNothing(std::move(completionBlock));
  if (adminId.empty()) {
    block(false, PLServiceError::argumentError());
    return nullptr;
  }
  auto operatorId = sessionAdminId();
  if (!operatorId) {
    block(false, PLServiceError::argumentError(kMissingAdminIdText));
    return nullptr;
  }
  nlohmann::json parameters = {{"operator_id", *operatorId}, {"account_id", adminId}};
  return klass().startDataTaskWithParameters(parameters, "mzv.shop.admin/1.0.0/delete", PLCachePolicy::kNetworkOnly,
                                             flagReply(std::move(block)));
}

std::shared_ptr<platform::HttpTask> MZAdminService::getAdminListWithBlock(ListBlock completionBlock) {
  ListBlock block = completionBlock ? std::move(completionBlock)
                                    : [](const std::vector<MZAdminModel>&, const std::optional<platform::Error>&) {};
  return klass().startDataTaskWithParameters(
      nlohmann::json::object(), "mzv.shop.admins/1.0.0/get", PLCachePolicy::kNetworkOnly,
      [block = std::move(block)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                 const std::optional<platform::Error>& error) {
        if (error) {
          block({}, error);
          return;
        }
        auto [admins, mappingError] = adminsFromReply(replyOf(response));
        block(admins, mappingError);
      });
}
