#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/store/Predicate.h"

namespace platform {

struct FetchRequest {
  std::string entityName;
  std::optional<Predicate> predicate;
  std::vector<SortDescriptor> sortDescriptors;
  std::optional<std::size_t> fetchLimit;
  // False: the stored rows as stored, without the context's unsaved inserts, changes and
  // deletions (for a caller that matches its own inserts itself).
  bool includesPendingChanges = true;
};

}  // namespace platform
