/*
 * Locates a row by its section, ordered and printable.
 */
#pragma once

#include <compare>
#include <cstddef>
#include <ostream>

namespace platform {

// A row (or item) in a section.
struct IndexPath {
  // Declared first, so the section decides the ordering: [0, 9] sorts before [1, 0].
  long section = 0;
  long row = 0;

  // Takes the row first, the reverse of the fields.
  static IndexPath forRow(long row, long section) { return {section, row}; }
  long item() const { return row; }
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const IndexPath& p) { return os << "[" << p.section << ", " << p.row << "]"; }

}  // namespace platform
