#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace platform {

// Side-by-side segments of equal width; tapping one selects it and reports a value change.
class SegmentedControl : public Control {
 public:
  static constexpr long kNoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> titles = {}) : titles_(std::move(titles)), enabled_(titles_.size(), true) {}

  long numberOfSegments() const { return static_cast<long>(titles_.size()); }
  std::string titleForSegment(long i) const { return valid(i) ? titles_[static_cast<std::size_t>(i)] : std::string(); }
  void setTitle(std::string title, long i) {
    if (valid(i)) titles_[static_cast<std::size_t>(i)] = std::move(title);
  }
  void insertSegment(std::string title, long at) {
    at = std::clamp(at, 0L, numberOfSegments());
    titles_.insert(titles_.begin() + at, std::move(title));
    enabled_.insert(enabled_.begin() + at, true);
    if (selected_ >= at) ++selected_;
  }
  void removeSegment(long i) {
    if (!valid(i)) return;
    titles_.erase(titles_.begin() + i);
    enabled_.erase(enabled_.begin() + i);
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
    if (i == selected_) return true;
    selected_ = i;
    sendActions(kValueChanged);
    return true;
  }
  std::string displayedText() const override { return titleForSegment(selected_); }

 private:
  bool valid(long i) const { return i >= 0 && i < numberOfSegments(); }
  std::vector<std::string> titles_;
  std::vector<bool> enabled_;
  long selected_ = kNoSegment;
};

}  // namespace platform
