#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/MZCompanyModel.h"
#include "platform/foundation/Result.h"
#include "platform/store/StoreRecord.h"

// A cached company of the shop list; its shops hang from it through "teams".
class CompanyEntity {
 public:
  static constexpr const char* kEntityName = "CompanyEntity";
  static const platform::StoreRecord<MZCompanyModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }

  // The company's values; its shop list stays empty (the shops come back as a section).
  static platform::Result<std::shared_ptr<MZCompanyModel>> toCompanyModel(const platform::ManagedObject& row);
  // Replaces the company's shops with new rows made from the dictionaries, in the row's context,
  // and saves that context. Runs on the context's queue.
  static platform::Result<void> addTeamsWithArray(const std::shared_ptr<platform::ManagedObject>& row,
                                                  const std::vector<nlohmann::json>& teams);

  // Names of the relation's accessors.
  static std::string addTeamsObjectSEL() { return "addTeamsObject:"; }
  static std::string removeTeamsObjectSEL() { return "removeTeamsObject:"; }
  static std::string addTeamsSEL() { return "addTeams:"; }
  static std::string removeTeamsSEL() { return "removeTeams:"; }
};
