#pragma once

#include <cstdint>
#include <ostream>

namespace platform {

// A colour as four components from 0 to 1, alpha not premultiplied.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  // Components out of 255, the way designs give them.
  static Color rgb255(double r, double g, double b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color white(double level, double a = 1) { return {level, level, level, a}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color whiteColor() { return {1, 1, 1, 1}; }
  static Color redColor() { return {1, 0, 0, 1}; }
  static Color darkGray() { return white(1.0 / 3.0); }
  static Color lightGray() { return white(2.0 / 3.0); }
  static Color gray() { return white(0.5); }
  // The system's red and its default tint, fixed here so screens and tests agree.
  static Color systemRed() { return rgb255(255, 59, 48); }
  static Color systemBlue() { return rgb255(0, 122, 255); }

  Color withAlpha(double a) const { return {red, green, blue, a}; }
  // Components as bytes, rounded to the nearest.
  std::uint8_t red8() const { return toByte(red); }
  std::uint8_t green8() const { return toByte(green); }
  std::uint8_t blue8() const { return toByte(blue); }
  std::uint8_t alpha8() const { return toByte(alpha); }

  friend bool operator==(const Color&, const Color&) = default;

 private:
  static std::uint8_t toByte(double v) {
    if (v <= 0) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(v * 255.0 + 0.5);
  }
};

inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "rgba(" << int(c.red8()) << ", " << int(c.green8()) << ", " << int(c.blue8()) << ", " << c.alpha << ")";
}

}  // namespace platform
