#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MZAdminModel.h"
#include "service/MZOauthEntryService.h"

// The shop's staff on the gateway: list, read, add, change the level of and remove an admin.
class MZAdminService : public MZOauthEntryService {
 public:
  using AdminBlock = std::function<void(const std::optional<MZAdminModel>&, const std::optional<platform::Error>&)>;
  using FlagBlock = std::function<void(bool, const std::optional<platform::Error>&)>;
  using ListBlock = std::function<void(const std::vector<MZAdminModel>&, const std::optional<platform::Error>&)>;

  static MZAdminService& klass();

  static std::shared_ptr<platform::HttpTask> addAdmin(const std::string& account, std::int64_t level,
                                                      AdminBlock completionBlock);
  static std::shared_ptr<platform::HttpTask> getAdminWithId(const std::string& adminId, AdminBlock completionBlock);
  static std::shared_ptr<platform::HttpTask> updateAdminWithId(const std::string& adminId, std::int64_t newLevel,
                                                               FlagBlock completionBlock);
  static std::shared_ptr<platform::HttpTask> deleteAdminWithId(const std::string& adminId, FlagBlock completionBlock);
  static std::shared_ptr<platform::HttpTask> getAdminListWithBlock(ListBlock completionBlock);

  // The record at "response" -> "admin" of a reply.
  static platform::Result<MZAdminModel> adminFromReply(const nlohmann::json& reply);
  // The records at "response" -> "admins", in order, up to the first that does not map.
  static std::pair<std::vector<MZAdminModel>, std::optional<platform::Error>> adminsFromReply(
      const nlohmann::json& reply);
};
