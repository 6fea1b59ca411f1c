#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MZAdminModel.h"
#include "service/MZOauthEntryService.h"

// The shop's staff as one reply gives it: the records up to the first that does not map, and that
// record's error, so a damaged record neither hides the ones before it nor passes for the end.
struct MZAdminList {
  std::vector<MZAdminModel> admins;
  std::optional<platform::Error> brokenRecord;
};

// The shop's staff on the gateway: list, read, add, change the level of and remove an admin.
class MZAdminService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kAdd{"mzv.shop.admin/1.0.0/add"};
  static constexpr PLServiceEndpoint kGet{"mzv.shop.admin/1.0.0/get"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.shop.admin/1.0.0/update"};
  static constexpr PLServiceEndpoint kDelete{"mzv.shop.admin/1.0.0/delete"};
  static constexpr PLServiceEndpoint kList{"mzv.shop.admins/1.0.0/get"};

  static MZAdminService& klass();

  static std::shared_ptr<platform::HttpTask> addAdmin(const std::string& account, std::int64_t level,
                                                      PLResultCompletion<MZAdminModel> completion);
  static std::shared_ptr<platform::HttpTask> getAdminWithId(const std::string& adminId,
                                                            PLResultCompletion<MZAdminModel> completion);
  static std::shared_ptr<platform::HttpTask> updateAdminWithId(const std::string& adminId, std::int64_t newLevel,
                                                               PLResultCompletion<bool> completion);
  static std::shared_ptr<platform::HttpTask> deleteAdminWithId(const std::string& adminId,
                                                               PLResultCompletion<bool> completion);
  static std::shared_ptr<platform::HttpTask> getAdminListWithBlock(PLResultCompletion<MZAdminList> completion);

  // The record at "response" -> "admin" of a reply.
  static platform::Result<MZAdminModel> adminFromReply(const nlohmann::json& reply);
  // The records at "response" -> "admins"; a value there that is not a list (missing and null
  // too) is an error, never an empty staff.
  static platform::Result<MZAdminList> adminsFromReply(const nlohmann::json& reply);
};
