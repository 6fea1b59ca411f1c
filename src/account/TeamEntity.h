#pragma once

#include <memory>

#include "account/MZTeamModel.h"
#include "platform/store/StoreRecord.h"

// A cached shop of the shop list, owned by its company.
class TeamEntity {
 public:
  static constexpr const char* kEntityName = "TeamEntity";
  static const platform::StoreRecord<MZTeamModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
  static platform::Result<std::shared_ptr<MZTeamModel>> toTeamModel(const platform::ManagedObject& row);
};
