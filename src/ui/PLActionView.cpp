/*
 * Runs the life of the overlay: build a panel, place it at the bottom edge, record the animations
 * on the layers, then report one choice and detach. A tap outside the panel and a choice inside it
 * both start the dismissal first and then inform the delegate and the completion block. The flag
 * dismissing_ ties the steps together: it blocks a second report, and a new show clears it so that
 * a pending dismissal leaves the overlay alone. Detaching releases the panel, so each further show
 * needs a new one.
 */
#include "ui/PLActionView.h"

#include <map>

#include "platform/foundation/Log.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/PLActionGridView.h"
#include "ui/PLActionSheet.h"

using namespace platform;

namespace {

using AnimationTable = std::map<std::string, PLLayerAnimationGroup>;

// How dark the overlay dims the screen behind its panel.
constexpr double kDimmedAlpha = 0.4;

}  // namespace

PLActionView::~PLActionView() {
  // An overlay built straight through the inherited constructor, without init, has no recognizer
  // to remove.
  if (tapGesture_) removeGestureRecognizer(*tapGesture_);
}

std::shared_ptr<PLActionView> PLActionView::init() {
  auto overlay = std::make_shared<PLActionView>(Screen::main().bounds());
  overlay->tapGesture_ = std::make_shared<TapGestureRecognizer>();
  // The overlay owns the recognizer and the recognizer owns this action, so a strong pointer here
  // would form a cycle and keep the overlay alive for good.
  std::weak_ptr<PLActionView> weak = overlay;
  overlay->tapGesture_->addAction([weak](GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->tapAction(recognizer);
  });
  overlay->tapGesture_->setDelegate(std::static_pointer_cast<GestureRecognizerDelegate>(overlay));
  overlay->addGestureRecognizer(overlay->tapGesture_);
  return overlay;
}

std::shared_ptr<PLActionView> PLActionView::initWithDelegate(std::weak_ptr<PLActionViewDelegate> delegate) {
  auto overlay = init();
  overlay->setDelegate(std::move(delegate));
  return overlay;
}

std::shared_ptr<PLActionView> PLActionView::initWithCompletionBlock(CompletionBlock completionBlock) {
  auto overlay = init();
  overlay->setCompletionBlock(std::move(completionBlock));
  return overlay;
}

PLActionContentView::ActionBlock PLActionView::reportingBlock() {
  // The panel holds this block and the overlay holds the panel, hence the weak pointer. The
  // overlay must already be owned by a shared_ptr, or shared_from_this throws.
  std::weak_ptr<PLActionView> weak = std::static_pointer_cast<PLActionView>(shared_from_this());
  return [weak](long index) {
    if (auto self = weak.lock()) self->clickedItemAtIndex(index);
  };
}

void PLActionView::showGridViewWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                         const std::vector<std::shared_ptr<Image>>& images) {
  auto grid = PLActionGridView::initWithTitle(title, itemTitles, images);
  grid->setUseBigGridStyle(useBigGridStyle_);
  grid->setRoundedTopCorner(roundedTopCorner_);
  grid->setActionBlock(reportingBlock());
  contentView_ = grid;
  showWithAnimation(true);
}

void PLActionView::showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                      const std::vector<std::optional<std::string>>& itemSubTitles,
                                      const std::vector<std::shared_ptr<Image>>& images) {
  // The settings are copied into a fresh sheet, so changing them on the overlay afterwards does
  // not reach the sheet on screen.
  auto sheet = PLActionSheet::initWithTitle(title, itemTitles, itemSubTitles, images);
  sheet->setRoundedTopCorner(roundedTopCorner_);
  sheet->setSelectedItemIndex(selectedItemIndex_);
  sheet->setAccessoryType(accessoryType_);
  sheet->setShowCancelButton(showCancelButton_);
  sheet->setSelectedBackgroundColor(selectedBackgroundColor_);
  sheet->setAllowsSelection(allowsSelection_);
  sheet->setActionBlock(reportingBlock());
  contentView_ = sheet;
  showWithAnimation(true);
}

const PLLayerAnimation& PLActionView::dimingAnimation() {
  // Built on first use and not reassigned later, so the returned reference stays valid as long as
  // the overlay lives.
  if (!dimingAnimation_) dimingAnimation_ = PLLayerAnimation{"backgroundColor", 0, kDimmedAlpha};
  return *dimingAnimation_;
}

const PLLayerAnimation& PLActionView::lightingAnimation() {
  if (!lightingAnimation_) lightingAnimation_ = PLLayerAnimation{"backgroundColor", kDimmedAlpha, 0};
  return *lightingAnimation_;
}

PLLayerAnimationGroup PLActionView::showContentAnimationFromYOffset(double offset) const {
  // The panel already has its final frame, and the shift is relative to it. With an offset of 300
  // it starts 300 points lower, just below the screen edge, and ends at 0.
  PLLayerAnimationGroup group{{"transform.translation.y", static_cast<float>(offset), 0}};
  if (useScaleAnimation_) group.push_back({"transform.scale", 0.9, 1.0});
  return group;
}

PLLayerAnimationGroup PLActionView::dismissContentAnimationToYOffset(double offset) const {
  PLLayerAnimationGroup group{{"transform.translation.y", 0, static_cast<float>(offset)}};
  if (useScaleAnimation_) group.push_back({"transform.scale", 1.0, 0.9});
  return group;
}

