#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

namespace platform::screen {

// What the picture of a screen shows, recorded while it is drawn: each text's characters with
// their colour and what lay under them, each fill and picture in drawing order, and where each
// view was drawn. Views are named by address only: the boxes drawn for alert views are made for
// the picture and gone after it.
struct Drawing {
  struct Glyph {
    Point middle, beside;  // in points on the picture
    Rect box;              // what it fills
    Color under, drawn;    // at its middle, before and after it was drawn
    Color underBox;        // the mean of what lay under its box before it was drawn
  };
  struct Text {
    const View* owner;
    std::string text;
    std::vector<Glyph> glyphs;  // the characters drawn inside the picture and its clips
    std::uint32_t order;        // drawn after every paint before this index
  };
  struct Paint {
    const View* owner;
    Rect area;  // within the clips
    double alpha;
    bool picture;  // a picture, else a fill
    std::string pictureName;
  };
  struct Drawn {
    Rect area;             // its bounds within the clips, in points on the picture
    std::uint32_t begin;   // its paints and its subviews' lie in [begin, end)
    std::uint32_t end;
  };
  std::shared_ptr<Image> image;
  std::vector<Text> texts;
  std::vector<Paint> paints;
  std::unordered_map<const View*, Drawn> views;

  // The colour the picture shows at a point (clear outside it).
  Color at(Point point) const;
  // The picture's bounds in points.
  Rect bounds() const;
};

// The window as a person sees it: its views, then the alert views and action sheets the system
// draws over it from outside its tree (each dimming what lies under it), the newest in front, then
// the windows shown over it (the edit menu's).
// With `drawing`, what is drawn is recorded there (text then drawn as solid boxes).
std::shared_ptr<Image> screenPicture(const Window& window, Drawing* drawing = nullptr);

// Where the boxes of the alert views and action sheets shown are drawn over the window.
std::vector<Rect> alertBoxAreas(const Window& window);

}  // namespace platform::screen
