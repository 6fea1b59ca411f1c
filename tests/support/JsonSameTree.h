#pragma once

#include <cmath>

#include <nlohmann/json.hpp>

namespace mztest {

// Equal as trees and in the kind of every value: nlohmann's own == holds 1 (unsigned) equal to 1
// (signed) and to 1.0, which a reader asking `is_number_unsigned()` tells apart.
inline bool sameTree(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !sameTree(ia.value(), ib.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!sameTree(a[i], b[i])) return false;
    }
    return true;
  }
  // A double's sign of zero is kept too.
  if (a.is_number_float())
    return a.get<double>() == b.get<double>() && std::signbit(a.get<double>()) == std::signbit(b.get<double>());
  return a == b;
}

}  // namespace mztest
