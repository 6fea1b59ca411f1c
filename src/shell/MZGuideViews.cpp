/*
 * Draws the three guide pictures from plain shapes and animates them as they appear.
 * buildGuideView picks the view for a page; its make function lays out transparent, tagged pieces
 * in a 320-point design. Entering a superview first scales the pieces through the base class, and
 * the animations then use the scaled frames as their end positions. The first two pages start
 * there with growing delays, while the share page waits for a window and chains the goods picture,
 * the lines and the icons.
 */
#include "shell/MZGuideViews.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Screen.h"

namespace {

using platform::Canvas;
using platform::Color;
using platform::Rect;

// The pages' artwork is drawn here, plain shapes in the kit's colours: the bundle has no pictures
// for them.
const Color kRed = Color::rgb255(255, 80, 80);
const Color kLine = Color::rgb255(189, 209, 224);
const Color kBar = Color::rgb255(221, 221, 221);
const Color kTools[9] = {Color::rgb255(255, 80, 80),  Color::rgb255(48, 142, 229), Color::rgb255(17, 173, 98),
                         Color::rgb255(255, 153, 0),  Color::rgb255(153, 102, 204), Color::rgb255(0, 170, 187),
                         Color::rgb255(238, 102, 153), Color::rgb255(102, 153, 51), Color::rgb255(255, 190, 0)};
// WeChat, QQ, Qzone, Moments, Weibo.
const Color kChannels[5] = {Color::rgb255(26, 173, 25), Color::rgb255(18, 183, 245), Color::rgb255(255, 192, 0),
                            Color::rgb255(80, 200, 120), Color::rgb255(230, 22, 45)};

// Calls draw at once on an image whose pixel dimensions come from the size in points and the
// screen scale. When that gives no pixels the empty image is returned undrawn, so the pointer is
// never null.
std::shared_ptr<platform::Image> drawn(platform::Size size, const std::function<void(Canvas&)>& draw) {
  const double scale = platform::Screen::main().scale();
  auto image = std::make_shared<platform::Image>(platform::Image::pixelsFor(size.width, scale),
                                                 platform::Image::pixelsFor(size.height, scale), scale);
  if (image->isEmpty()) return image;
  Canvas canvas(*image);
  draw(canvas);
  return image;
}

// A tool of the shop: a rounded tile with a white mark that differs from tile to tile.
std::shared_ptr<platform::Image> toolIcon(long tag, platform::Size size) {
  return drawn(size, [tag, size](Canvas& c) {
    const double w = size.width, h = size.height;
    c.fillRoundedRect({0, 0, w, h}, w / 5, kTools[(tag - 1) % 9]);
    const Color white = Color::whiteColor();
    // Tags 1, 4 and 7 get a disc, 2, 5 and 8 a plus sign, and 3, 6 and 9 a rounded bar. Tags must
    // start at 1: tag 0 would index kTools with -1.
    switch ((tag - 1) % 3) {
      case 0: c.fillCircle({w / 2, h / 2}, w / 5, white); break;
      case 1: c.fillRect({w / 4, h / 2 - h / 16, w / 2, h / 8}, white); c.fillRect({w / 2 - w / 16, h / 4, w / 8, h / 2}, white); break;
      default: c.fillRoundedRect({w / 4, h / 3, w / 2, h / 3}, 3, white); break;
    }
  });
}

// A line of a goods page: a thumbnail, its name and, in red, its price.
std::shared_ptr<platform::Image> goodsLine(long tag, platform::Size size) {
  return drawn(size, [tag, size](Canvas& c) {
    const double h = size.height;
    c.fillRoundedRect({0, 0, h, h}, 3, kTools[(tag + 2) % 9]);
    // For a line of 200 by 24 the name bar starts 32 points in and is 110 wide for odd tags and 90
    // for even ones, so neighbouring lines differ.
    c.fillRect({h + 8, h / 6, size.width * (tag % 2 ? 0.55 : 0.45), h / 4}, kBar);
    c.fillRect({h + 8, h * 7 / 12, size.width * 0.22, h / 4}, kRed);
  });
}

// The goods that are shared: a bag on a light tile.
std::shared_ptr<platform::Image> goodsPicture(platform::Size size) {
  return drawn(size, [size](Canvas& c) {
    const double w = size.width, h = size.height;
    c.fillRoundedRect({0, 0, w, h}, 8, Color::rgb255(243, 244, 245));
    // The ring goes first and the bag covers its lower part, which leaves a handle: in a 100-point
    // picture the ring is centred at 38 with radius 14, and the bag begins at 40.
    c.strokeCircle({w / 2, h * 0.38}, w * 0.14, 4, kRed);
    c.fillRoundedRect({w * 0.25, h * 0.4, w * 0.5, h * 0.4}, 6, kRed);
  });
}

// Tags 1 to 5 take the colours of kChannels in order. The white centre has 0.4 of the radius, 8 of
// 20 points in a 40-point icon.
std::shared_ptr<platform::Image> channelIcon(long tag, platform::Size size) {
  return drawn(size, [tag, size](Canvas& c) {
    const double r = size.width / 2;
    c.fillCircle({r, r}, r, kChannels[(tag - 1) % 5]);
    c.fillCircle({r, r}, r / 2.5, Color::whiteColor());
  });
}

// The line from a point of the goods picture's foot to the top of an icon, in a view that spans it.
std::shared_ptr<platform::ImageView> lineView(platform::Point from, platform::Point to) {
  // The extra point on each side gives a vertical line a box with some width. Tag 3 is such a
  // case: both ends are at x 160, so the box runs from 159 to 161. The end point must lie below
  // the start, or the height is not positive.
  const Rect box(std::min(from.x, to.x) - 1, from.y, std::abs(to.x - from.x) + 2, to.y - from.y);
  auto view = std::make_shared<platform::ImageView>(box);
  view->setImage(drawn(box.size, [from, to, box](Canvas& c) {
    c.strokePolyline({{from.x - box.x(), 0}, {to.x - box.x(), box.height()}}, 0.5, kLine);
  }));
  view->setAlpha(0);
  return view;
}

// The pieces the pages' artwork places; a 320-point design.
std::shared_ptr<platform::ImageView> piece(platform::View& parent, long tag, platform::Rect frame) {
  auto view = std::make_shared<platform::ImageView>(frame);
  view->setTag(tag);
  view->setAlpha(0);
  parent.addSubview(view);
  return view;
}

// Shrinks the piece to its centre, then lets it spring back to its size, opaque.
void pop(const std::shared_ptr<platform::View>& view, double duration, double delay) {
  const auto former = view->frame();
  // Set outside the animation block, so this is where the animation starts and the frame set
  // inside it is where it ends.
  view->setFrame({former.midX(), former.midY(), 0, 0});
  platform::View::animate(duration, [view, former] {
    view->setAlpha(1);
    view->setFrame(former);
  }, {}, delay);
}

}  // namespace

