/*
 * Draws a bubble background as up to nine pieces of one picture. stretchParts is pure geometry in
 * points: it settles the caps, lays three columns and three rows over picture and target, and
 * pairs their cells. draw then turns the source cells into pixels, crops them and paints them into
 * the view's bounds.
 */
#include "chat/screens/MZBubbleImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace {

// Two caps along one side, shrunk together to fit the target's length.
std::pair<double, double> fitted(double first, double second, double target) {
  const double both = first + second;
  if (both > target && both > 0) {
    // Caps of 30 and 10 on a target of 20 get the factor 0.5 and are drawn as 15 and 5, which
    // leaves no middle.
    const double factor = std::max(0.0, target) / both;
    return {first * factor, second * factor};
  }
  return {first, second};
}

}  // namespace

std::vector<MZBubbleImageView::Part> MZBubbleImageView::stretchParts(platform::Size picture, platform::EdgeInsets caps,
                                                                     platform::Rect target) {
  std::vector<Part> parts;
  if (picture.width <= 0 || picture.height <= 0 || target.width() <= 0 || target.height() <= 0) return parts;
  // Caps that leave nothing of the picture to stretch between them would leave a gap: along that
  // side the picture is scaled whole. The drawn caps keep their size unless the target is smaller.
  const auto usable = [](double first, double second, double length) {
    first = std::max(0.0, first);
    second = std::max(0.0, second);
    // With both caps at 0 the outer columns or rows are empty and the middle one covers the whole
    // side.
    return first + second < length ? std::pair{first, second} : std::pair{0.0, 0.0};
  };
  const auto [left, right] = usable(caps.left, caps.right, picture.width);
  const auto [top, bottom] = usable(caps.top, caps.bottom, picture.height);
  const auto [drawnLeft, drawnRight] = fitted(left, right, target.width());
  const auto [drawnTop, drawnBottom] = fitted(top, bottom, target.height());
  const double sourceX[] = {0, left, picture.width - right, picture.width};
  const double sourceY[] = {0, top, picture.height - bottom, picture.height};
  const double targetX[] = {target.x(), target.x() + drawnLeft, target.maxX() - drawnRight, target.maxX()};
  const double targetY[] = {target.y(), target.y() + drawnTop, target.maxY() - drawnBottom, target.maxY()};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const platform::Rect source(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column], sourceY[row + 1] - sourceY[row]);
      const platform::Rect drawn(targetX[column], targetY[row], targetX[column + 1] - targetX[column], targetY[row + 1] - targetY[row]);
      // Zero caps and targets filled by their caps produce empty cells, which are dropped here, so
      // the result may hold fewer than nine parts.
      if (source.width() <= 0 || source.height() <= 0 || drawn.width() <= 0 || drawn.height() <= 0) continue;
      parts.push_back({source, drawn});
    }
  }
  return parts;
}

void MZBubbleImageView::draw(platform::Canvas& canvas) const {
  // A highlighted bubble without a highlighted picture falls back to the normal one.
  const auto picture = isHighlighted() && highlightedImage() ? highlightedImage() : image();
  if (!picture) return;
  const double scale = picture->scale();
  for (const auto& part : stretchParts(picture->size(), capInsets_, bounds())) {
    // Edges are rounded, not widths, so neighbouring pieces share the same pixel border. At scale
    // 2 a piece from 3.3 to 6.6 points covers pixels 7 to 13, and the next one starts at 13;
    // rounding widths separately could leave a gap or an overlap.
    const int x = static_cast<int>(std::lround(part.source.x() * scale));
    const int y = static_cast<int>(std::lround(part.source.y() * scale));
    const int w = static_cast<int>(std::lround(part.source.maxX() * scale)) - x;
    const int h = static_cast<int>(std::lround(part.source.maxY() * scale)) - y;
    if (w <= 0 || h <= 0) continue;
    if (auto piece = picture->cropped(x, y, w, h)) canvas.drawImage(*piece, part.target);
  }
}
