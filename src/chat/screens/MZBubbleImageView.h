#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ImageView.h"

// A bubble's background: the picture stretched over the whole view, its corners (the cap insets)
// kept as drawn and only the parts between them stretched, so the rounded corners and the tail
// keep their shape at any bubble size.
class MZBubbleImageView : public platform::ImageView {
 public:
  using platform::ImageView::ImageView;

  // One piece of the picture (in its points) and where it is drawn (in the view's points).
  struct Part {
    platform::Rect source;
    platform::Rect target;
    friend bool operator==(const Part&, const Part&) = default;
  };

  platform::EdgeInsets capInsets() const { return capInsets_; }
  void setCapInsets(platform::EdgeInsets insets) { capInsets_ = insets; }

  // The up to nine pieces of a picture of `picture` points stretched over `target`: corners as
  // they are, edges stretched along their side, the middle both ways. Caps
  // that leave nothing of the picture between them scale it whole along that side; caps that do
  // not fit in the target shrink in proportion.
  static std::vector<Part> stretchParts(platform::Size picture, platform::EdgeInsets caps, platform::Rect target);

  void draw(platform::Canvas& canvas) const override;

  // A bubble without words of its own (a picture, a recording) says what it holds, so a reader
  // of the screen can name and tap it: "(picture)", "(voice 5\")". Asked each time, as a
  // recording's length arrives after the bubble is shown.
  void setSpokenText(std::function<std::string()> text) { spokenText_ = std::move(text); }
  std::string displayedText() const override { return spokenText_ ? spokenText_() : std::string(); }

 private:
  platform::EdgeInsets capInsets_;
  std::function<std::string()> spokenText_;
};
