#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"

namespace platform {

inline constexpr const char* kStoreErrorDomain = "platform.store";

struct Blob {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const Blob&, const Blob&) = default;
};

// One attribute value as the store keeps it; monostate is the absent (null) value.
using StoreValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, TimePoint, Blob>;
// Attribute name to value: one row, or the pairs a match must hold.
using StoreDictionary = std::map<std::string, StoreValue>;

inline bool isNull(const StoreValue& v) { return std::holds_alternative<std::monostate>(v); }
bool isNumber(const StoreValue& v);
double numberOf(const StoreValue& v);

// Three-way order as SQLite orders stored values: null < numbers < text < blob; dates are numbers
// (seconds). Numbers compare by value whatever their kind.
int compareStoreValues(const StoreValue& a, const StoreValue& b);
bool storeValuesEqual(const StoreValue& a, const StoreValue& b);
// Equal values (by storeValuesEqual) hash alike.
std::size_t hashStoreValue(const StoreValue& v);

std::string describe(const StoreValue& v);

// JSON scalars to store values (the shape models are converted to); arrays and objects are refused.
Result<StoreDictionary> storeDictionaryFromJson(const nlohmann::json& object);

}  // namespace platform
