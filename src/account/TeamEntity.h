#pragma once

#include <memory>

#include "account/MZTeamModel.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"

// A cached shop of the shop list, owned by its company.
class TeamEntity {
 public:
  static constexpr const char* kEntityName = "TeamEntity";
  static platform::EntityDescription entityDescription();
  static std::shared_ptr<MZTeamModel> toTeamModel(const platform::ManagedObject& row);
};
