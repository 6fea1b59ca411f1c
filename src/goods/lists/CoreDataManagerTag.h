#pragma once

#include <vector>

#include "goods/lists/MZTagModel.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"

// The current shop's goods groups as last shown, kept in the cache store. Every operation is limited
// to the shop's rows, returns at once and runs after the ones asked before it on the cache's own
// queue; each write is saved in one transaction.
class CoreDataManagerTag {
 public:
  using TagsBlock = platform::Completion<platform::Result<std::vector<MZTagModel>>>;

  // The system groups, then the custom ones, each in list order; system types read back as 1.
  static void readProductTagFromCacheWithBlock(TagsBlock block);
  // Makes the shop's groups exactly these, numbered 0..n-1 in the given order.
  static void updateTagsArray(const std::vector<MZTagModel>& tags);
  // Writes the group's new name.
  static void updateTag(const MZTagModel& tag);
  static void deleteTag(const MZTagModel& tag);
  // Writes the counts of the groups that are cached.
  static void updateTagNum(const std::vector<MZTagModel>& tags);
  // Keeps the leading system groups and makes the custom ones after them exactly the given custom groups.
  static void updateTagSettingsArray(const std::vector<MZTagModel>& tags);
  // Puts a new custom group after the system groups, ahead of the other custom groups.
  static void insertCustomTag(const MZTagModel& tag);
};
