#pragma once

#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

// Told what is drawn into one image, for a check that compares a picture with what is said of it.
// Areas and points are on the image, in points. Only drawing into the image being recorded pays
// for it; while it is recorded, text is drawn as solid boxes (their middles are where each
// character lies, in its colour), whatever glyph painter is installed.
class DrawRecorder {
 public:
  virtual ~DrawRecorder() = default;
  // The drawing of one owner (a view) begins and ends; `area` is its bounds, which clip what it
  // holds when `clips`.
  virtual void enter(const void* owner, const Rect& area, bool clips) = 0;
  virtual void leave(const void* owner) = 0;
  // A fill or a picture over `area` (within the canvas's clips), at this alpha; `picture` null for
  // a fill.
  virtual void painted(const Rect& area, double alpha, const Image* picture) = 0;
  // A text about to be drawn, then each of its characters that is drawn inside the image and the
  // clips: its middle, a point of its line beside it, the box it fills, the colour at its middle
  // before and after, and the mean of what lay under its box (a picture's pixels vary there).
  struct Glyph {
    Point middle, beside;
    Rect box;
    Color under, underBox, drawn;
  };
  virtual void text(std::string_view text) = 0;
  virtual void glyph(const Glyph& glyph) = 0;
};

// While set, every drawing into `target` is told to `recorder` (one image at a time on a thread;
// null ends it).
void setDrawRecorder(const Image* target, DrawRecorder* recorder);
// The recorder of drawing into this image; null when it is not recorded.
DrawRecorder* drawRecorderFor(const Image& target);

}  // namespace platform
