#pragma once

#include <string>

namespace platform {

// A font is a name and a size; the font-metrics model gives every font the same proportions.
struct Font {
  std::string name = "System";
  double pointSize = 17;
  bool bold = false;

  static Font system(double size) { return {"System", size, false}; }
  static Font boldSystem(double size) { return {"System-Bold", size, true}; }
  static Font named(std::string name, double size) { return {std::move(name), size, false}; }

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform
