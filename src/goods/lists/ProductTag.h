#pragma once

#include "goods/lists/MZTagModel.h"
#include "platform/foundation/Result.h"
#include "platform/store/StoreRecord.h"

// A cached goods group of one shop; the shop ("team_id") and the list position ("index") are the
// caller's.
class ProductTag {
 public:
  static constexpr const char* kEntityName = "ProductTag";
  static const platform::StoreRecord<MZTagModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
  static platform::Result<MZTagModel> convertMZTagModel(const platform::ManagedObject& row);
  // The row shows the group as given: id, created, count, name, type and both links (not the hint).
  // A group without a share link is never the same.
  static bool isSameAsTag(const MZTagModel& stored, const MZTagModel& tag);
};