void PLActionView::addAnimation(Layer& layer, const std::string& key, PLLayerAnimationGroup group) {
  auto& slot = layer.attachments()[kAnimationsAttachment];
  // A new slot is an empty std::any, and the cast below would throw on it. Storing under a key
  // that exists replaces the earlier group.
  if (!slot.has_value()) slot = AnimationTable{};
  std::any_cast<AnimationTable&>(slot)[key] = std::move(group);
}

PLLayerAnimationGroup PLActionView::animations(Layer& layer, const std::string& key) {
  // Uses find rather than the index operator, which would insert an empty slot and make the cast
  // throw on a layer without animations.
  auto it = layer.attachments().find(kAnimationsAttachment);
  if (it == layer.attachments().end()) return {};
  const auto& table = std::any_cast<const AnimationTable&>(it->second);
  auto found = table.find(key);
  return found == table.end() ? PLLayerAnimationGroup{} : found->second;
}

void PLActionView::showWithAnimation(bool animated) {
  auto window = Application::shared().keyWindow();
  if (!window || !contentView_) {
    logWarning(window ? "action view: nothing to show" : "action view: no key window to show in");
    return;
  }
  // Cancels a dismissal still under way: its completion checks this flag and then leaves the
  // overlay in place.
  dismissing_ = false;
  window->addSubview(shared_from_this());
  addSubview(contentView_);
  // Layout has to run before the bounds are read, since the panel's height decides where it goes.
  // In an overlay 800 high, a panel 300 high gets y = 500 and so touches the bottom edge.
  contentView_->setNeedsLayout();
  contentView_->layoutIfNeeded();
  const Rect panel = contentView_->bounds();
  contentView_->setFrame(Rect(0, bounds().height() - panel.height(), panel.width(), panel.height()));
  dimmed_ = animated;
  if (animated) {
    addAnimation(layer(), kDimingKey, {dimingAnimation()});
    addAnimation(contentView_->layer(), kShowContentKey, showContentAnimationFromYOffset(panel.height()));
  }
}

void PLActionView::draw(Canvas& canvas) const {
  View::draw(canvas);
  if (dimmed_) canvas.fillRect(bounds(), Color::black().withAlpha(kDimmedAlpha));
}

void PLActionView::detach() {
  if (contentView_) contentView_->removeFromSuperview();
  removeFromSuperview();
  // With the panel gone, showWithAnimation logs a warning and returns until a new content view is
  // set.
  contentView_.reset();
  dismissing_ = false;
  dimmed_ = false;
}

void PLActionView::dismissWithAnimation(bool animated) {
  if (!superview()) return;
  // This comes before the dismissing_ check, so an unanimated call can cut a running slide short.
  // The slide's completion then finds the flag cleared and does nothing.
  if (!animated) {
    detach();
    return;
  }
  if (dismissing_) return;
  dismissing_ = true;
  // The lighting ends clear, and the screen shows an animation's end at once.
  dimmed_ = false;
  const double height = contentView_ ? contentView_->bounds().height() : 0;
  addAnimation(layer(), kLightingKey, {lightingAnimation()});
  if (contentView_) addAnimation(contentView_->layer(), kDismissContentKey, dismissContentAnimationToYOffset(height));
  // The strong pointer keeps the overlay alive until the slide is over, even if the caller lets go
  // of it. The animation block is empty because the call serves here for its timed completion.
  auto self = std::static_pointer_cast<PLActionView>(shared_from_this());
  View::animate(kAnimationDuration, {}, [self](bool) {
    // A show that came meanwhile keeps the overlay.
    if (self->dismissing_) self->detach();
  });
}

void PLActionView::clickedItemAtIndex(long index) {
  if (dismissing_ || !superview()) return;
  // The delegate or the block may drop the last outside reference to the overlay, and the members
  // are still used after those calls.
  auto keep = shared_from_this();
  // Dismissing before reporting means that a handler which shows the overlay again clears
  // dismissing_ and is not undone by this dismissal.
  dismissWithAnimation(true);
  const bool cancelled = index == PLActionContentView::kCancelIndex;
  if (auto d = delegate()) {
    if (cancelled) {
      d->didCancelActionView(*this);
    } else {
      d->actionView(*this, index);
    }
  }
  // The block is called in addition to the delegate and after it. A cancel arrives as (true, -1),
  // a tap on the third item as (false, 2).
  if (completionBlock_) completionBlock_(cancelled, index);
}

bool PLActionView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  if (&recognizer != tapGesture_.get()) return true;
  const Point p = recognizer.locationInView(this);
  // Refusing to begin over the panel leaves those touches to its own rows and buttons. The point
  // and the frame are both in the overlay's coordinates.
  return !(contentView_ && contentView_->frame().contains(p));
}

void PLActionView::tapAction(GestureRecognizer& recognizer) {
  const Point p = recognizer.locationInView(this);
  // Checked again because this method is public and can be called without the recognizer having
  // asked first.
  if (contentView_ && contentView_->frame().contains(p)) return;
  if (dismissing_ || !superview()) return;
  auto keep = shared_from_this();
  dismissWithAnimation(true);
  if (auto d = delegate()) d->didCancelActionView(*this);
  if (completionBlock_) completionBlock_(true, PLActionContentView::kCancelIndex);
}
