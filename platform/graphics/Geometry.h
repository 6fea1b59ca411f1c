/*
 * Holds the plain value types for positions, sizes, insets and rectangles in points, with stream
 * output for each and bit flags for corners. Rect does the work: it stores an origin and a signed
 * size, and its hit test, overlap test and intersection go through ordered min and max edges. Its
 * operations return new values and leave the rectangle itself unchanged.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>

namespace platform {

// Points, not pixels: an image or a screen maps them to pixels through its scale.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Insets as the layout code writes them: top, left, bottom, right.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // Takes the smaller end, so a negative width still gives ordered edges: origin 10 with width -4
  // spans 6 to 10, while width() stays -4.
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width * 0.5; }
  double midY() const { return origin.y + size.height * 0.5; }
  // A negative side counts as empty too, even though its min and max edges span a range.
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

  // Half-open: the min edges belong to the rectangle and the max edges do not, so a point on the
  // border shared by two adjacent rectangles hits just one.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // The comparisons are strict, so rectangles that merely touch along an edge do not intersect.
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
  }
  Rect intersection(const Rect& o) const {
    double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Without any overlapping area the result is the zero rectangle at the origin, not a
    // zero-sized one at the place of contact.
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  // Nothing is clamped: insets of 6 on both sides of a width of 10 leave -2, which isEmpty()
  // reports. Negative insets enlarge the rectangle.
  Rect inset(const EdgeInsets& i) const {
    return Rect(origin.x + i.left, origin.y + i.top, size.width - i.left - i.right, size.height - i.top - i.bottom);
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, const Size& s) { return os << "(" << s.width << " x " << s.height << ")"; }
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const EdgeInsets& i) {
  return os << "(" << i.top << ", " << i.left << ", " << i.bottom << ", " << i.right << ")";
}

// Corners of a rectangle, as bits, for shapes that round only some of them.
enum RectCorner : unsigned {
  kCornerTopLeft = 1u << 0,
  kCornerTopRight = 1u << 1,
  kCornerBottomLeft = 1u << 2,
  kCornerBottomRight = 1u << 3,
  kAllCorners = kCornerTopLeft | kCornerTopRight | kCornerBottomLeft | kCornerBottomRight,
};

}  // namespace platform
