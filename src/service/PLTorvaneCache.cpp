/*
 * Computes a stored reply's age and decodes its bytes afresh on each call.
 */
#include "service/PLTorvaneCache.h"

#include "platform/foundation/JsonText.h"
#include "platform/foundation/RunLoop.h"

double PLTorvaneCache::cacheTime() const {
  // Age 0 exceeds no positive expiration time, so an undated record stays unexpired.
  if (!attributes_.creationDate) return 0;
  return std::chrono::duration<double>(platform::RunLoop::main().now() - *attributes_.creationDate).count();
}

std::optional<nlohmann::json> PLTorvaneCache::cacheDictionary() const {
  auto value = platform::parseJsonText(data_);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}
