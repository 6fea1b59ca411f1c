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
};

}  // namespace platform
