#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"

namespace platform {

class GestureRecognizer;
class ViewController;
class Window;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

// The base of the headless view tree. Frames are in the superview's coordinates, bounds in the
// view's own (a scroll view moves its bounds' origin to scroll). Everything runs on the main loop.
class View : public std::enable_shared_from_this<View> {
 public:
  // Autoresizing bits: the margins and sizes that follow a change of the superview's size.
  static constexpr unsigned kFlexibleLeftMargin = 1u << 0;
  static constexpr unsigned kFlexibleWidth = 1u << 1;
  static constexpr unsigned kFlexibleRightMargin = 1u << 2;
  static constexpr unsigned kFlexibleTopMargin = 1u << 3;
  static constexpr unsigned kFlexibleHeight = 1u << 4;
  static constexpr unsigned kFlexibleBottomMargin = 1u << 5;

  View() = default;
  explicit View(Rect frame) : frame_(frame) {}
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  virtual ~View() = default;

  // --- geometry
  Rect frame() const { return frame_; }
  virtual void setFrame(Rect frame);
  Rect bounds() const { return Rect(boundsOrigin_, frame_.size); }
  void setBounds(Rect bounds);
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point c) { setFrame(Rect(c.x - frame_.width() * 0.5, c.y - frame_.height() * 0.5, frame_.width(), frame_.height())); }

  // --- hierarchy
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void insertSubviewBelow(std::shared_ptr<View> view, const View& sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View& sibling);
  void bringSubviewToFront(const View& view);
  void sendSubviewToBack(const View& view);
  void removeFromSuperview();
  // True for the view itself too.
  bool isDescendantOf(const View& ancestor) const;
  // Depth first, the view itself first.
  std::shared_ptr<View> viewWithTag(long tag);
  std::shared_ptr<Window> window() const;

  // --- looks
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden) { hidden_ = hidden; }
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a; }
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(std::optional<Color> c) { backgroundColor_ = c; }
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clip) { layer_->setMasksToBounds(clip); }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
  // What the view is to a reader who cannot see its colours: a view drawn as the chosen one of its
  // row of choices (a state shown in an accent colour) says so here.
  bool isAccessibilitySelected() const { return accessibilitySelected_; }
  void setAccessibilitySelected(bool on) { accessibilitySelected_ = on; }
  std::optional<Color> tintColor() const;
  void setTintColor(std::optional<Color> c) { tintColor_ = c; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  // When this view's size changes, each subview's flexible parts on an axis share the change in
  // proportion to their sizes (evenly while they are all 0); its fixed parts keep their lengths.
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
  Layer& layer() { return *layer_; }
  const Layer& layer() const { return *layer_; }
  // Shown on screen: not hidden, not transparent, and the same for every ancestor.
  bool isVisibleInTree() const;
  // A person's touch can reach it: shown, and neither it nor an ancestor has interaction off.
  bool takesTouchesInTree() const;

  // --- layout
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view, then its subviews, wherever a layout is pending.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  // True while this view's layoutSubviews runs.
  bool isLayingOut() const { return layingOut_; }
  // The size the view would like within `size`; plain views keep their own.
  virtual Size sizeThatFits(Size size) const {
    (void)size;
    return frame_.size;
  }
  void sizeToFit();
  Size intrinsicSize() const { return sizeThatFits({0, 0}); }

  // --- coordinates
  // A rect in this view's coordinates expressed in `other`'s (null: the window's, or the root's).
  Rect convertRect(Rect rect, const View* other) const;
  Point convertPoint(Point point, const View* other) const;
  Rect convertRectToWindow(Rect rect) const { return convertRect(rect, nullptr); }
  // The view a finger at a point of this view's coordinates meets, as the phone finds it: the
  // deepest one there, later subviews first. A hidden view, one below 0.01 alpha or with touches
  // off meets nothing, and a point outside a view (`pointInside`) meets nothing inside it.
  std::shared_ptr<View> hitTest(Point point);
  // The same below this view's own checks: the subview the point meets, else null (content a
  // list scrolls under a finger before it touches).
  std::shared_ptr<View> hitTestSubviews(Point point);
  // Whether a touch at a point of this view's coordinates lies in it: its bounds. A view that must
  // let touches through where it shows nothing (a toast) answers no there.
  virtual bool pointInside(Point point) const { return bounds().contains(point); }

  // --- responder chain
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Resigns the first responder when it lies in this view's tree.
  bool endEditing(bool force = true);
  // The controller whose root view this is (the next responder), if any.
  std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }

  // --- gestures
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // --- drawing
  // Draws the view's own content into its bounds (the canvas is already in view coordinates).
  virtual void draw(Canvas& canvas) const;
  // Draws over the subviews, under the border (a table row's separator lies above its content).
  virtual void drawOverSubviews(Canvas& canvas) const;
  // Renders the view and everything in it; scale 0 takes the screen's.
  std::shared_ptr<Image> renderImage(double scale = 0) const;
  void renderInto(Canvas& canvas) const;

  // Text inputs raise the keyboard when they become first responder.
  virtual bool usesKeyboard() const { return false; }
  // The bar shown above the keyboard while this view holds it.
  virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }

  // --- reading the screen
  // The text a person reads on this view (a label's text, a button's current title...).
  virtual std::string displayedText() const { return {}; }
  // Per-instance values that extensions attach under keys of their own.
  std::map<std::string, std::any>& attachments() { return attachments_; }
  const std::map<std::string, std::any>& attachments() const { return attachments_; }

  // --- animation
  // Runs `animations` after `delay` (at once without one), its final state taken at once (what tests
  // read and the screen draws), then `completion(true)` `duration` later, on the main loop's clock.
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool)> completion = {}, double delay = 0);

 protected:
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View& subview) { (void)subview; }
  virtual void willRemoveSubview(View& subview) { (void)subview; }
  // Called when the bounds' origin moves (scrolling).
  virtual void boundsOriginDidChange() {}
  // Lays the view out now, unless its layoutSubviews is already running: a subclass's layout
  // may read parts whose accessors lay the view out, and must not re-enter itself.
  void layoutNow();

 private:
  friend class ViewController;
  void attach(std::shared_ptr<View> view, std::size_t index);
  void resizeSubviews(Size oldSize);
  void resizeWithOldSuperviewSize(Size oldSize, Size newSize);
  void notifyWindowChange(Window* newWindow, bool before);
  std::size_t indexOf(const View& v) const;

  Rect frame_;
  Point boundsOrigin_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  long tag_ = 0;
  bool hidden_ = false;
  double alpha_ = 1;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  bool userInteractionEnabled_ = true;
  bool accessibilitySelected_ = false;
  bool needsLayout_ = true;
  bool layingOut_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  unsigned autoresizingMask_ = 0;
  std::shared_ptr<Layer> layer_ = std::make_shared<Layer>();
  std::weak_ptr<ViewController> controller_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::map<std::string, std::any> attachments_;
};

// Finds views in a tree, depth first in subview order.
template <class T>
std::vector<std::shared_ptr<T>> findViews(const std::shared_ptr<View>& root) {
  std::vector<std::shared_ptr<T>> out;
  if (!root) return out;
  if (auto t = std::dynamic_pointer_cast<T>(root)) out.push_back(t);
  for (const auto& s : root->subviews()) {
    auto more = findViews<T>(s);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

}  // namespace platform
