#pragma once

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// A model that builds from a reply must write JSON that builds the same model again; anything else
// loses or changes data on the way through the store or the next request.
template <class M>
void roundTrip(const nlohmann::json& body) {
  auto model = platform::fromJson<M>(body);
  if (!model) return;
  auto again = platform::fromJson<M>(platform::toJson(*model));
  if (!again || platform::toJson(*again) != platform::toJson(*model)) std::abort();
}
