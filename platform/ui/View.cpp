/*
 * Carries out the view tree: geometry, attaching and detaching, layout, hit testing, coordinate
 * conversion and drawing into an image. A view owns its subviews through shared pointers and they
 * link back weakly, so tint, visibility and window lookups climb those links. Changes of size and
 * new subviews mark a view for layout, which layoutIfNeeded carries out later. Drawing and hit
 * testing enter a subview by the same offset, its frame's origin less its bounds' origin, but
 * drawing goes through the subviews first to last and hit testing last to first.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawRecorder.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

// A move alone leaves layout and subviews as they are, since their frames are relative to this
// view. The new frame is stored first because resizeSubviews reads it as the new size.
void View::setFrame(Rect frame) {
  const Size old = frame_.size;
  frame_ = frame;
  if (frame.size != old) {
    needsLayout_ = true;
    resizeSubviews(old);
  }
}

// A new size is written straight to the frame, without the virtual setFrame. A frame of (10, 10,
// 100, 50) given bounds 60 wide and 50 high keeps its centre (60, 35) and becomes (30, 10, 60,
// 50). The origin hook runs last, so it sees the new size and the subviews already resized.
void View::setBounds(Rect bounds) {
  const bool moved = bounds.origin != boundsOrigin_;
  const Size old = frame_.size;
  if (bounds.size != old) {
    // The centre stays where it is when the bounds change size.
    const Point c = center();
    frame_ = Rect(c.x - bounds.width() * 0.5, c.y - bounds.height() * 0.5, bounds.width(), bounds.height());
    needsLayout_ = true;
  }
  boundsOrigin_ = bounds.origin;
  if (bounds.size != old) resizeSubviews(old);
  if (moved) boundsOriginDidChange();
}

namespace {

// One axis of a subview: its leading margin and length after the superview's length moved by
// `delta`; the trailing margin is what is left.
std::pair<double, double> resizeAxis(double delta, double lead, double length, double trail, bool flexLead,
                                     bool flexLength, bool flexTrail) {
  // With a delta of 100, a flexible length of 150 and a flexible trailing margin of 50, the length
  // gains 75 and the margin 25. A negative margin weighs nothing; when no flexible part has any
  // weight, each takes an equal part of the delta. The length stops at 0 when the superview
  // shrinks too far.
  const int count = int(flexLead) + int(flexLength) + int(flexTrail);
  if (count == 0 || delta == 0) return {lead, length};
  auto weight = [](bool flexible, double v) { return flexible ? std::max(0.0, v) : 0.0; };
  const double total = weight(flexLead, lead) + weight(flexLength, length) + weight(flexTrail, trail);
  auto share = [&](bool flexible, double v) {
    if (!flexible) return 0.0;
    return total > 0 ? delta * weight(true, v) / total : delta / count;
  };
  return {lead + share(flexLead, lead), std::max(0.0, length + share(flexLength, length))};
}

}  // namespace

void View::resizeSubviews(Size oldSize) {
  // Loops over a copy, because setFrame is virtual and an override may change the list of
  // subviews.
  for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->resizeWithOldSuperviewSize(oldSize, frame_.size);
}

void View::resizeWithOldSuperviewSize(Size oldSize, Size newSize) {
  const unsigned m = autoresizingMask_;
  if (m == 0) return;
  const Rect f = frame_;
  const auto [x, w] = resizeAxis(newSize.width - oldSize.width, f.x(), f.width(), oldSize.width - f.maxX(),
                                 m & kFlexibleLeftMargin, m & kFlexibleWidth, m & kFlexibleRightMargin);
  const auto [y, h] = resizeAxis(newSize.height - oldSize.height, f.y(), f.height(), oldSize.height - f.maxY(),
                                 m & kFlexibleTopMargin, m & kFlexibleHeight, m & kFlexibleBottomMargin);
  const Rect next(x, y, w, h);
  // Going through setFrame carries the change further down: a subview whose size changes resizes
  // its own subviews in turn.
  if (next != f) setFrame(next);
}

// Gives the number of subviews when the view is not among them, so callers can take the result as
// "not found" or as the position at the end.
std::size_t View::indexOf(const View& v) const {
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == &v) return i;
  }
  return subviews_.size();
}

void View::attach(std::shared_ptr<View> view, std::size_t index) {
  if (!view) return;
  // One walk up from here answers both whether the view is this view or one of its ancestors (it
  // cannot be put inside itself) and the window it joins: the root, when that is a window.
  std::shared_ptr<View> root;
  // Each step takes the next link before the current view is moved into the root, so the root ends
  // as the topmost ancestor and is held alive while its window is looked up.
  for (auto up = superview_.lock(); up;) {
    if (up == view) return;
    auto next = up->superview_.lock();
    root = std::move(up);
    up = std::move(next);
  }
  if (view.get() == this) return;
  Window* newWindow = root ? dynamic_cast<Window*>(root.get()) : nullptr;
  if (!newWindow) newWindow = dynamic_cast<Window*>(this);
  auto oldParent = view->superview();
  if (oldParent.get() == this) {
    // Re-inserting a subview only moves it in the order.
    subviews_.erase(subviews_.begin() + static_cast<long>(indexOf(*view)));
    // The index counts in the list without the view, and is clamped to it. Adding A again to A, B,
    // C asks for 3; after the erase only 2 is left, which gives B, C, A. No hierarchy hooks run
    // for such a move.
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    return;
  }
  // A view without a superview is in a window only when it is one.
  const bool windowChanges = (oldParent ? oldParent->window().get() : dynamic_cast<Window*>(view.get())) != newWindow;
  // The "will" hooks run while the old links stand, so a superview or window lookup inside them
  // still gives the old place. The "did" hooks wait until the new links are made.
  view->willMoveToSuperview(this);
  if (windowChanges) view->notifyWindowChange(newWindow, true);
  if (oldParent) {
    oldParent->willRemoveSubview(*view);
    auto& list = oldParent->subviews_;
    list.erase(list.begin() + static_cast<long>(oldParent->indexOf(*view)));
  }
  view->superview_ = weak_from_this();
  // A view adds its parts while it is being made, before a shared pointer owns it, as the phone's
  // views do in their init: the parts join its subviews, but their link up to it cannot be made
  // yet. Once it is placed (and so owned) they get it, so a walk up from them reaches the window.
  const auto adopt = [](const auto& self, View& parent) -> void {
    for (const auto& s : parent.subviews_) {
      // A subview that already has a living superview is passed over together with everything
      // below it.
      if (!s->superview_.expired()) continue;
      s->superview_ = parent.weak_from_this();
      self(self, *s);
    }
  };
  adopt(adopt, *view);
  // Clamped here as well, since the hooks above may have changed how many subviews there are.
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
  if (windowChanges) view->notifyWindowChange(newWindow, false);
  view->didMoveToSuperview();
  didAddSubview(*view);
  needsLayout_ = true;
}

void View::notifyWindowChange(Window* newWindow, bool before) {
  if (before) {
    // A first responder that leaves the window gives up the keyboard.
    if (isFirstResponder() && !newWindow) resignFirstResponder();
    willMoveToWindow(newWindow);
  } else {
    didMoveToWindow();
  }
  // A parent hears of the change before its subviews, in both passes. The copy lets a hook add or
  // remove subviews during the walk.
  for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->notifyWindowChange(newWindow, before);
}

void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { attach(std::move(view), index); }

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling) {
  const auto i = indexOf(sibling);
  attach(std::move(view), i);
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling) {
  const auto i = indexOf(sibling);
  // A view already lower in the same list leaves a gap when it is taken out, so the sibling's old
  // index is then the place just above it: A above B in A, B, C goes in at 1 and gives B, A, C. In
  // other cases the place is one past the sibling, or the end when the sibling is not here.
  if (view && view->superview().get() == this && indexOf(*view) < i) {
    attach(std::move(view), i);
  } else {
    attach(std::move(view), i == subviews_.size() ? i : i + 1);
  }
}

// Only the order changes: the view is then drawn last and met first by a touch. No hooks run and
// no layout is marked.
void View::bringSubviewToFront(const View& view) {
  const auto i = indexOf(view);
  if (i == subviews_.size()) return;
  auto v = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<long>(i));
  subviews_.push_back(std::move(v));
}

void View::sendSubviewToBack(const View& view) {
  const auto i = indexOf(view);
  if (i == subviews_.size()) return;
  auto v = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<long>(i));
  subviews_.insert(subviews_.begin(), std::move(v));
}

void View::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  // The parent's list may hold the last reference; without this one the erase would destroy the
  // view while its method still runs.
  auto keep = shared_from_this();
  // Read before the link is cut, since afterwards the window can no longer be reached and the
  // second notification would be missed.
  const bool hadWindow = window() != nullptr;
  willMoveToSuperview(nullptr);
  if (hadWindow) notifyWindowChange(nullptr, true);
  parent->willRemoveSubview(*this);
  auto& list = parent->subviews_;
  // Looked up only after the hooks have run, as they may have reordered the list or already taken
  // the view out of it.
  const auto i = parent->indexOf(*this);
  if (i < list.size()) list.erase(list.begin() + static_cast<long>(i));
  superview_.reset();
  if (hadWindow) notifyWindowChange(nullptr, false);
  didMoveToSuperview();
}

bool View::isDescendantOf(const View& ancestor) const {
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v == &ancestor) return true;
  }
  return false;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
  // Tags start at 0, so a search for 0 matches the first view that was never given one, which may
  // be this view itself.
  if (tag_ == tag) return shared_from_this();
  for (const auto& s : subviews_) {
    if (auto found = s->viewWithTag(tag)) return found;
  }
  return nullptr;
}

std::shared_ptr<Window> View::window() const {
  const View* cur = this;
  std::shared_ptr<View> root;
  while (auto parent = cur->superview_.lock()) {
    root = parent;
    cur = root.get();
  }
  if (!root) {
    // A plain view without a superview leaves here, before shared_from_this, which throws when no
    // shared pointer owns the view yet.
    if (!dynamic_cast<const Window*>(this)) return nullptr;
    root = std::const_pointer_cast<View>(shared_from_this());
  }
  return std::dynamic_pointer_cast<Window>(root);
}

// The nearest colour set on the way up wins. With none set the answer is system blue, so the
// result is never empty.
std::optional<Color> View::tintColor() const {
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v->tintColor_) return v->tintColor_;
  }
  return Color::systemBlue();
}

bool View::isVisibleInTree() const {
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    // Each alpha is judged by itself and not multiplied down the tree: a view at 0.1 inside
    // another at 0.1 still counts as shown.
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
  }
  return true;
}

bool View::takesTouchesInTree() const {
  if (!isVisibleInTree()) return false;
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (!v->userInteractionEnabled_) return false;
  }
  return true;
}

void View::layoutNow() {
  if (layingOut_) return;
  // Keeps the view alive should its own layout drop it from the tree. Locking the weak pointer
  // gives null for a view nothing owns yet, where shared_from_this would throw.
  auto keep = weak_from_this().lock();
  // Cleared before the layout runs, so a setNeedsLayout made during it stays pending for the next
  // pass.
  needsLayout_ = false;
  layingOut_ = true;
  // Resets the flag even when layoutSubviews throws; otherwise the view would never be laid out
  // again.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{layingOut_};
  layoutSubviews();
}

// The view goes first because its layout may resize its subviews, which marks them in time for
// this same pass. The walk goes down even when this view has nothing pending, since a deeper one
// may.
void View::layoutIfNeeded() {
  if (needsLayout_) layoutNow();
  for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->layoutIfNeeded();
}

void View::sizeToFit() {
  const Size s = sizeThatFits(frame_.size);
  setFrame(Rect(frame_.origin, s));
}

Point View::convertPoint(Point p, const View* other) const {
  const Rect r = convertRect(Rect(p, {0, 0}), other);
  return r.origin;
}

// Both views are brought to root coordinates and subtracted, which has meaning only when they
// share a root. A view at (10, 20) scrolled to (0, 100) in an unscrolled window turns its point
// (5, 110) into (15, 30). Nothing scales, so the size passes through unchanged.
Rect View::convertRect(Rect rect, const View* other) const {
  auto toRoot = [](const View* v, Point p) {
    while (auto parent = v->superview_.lock()) {
      p.x += v->frame_.x() - v->boundsOrigin_.x;
      p.y += v->frame_.y() - v->boundsOrigin_.y;
      v = parent.get();
    }
    // The root (a window) keeps its own coordinates.
    p.x -= v->boundsOrigin_.x;
    p.y -= v->boundsOrigin_.y;
    return p;
  };
  Point p = toRoot(this, rect.origin);
  if (other) {
    const Point o = toRoot(other, {0, 0});
    p.x -= o.x;
    p.y -= o.y;
  }
  return Rect(p, rect.size);
}

std::shared_ptr<View> View::hitTest(Point p) {
  if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(p)) return nullptr;
  if (auto hit = hitTestSubviews(p)) return hit;
  return shared_from_this();
}

std::shared_ptr<View> View::hitTestSubviews(Point p) {
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& s = *it;
    // Undoes the shift renderInto makes for a subview: one at y 50, scrolled by 200, receives the
    // superview's y 60 as 210.
    const Point q{p.x - s->frame_.x() + s->boundsOrigin_.x, p.y - s->frame_.y() + s->boundsOrigin_.y};
    if (auto hit = s->hitTest(q)) return hit;
  }
  return nullptr;
}

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  return Application::shared().makeFirstResponder(shared_from_this());
}

bool View::resignFirstResponder() {
  // Not holding the focus counts as success, so callers need not ask first.
  if (!isFirstResponder()) return true;
  Application::shared().responderResigned(*this);
  return true;
}

bool View::isFirstResponder() const { return Application::shared().firstResponder().get() == this; }

bool View::endEditing(bool force) {
  (void)force;
  auto fr = Application::shared().firstResponder();
  if (!fr || !fr->isDescendantOf(*this)) return false;
  // Uses the virtual resignFirstResponder, so a subclass that overrides it decides what is
  // returned here.
  return fr->resignFirstResponder();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time, so it leaves the former view's list before its
  // link is changed.
  if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(*recognizer);
  recognizer->setView(weak_from_this());
  gestures_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
  gestures_.erase(std::remove_if(gestures_.begin(), gestures_.end(), [&](const auto& g) { return g.get() == &recognizer; }),
                  gestures_.end());
}

void View::draw(Canvas&) const {}

void View::drawOverSubviews(Canvas&) const {}

namespace {
void drawLayerTree(Canvas& canvas, const Layer& layer) {
  if (layer.isHidden()) return;
  canvas.save();
  canvas.setAlpha(canvas.alpha() * layer.opacity());
  const Rect f = layer.frame();
  if (layer.backgroundColor()) canvas.fillRoundedRect(f, layer.cornerRadius(), *layer.backgroundColor());
  if (layer.contents()) canvas.drawImage(*layer.contents(), f);
  if (layer.borderWidth() > 0) {
    const double w = layer.borderWidth();
    // The border is drawn half its width inside the edge so that it stays within the frame: a
    // width of 4 on a 100-wide layer strokes a 96-wide rect from x 2, and a corner radius of 8
    // becomes 6.
    canvas.strokeRoundedRect(Rect(f.x() + w / 2, f.y() + w / 2, f.width() - w, f.height() - w),
                             std::max(0.0, layer.cornerRadius() - w / 2), w, layer.borderColor());
  }
  // Sublayer frames are relative to this layer, so the canvas moves only after the layer's own
  // parts are drawn. Sublayers thus lie over its border, and its opacity dims them too.
  canvas.translate(f.x(), f.y());
  for (const auto& s : layer.sublayers()) drawLayerTree(canvas, *s);
  canvas.restore();
}
}  // namespace

namespace {

std::vector<std::uint8_t> pixelsOf(const Image& image) {
  // Four bytes a pixel, copied as one run from the first. An image without pixels gives an empty
  // copy, which layOver takes as nothing to do.
  const auto bytes = static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
  if (bytes == 0) return {};
  return std::vector<std::uint8_t>(image.pixelBytes(0, 0), image.pixelBytes(0, 0) + bytes);
}

// Each pixel drawn since `under` was taken goes from what lay under it towards what was drawn by
// `alpha`, in premultiplied values: what was drawn, as one layer at that alpha over what lay under it.
void layOver(Image& image, const std::vector<std::uint8_t>& under, double alpha) {
  if (under.empty()) return;
  std::uint8_t* px = image.pixelBytes(0, 0);
  for (std::size_t i = 0; i + 3 < under.size(); i += 4) {
    // A pixel with the same four bytes needs no mixing, and skipping it keeps rounding from
    // altering what the view did not touch.
    if (std::equal(px + i, px + i + 4, under.begin() + static_cast<std::ptrdiff_t>(i))) continue;
    const double underAlpha = under[i + 3] / 255.0, drawnAlpha = px[i + 3] / 255.0;
    const double outAlpha = underAlpha + alpha * (drawnAlpha - underAlpha);
    for (std::size_t c = 0; c < 3; ++c) {
      const double below = under[i + c] / 255.0 * underAlpha;
      const double drawn = px[i + c] / 255.0 * drawnAlpha;
      const double out = below + alpha * (drawn - below);
      // Colours are stored unmultiplied, so the mix is divided by its alpha again, and a wholly
      // clear result becomes 0 instead of dividing by zero. Opaque black drawn over opaque white
      // at alpha 0.5 gives 0.5 × 255, rounded to 128.
      px[i + c] = static_cast<std::uint8_t>(std::lround(outAlpha > 0 ? std::clamp(out / outAlpha, 0.0, 1.0) * 255 : 0));
    }
    px[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(outAlpha, 0.0, 1.0) * 255));
  }
}

}  // namespace

void View::renderInto(Canvas& canvas) const {
  if (hidden_ || alpha_ <= 0) return;
  // A half-transparent view holding others is drawn whole, then laid over what lies under it at
  // its alpha, as the phone composites it: its overlapping parts do not show through each other.
  // The drawing recorded for the witness keeps each layer at the view's strength, which is what it
  // judges each paint by.
  const bool group = alpha_ < 1 && !subviews_.empty() && !drawRecorderFor(canvas.target());
  std::vector<std::uint8_t> under;
  // Must be taken before the first paint, the shadow included, or layOver could not tell the
  // view's drawing from what lay beneath.
  if (group) under = pixelsOf(canvas.target());
  canvas.save();
  // A group leaves the canvas alpha alone, because layOver applies the view's alpha at the end;
  // doing both would fade it twice.
  if (!group) canvas.setAlpha(canvas.alpha() * alpha_);
  const Rect b = bounds();
  const double radius = layer_->cornerRadius();
  // Painted before the clips are set, since the view's own bounds would otherwise cut off the part
  // that falls outside.
  if (layer_->shadowColor() && layer_->shadowOpacity() > 0) {
    const auto sc = *layer_->shadowColor();
    canvas.fillRoundedRect(b.offsetBy(layer_->shadowOffset().width, layer_->shadowOffset().height), radius,
                           sc.withAlpha(sc.alpha * layer_->shadowOpacity()));
  }
  if (const auto& mask = layer_->mask()) canvas.clip(mask->frame().offsetBy(b.x(), b.y()), mask->cornerRadius(), mask->maskedCorners());
  if (clipsToBounds()) canvas.clip(b, radius);
  auto* recorder = drawRecorderFor(canvas.target());
  if (recorder) recorder->enter(this, b.offsetBy(canvas.translation().x, canvas.translation().y), clipsToBounds() || layer_->mask());
  if (backgroundColor_) canvas.fillRoundedRect(b, radius, *backgroundColor_);
  if (layer_->contents()) canvas.drawImage(*layer_->contents(), b);
  draw(canvas);
  {
    canvas.save();
    // Layer frames count from the visible corner, so the bounds' origin is added back: the
    // sublayers stay put while the subviews below scroll.
    canvas.translate(b.x(), b.y());
    for (const auto& s : layer_->sublayers()) drawLayerTree(canvas, *s);
    canvas.restore();
  }
  for (const auto& s : subviews_) {
    canvas.save();
    // After this shift the canvas is in the subview's own coordinates, where its visible corner is
    // its bounds' origin and not zero.
    canvas.translate(s->frame_.x() - s->boundsOrigin_.x, s->frame_.y() - s->boundsOrigin_.y);
    s->renderInto(canvas);
    canvas.restore();
  }
  drawOverSubviews(canvas);
  if (layer_->borderWidth() > 0) {
    const double w = layer_->borderWidth();
    canvas.strokeRoundedRect(Rect(b.x() + w / 2, b.y() + w / 2, b.width() - w, b.height() - w), std::max(0.0, radius - w / 2), w,
                             layer_->borderColor());
  }
  if (recorder) recorder->leave(this);
  canvas.restore();
  // Runs on the target's pixels once everything is drawn, border and subviews included, so the
  // whole group fades as one.
  if (group) layOver(canvas.target(), under, alpha_);
}

std::shared_ptr<Image> View::renderImage(double scale) const {
  const double s = scale > 0 ? scale : Screen::main().scale();
  auto image = std::make_shared<Image>(Image::pixelsFor(frame_.width(), s), Image::pixelsFor(frame_.height(), s), s);
  Canvas canvas(*image);
  // Puts the visible corner at the image's first pixel, whatever the scroll position or the view's
  // place in its superview. No pending layout is run here, so callers that need one call
  // layoutIfNeeded first.
  canvas.translate(-boundsOrigin_.x, -boundsOrigin_.y);
  renderInto(canvas);
  return image;
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion,
                   double delay) {
  const auto after = [](double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
  };
  // The duration counts from when the changes were made: a delay of 0.5 and a duration of 0.3
  // bring the completion about 0.8 seconds after the call. Even a duration of 0 goes through the
  // run loop.
  const auto complete = [after, duration](std::function<void(bool)> done) {
    if (!done) return;
    RunLoop::main().schedule(after(duration), [done = std::move(done)] { done(true); });
  };
  if (delay <= 0) {
    if (animations) animations();
    complete(std::move(completion));
    return;
  }
  // A delayed change waits for its delay: until then the view shows what it showed (a toast
  // resting before it fades is still dark).
  RunLoop::main().schedule(after(delay), [animations, completion = std::move(completion), complete]() mutable {
    if (animations) animations();
    complete(std::move(completion));
  });
}

}  // namespace platform
