#include "service/PLTorvaneCache.h"

#include "platform/foundation/RunLoop.h"

double PLTorvaneCache::cacheTime() const {
  if (!attributes_.creationDate) return 0;
  return std::chrono::duration<double>(platform::RunLoop::main().now() - *attributes_.creationDate).count();
}

std::optional<nlohmann::json> PLTorvaneCache::cacheDictionary() const {
  auto value = nlohmann::json::parse(data_, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}
