/*
 * Keeps a row of titled segments with at most one selected, and draws it. Titles and enabled flags
 * sit in two vectors that share an index, so inserting and removing change both and shift the
 * selection to stay on the same segment. A tap goes through the enabled check and reports a
 * change, while the setters report nothing. Drawing works from the same state, dividing the width
 * evenly by the number of segments.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Control.h"

namespace platform {

// Side-by-side segments of equal width; tapping one selects it and reports a value change.
class SegmentedControl : public Control {
 public:
  static constexpr long kNoSegment = -1;

  // Counts titles_ after the move into it, which works because titles_ is declared before enabled_
  // and so is initialised first.
  explicit SegmentedControl(std::vector<std::string> titles = {}) : titles_(std::move(titles)), enabled_(titles_.size(), true) {}

  long numberOfSegments() const { return static_cast<long>(titles_.size()); }
  std::string titleForSegment(long i) const { return valid(i) ? titles_[static_cast<std::size_t>(i)] : std::string(); }
  void setTitle(std::string title, long i) {
    if (valid(i)) titles_[static_cast<std::size_t>(i)] = std::move(title);
  }
  void insertSegment(std::string title, long at) {
    // An index out of range lands at the nearest end: -5 inserts at the front, 99 appends.
    at = std::clamp(at, 0L, numberOfSegments());
    titles_.insert(titles_.begin() + at, std::move(title));
    enabled_.insert(enabled_.begin() + at, true);
    // With segment 1 selected, inserting at 0 or 1 makes it 2. kNoSegment stays put, since at is
    // never below 0.
    if (selected_ >= at) ++selected_;
  }
  void removeSegment(long i) {
    if (!valid(i)) return;
    titles_.erase(titles_.begin() + i);
    enabled_.erase(enabled_.begin() + i);
    // Removing the selected segment leaves none selected. With 2 selected, removing 0 makes it 1.
    if (selected_ == i) selected_ = kNoSegment;
    else if (selected_ > i) --selected_;
  }
  void removeAllSegments() {
    titles_.clear();
    enabled_.clear();
    selected_ = kNoSegment;
  }
  bool isEnabledForSegment(long i) const { return valid(i) && enabled_[static_cast<std::size_t>(i)]; }
  void setEnabledForSegment(bool e, long i) {
    if (valid(i)) enabled_[static_cast<std::size_t>(i)] = e;
  }
  long selectedSegmentIndex() const { return selected_; }
  // The program's own choice: no value change is reported.
  void setSelectedSegmentIndex(long i) { selected_ = valid(i) ? i : kNoSegment; }

  // A person's tap on a segment.
  bool tapSegment(long i) {
    if (!canTakeTouches() || !isEnabledForSegment(i)) return false;
    // The tap counts as taken, but nothing changed, so no action is sent.
    if (i == selected_) return true;
    selected_ = i;
    sendActions(kValueChanged);
    return true;
  }
  std::string displayedText() const override { return titleForSegment(selected_); }

  // The phone's bordered strip in the tint colour: the selected segment filled, its title in white.
  void draw(Canvas& canvas) const override {
    const Rect b = bounds();
    const long n = numberOfSegments();
    // Also keeps the division by n below from meeting zero.
    if (n == 0 || b.width() <= 1 || b.height() <= 1) return;
    const Color tint = tintColor().value_or(Color::systemBlue());
    const double radius = std::min(4.0, b.height() * 0.5);
    const double w = b.width() / static_cast<double>(n);
    auto segment = [&](long i) { return Rect(b.x() + w * static_cast<double>(i), b.y(), w, b.height()); };
    canvas.save();
    // The clip rounds the outer corners of the fill. It is lifted before the border is drawn, so
    // the border's stroke is not cut.
    canvas.clip(b, radius);
    if (valid(selected_)) canvas.fillRect(segment(selected_), tint);
    // Dividers go between segments, so the loop starts at 1. Three segments in a width of 320 are
    // about 106.67 each, and floor puts the lines at 106 and 213.
    for (long i = 1; i < n; ++i) canvas.fillRect(Rect(std::floor(segment(i).x()), b.y(), 1, b.height()), tint);
    canvas.restore();
    // A stroke 1 wide reaches half a unit to each side of its path, so the inset of 0.5 keeps it
    // within the bounds.
    canvas.strokeRoundedRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1), radius, 1, tint);
    const Font font = Font::system(13);
    for (long i = 0; i < n; ++i) {
      const auto& title = titles_[static_cast<std::size_t>(i)];
      if (title.empty()) continue;
      const Rect place = segment(i);
      const double h = FontMetrics::layout(title, font, place.width(), 1).size.height;
      // Selection is tested first: a selected segment that is disabled still gets white ink, not
      // the faded tint.
      const Color ink = i == selected_ ? Color::whiteColor() : isEnabledForSegment(i) ? tint : tint.withAlpha(0.4);
      canvas.drawText(title, Rect(place.x(), place.midY() - h * 0.5, place.width(), h), font, ink, TextAlignment::Center, 1);
    }
  }

 private:
  bool valid(long i) const { return i >= 0 && i < numberOfSegments(); }
  std::vector<std::string> titles_;
  std::vector<bool> enabled_;
  // Either kNoSegment or a valid index; whatever changes the number of segments has to keep it so.
  long selected_ = kNoSegment;
};

}  // namespace platform
