#pragma once

#include <cstdint>
#include <string>

// Admin levels. The session keeps level types (0 customer service, 1 ordinary admin, 2 senior
// admin) so that "at least type n" is one comparison; the gateway numbers the same levels as codes
// 0 ordinary, 1 senior, 2 customer service.
class MZPermissionList {
 public:
  static bool hasPermissionWithFunc(std::int64_t requiredType);
  static std::int64_t fetchTypeWithIndex(std::int64_t gatewayCode);
  static std::string fetchNameWithIndex(std::int64_t gatewayCode);
  static std::int64_t fetchTypeWithName(const std::string& name);
};