std::shared_ptr<MZShowcaseView> MZShowcaseView::make(platform::Rect frame) {
  std::shared_ptr<MZShowcaseView> view(new MZShowcaseView(frame));
  for (long tag = 1; tag <= 9; ++tag) {
    // Three columns at 40, 130 and 220 leave 40 points free on either side of a 320-point width.
    // Tag 5 is column 1 of row 1, at 130, 110.
    auto icon = piece(*view, tag, {40.0 + static_cast<double>((tag - 1) % 3) * 90, 20.0 + static_cast<double>((tag - 1) / 3) * 90, 60, 60});
    icon->setImage(toolIcon(tag, icon->frame().size));
  }
  return view;
}

void MZShowcaseView::willMoveToSuperview(platform::View* newSuperview) {
  // The base class goes first: pop takes an icon's current frame as its target, so the icons must
  // already be scaled.
  AutoExtendView::willMoveToSuperview(newSuperview);
  TagArray = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  scheduled_.clear();
  if (!newSuperview) {
    // Transparent again, so a showcase built anew animates again.
    for (long tag : TagArray) {
      if (auto icon = viewWithTag(tag)) icon->setAlpha(0);
    }
    return;
  }
  showNext(0);
}

// Schedules the remaining icons in one pass. Each draw removes its tag from TagArray, so no icon
// pops twice and the loop ends. The gaps shrink slightly: from 0 the starts are 0, 0.1, about
// 0.199 and about 0.297 seconds.
void MZShowcaseView::showNext(double delay) {
  static thread_local std::mt19937 random{std::random_device{}()};
  while (!TagArray.empty()) {
    const auto index = random() % TagArray.size();
    const long tag = TagArray[index];
    TagArray.erase(TagArray.begin() + static_cast<std::ptrdiff_t>(index));
    if (auto icon = viewWithTag(tag)) pop(icon, 0.2, delay);
    scheduled_.emplace_back(tag, delay);
    delay += 1 / (delay + 10);
  }
}

std::shared_ptr<MZGuidProductView> MZGuidProductView::make(platform::Rect frame, const std::vector<long>& tags) {
  std::shared_ptr<MZGuidProductView> view(new MZGuidProductView(frame));
  for (long tag : tags) {
    auto line = piece(*view, tag, {60, 20.0 + static_cast<double>(tag) * 30, 200, 24});
    line->setImage(goodsLine(tag, line->frame().size));
  }
  return view;
}

void MZGuidProductView::willMoveToSuperview(platform::View* newSuperview) {
  AutoExtendView::willMoveToSuperview(newSuperview);
  if (!newSuperview) return;
  delay = 0;
  for (long tag = 1; tag <= 8; ++tag) {
    auto view = viewWithTag(tag);
    // A tag left out of make is skipped before the delay grows, so it leaves no pause.
    if (!view) continue;
    // The starts are 0.25, about 0.485 and about 0.708 seconds, each gap a little shorter than the
    // one before.
    delay += 1 / (delay + 4);
    const bool slides = tag >= 4;
    // The line is moved right before the animation and back by the same 136 inside it, so it ends
    // at its scaled place.
    if (slides) view->setFrame(view->frame().offsetBy(136, 0));
    platform::View::animate(0.3, [view, slides] {
      if (slides) view->setFrame(view->frame().offsetBy(-136, 0));
      view->setAlpha(1);
    }, {}, delay);
  }
}

std::shared_ptr<MZGuidShareView> MZGuidShareView::make(platform::Rect frame) {
  std::shared_ptr<MZGuidShareView> view(new MZGuidShareView(frame));
  view->goodImgView = piece(*view, 0, {110, 20, 100, 100});
  view->goodImgView->setImage(goodsPicture(view->goodImgView->frame().size));
  for (long tag = 1; tag <= 5; ++tag) {
    // Five icons 62 points apart run from 16 to 304, which leaves 16 points on either side of the
    // 320-point design.
    auto icon = piece(*view, tag, {16.0 + static_cast<double>(tag - 1) * 62, 200, 40, 40});
    icon->setImage(channelIcon(tag, icon->frame().size));
    const auto goods = view->goodImgView->frame();
    // The starting points spread 20 points apart around the middle of the goods picture: the line
    // for tag 1 runs from 120, 120 to 36, 200.
    auto line = lineView({goods.midX() + static_cast<double>(tag - 3) * 20, goods.maxY()}, {icon->frame().midX(), icon->frame().y()});
    // Index 0 keeps the lines beneath the goods picture and the icons.
    view->insertSubview(line, 0);
    view->lines_.push_back(line);
  }
  return view;
}

void MZGuidShareView::didMoveToWindow() {
  AutoExtendView::didMoveToWindow();
  // This hook also runs when the view leaves its window, hence the window check; started_ limits
  // the entry to once per view.
  if (window() && !started_) startAnimation();
}

void MZGuidShareView::startAnimation() {
  started_ = true;
  std::weak_ptr<MZGuidShareView> weak = std::static_pointer_cast<MZGuidShareView>(shared_from_this());
  auto goods = goodImgView;
  platform::View::animate(0.2, [goods] { goods->setAlpha(1); }, [weak](bool) {
    double delay = 0;
    auto self = weak.lock();
    for (long tag = 1; tag <= 5; ++tag) {
      // The first line starts at 0.25 s and its icon pops at 0.75 s; the second pair follows at
      // about 0.485 and 0.985 s, counted from the end of the goods fade.
      delay += 1 / (delay + 4);
      // The line grows in the 0.5 s before its icon pops.
      if (self && static_cast<std::size_t>(tag) <= self->lines_.size()) {
        auto line = self->lines_[static_cast<std::size_t>(tag - 1)];
        platform::View::animate(0.5, [line] { line->setAlpha(1); }, {}, delay);
      }
      // Each icon pops once the line to it has been drawn (0.5 s after its start).
      const auto after = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(delay + 0.5));
      // The scheduled call holds a weak pointer, so a picture swapped out meanwhile is not kept
      // alive and its icons are left alone.
      platform::RunLoop::main().schedule(after, [weak, tag] {
        if (auto self = weak.lock()) self->animationDidStop(tag);
      });
    }
  });
}

// Called by the run loop timer set in startAnimation. The wait is already over by then, so the pop
// has no delay of its own.
void MZGuidShareView::animationDidStop(long tag) {
  if (auto icon = viewWithTag(tag)) pop(icon, 0.3, 0);
}

std::shared_ptr<AutoExtendView> buildGuideView(long page, platform::Rect frame) {
  switch (page) {
    case 0: return MZShowcaseView::make(frame);
    case 1: return MZGuidProductView::make(frame, {1, 2, 3, 4, 5, 6, 7, 8});
    case 2: return MZGuidShareView::make(frame);
    default: return nullptr;
  }
}
