/*
 * Drives a load-more control through Stopped, Triggered and Loading from its scroll view's offset
 * and size. startObserving subscribes to the scroll view; observe then passes offset reports to
 * scrollViewDidScroll, which picks the next state, and answers size reports by moving the control
 * to the new edge. setState swaps the visible view and, on the step from Triggered to Loading,
 * calls the handler. The scroll view is held weakly, so setScrollView has to come before
 * startObserving, and methods that need the list check that it still exists before using it.
 */
#include "ui/TrelInfiniteScrollingView.h"

#include <cmath>

#include "platform/foundation/Log.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

TrelInfiniteScrollingView::TrelInfiniteScrollingView(platform::Rect frame) : platform::View(frame) {
  // Entries start as empty views, not null, so setState shows the built-in indicator for a state
  // only after setCustomView has stored null for it.
  for (int i = 0; i < 4; ++i) viewForState_.push_back(std::make_shared<platform::View>());
}

TrelInfiniteScrollingView::~TrelInfiniteScrollingView() { stopObserving(); }

std::shared_ptr<platform::ActivityIndicatorView> TrelInfiniteScrollingView::activityIndicatorView() {
  if (!indicator_) {
    indicator_ = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorView::Style::White);
    indicator_->setHidesWhenStopped(true);
    addSubview(indicator_);
    indicator_->setStyle(platform::ActivityIndicatorView::Style::Gray);
  }
  return indicator_;
}

void TrelInfiniteScrollingView::setCustomView(std::shared_ptr<platform::View> view, TrelInfiniteScrollingState state) {
  // All is 10, beyond the end of the vector, so it has to be tested before the range check. One
  // view can serve three states because setState takes every entry down before it puts one up.
  if (state == TrelInfiniteScrollingStateAll) {
    for (std::size_t i = 0; i < 3; ++i) viewForState_[i] = view;
  } else if (state < viewForState_.size()) {
    viewForState_[state] = std::move(view);
  } else {
    platform::logError("load-more control: no state " + std::to_string(state) + " to give a view");
    return;
  }
  setState(state_);
}

// Passes through Triggered because setState runs the handler only when Loading follows it; going
// straight from Stopped to Loading, as startAnimating can, shows the loading state without calling
// the handler.
void TrelInfiniteScrollingView::triggerRefresh() {
  setState(TrelInfiniteScrollingStateTriggered);
  setState(TrelInfiniteScrollingStateLoading);
}

void TrelInfiniteScrollingView::centre(platform::View& view) const {
  const platform::Rect f = view.frame();
  // Rounds to whole points: a 25 wide view in 320 gives 147.5, placed at x 148.
  const float x = std::round(static_cast<float>((bounds().width() - f.width()) * 0.5));
  const float y = std::round(static_cast<float>((bounds().height() - f.height()) * 0.5));
  view.setFrame(platform::Rect(x, y, f.width(), f.height()));
}

void TrelInfiniteScrollingView::setState(TrelInfiniteScrollingState state) {
  if (state == state_) return;
  auto keep = shared_from_this();  // the handler may take the control off its list
  const TrelInfiniteScrollingState previous = state_;
  // Stored before the views change and the handler runs, so a handler that calls stopAnimating at
  // once sees Loading and moves on to Stopped.
  state_ = state;
  for (const auto& v : viewForState_) {
    if (v) v->removeFromSuperview();
  }
  if (state < viewForState_.size()) {
    const auto entry = viewForState_[state];
    if (entry) {
      // The built-in indicator belongs to placeholder states; one left spinning from the last
      // loading would keep spinning beside this state's view.
      if (indicator_) indicator_->stopAnimating();
      switch (state) {
        case TrelInfiniteScrollingStateStopped:
          MZViewControllerLoader::removeLoadingIndicator();
          addSubview(entry);
          centre(*entry);
          break;
        case TrelInfiniteScrollingStateLoading:
          // Here the entry itself is not added: a non-null entry selects the loader's own
          // indicator, 4 points down in a 40 high control, (40 - 32) / 2.
          MZViewControllerLoader::addLoadingIndicatorIn(
              keep, std::round(static_cast<float>((bounds().height() - kLoadingIndicatorHeight) * 0.5)));
          break;
        default:
          addSubview(entry);
          centre(*entry);
          break;
      }
    } else {
      auto indicator = activityIndicatorView();
      centre(*indicator);
      if (state == TrelInfiniteScrollingStateLoading) indicator->startAnimating();
      if (state == TrelInfiniteScrollingStateStopped) indicator->stopAnimating();
    }
  }
  if (state == TrelInfiniteScrollingStateLoading && previous == TrelInfiniteScrollingStateTriggered &&
      infiniteScrollingHandler && enabled_) {
    // Runs a copy, so a handler that replaces infiniteScrollingHandler does not destroy the
    // function being executed.
    auto handler = infiniteScrollingHandler;
    handler();
  }
}

void TrelInfiniteScrollingView::scrollViewDidScroll(platform::Point contentOffset) {
  // While loading, scrolling changes nothing, so one load cannot start another; the state has to
  // be set from elsewhere to end it.
  if (state_ == TrelInfiniteScrollingStateLoading || !enabled_) return;
  auto scroll = scrollView();
  if (!scroll) return;
  const bool settingUp = isSettingUpInfiniteScrolling(*scroll);
  const double y = contentOffset.y;
  // The edge leaves the content inset out: the bottom one is where the content's end passes the
  // view's bottom, the top one is offset 0.
  const double edge =
      position_ != TrelInfiniteScrollingPositionTop ? scroll->contentSize().height - scroll->bounds().height() : 0;
  // With content 1000 high in a 600 high list the bottom edge is 400: offset 401 is past, 399 is
  // back, and exactly 400 is neither, so the state stays as it is.
  const bool past = position_ != TrelInfiniteScrollingPositionTop ? y > edge : y < edge;
  const bool back = position_ != TrelInfiniteScrollingPositionTop ? y < edge : y > edge;
  // Tested before the way back, so a list that has already sprung inside the edge when the finger
  // lifts still loads.
  if (!scroll->isDragging() && state_ == TrelInfiniteScrollingStateTriggered) {
    setState(TrelInfiniteScrollingStateLoading);
    return;
  }
  // Content shorter than the list puts the bottom edge below zero (300 in 600 gives -300), so even
  // the resting offset is past it; settingUp keeps the offset set during setup from triggering a
  // load.
  if (past && state_ == TrelInfiniteScrollingStateStopped && !settingUp) {
    setState(TrelInfiniteScrollingStateTriggered);
    return;
  }
  if (back && state_ != TrelInfiniteScrollingStateStopped) setState(TrelInfiniteScrollingStateStopped);
}

bool TrelInfiniteScrollingView::startObserving() {
  auto scroll = scrollView();
  if (!scroll) return false;
  if (observer_ != 0) return true;
  // The scroll view keeps this callback, so it holds the control weakly and does not extend its
  // life.
  std::weak_ptr<platform::View> weakSelf = weak_from_this();
  observer_ = scroll->addObserver([weakSelf](platform::ScrollView& s, platform::ScrollView::Property p) {
    if (auto self = std::static_pointer_cast<TrelInfiniteScrollingView>(weakSelf.lock())) self->observe(s, p);
  });
  return true;
}

void TrelInfiniteScrollingView::stopObserving() {
  if (observer_ == 0) return;
  if (auto scroll = scrollView()) scroll->removeObserver(observer_);
  observer_ = 0;
}

void TrelInfiniteScrollingView::observe(platform::ScrollView& scroll, platform::ScrollView::Property property) {
  if (property == platform::ScrollView::Property::ContentOffset) {
    scrollViewDidScroll(scroll.contentOffset());
  } else if (property == platform::ScrollView::Property::ContentSize) {
    layoutSubviews();
    // A bottom control starts where the content ends, a top one 40 points above offset 0, so
    // neither covers a row.
    const double y = position_ != TrelInfiniteScrollingPositionTop ? scroll.contentSize().height : -kHeight;
    setFrame(platform::Rect(0, y, bounds().width(), kHeight));
  }
}

void TrelInfiniteScrollingView::layoutSubviews() {
  auto indicator = activityIndicatorView();
  indicator->setCenter({bounds().width() * 0.5, bounds().height() * 0.5});
}

void TrelInfiniteScrollingView::willMoveToSuperview(platform::View* newSuperview) {
  platform::View::willMoveToSuperview(newSuperview);
  // Acts only on removal: there is still a parent but no new one. Moving to another parent keeps
  // the observer.
  if (!superview() || newSuperview) return;
  auto scroll = scrollView();
  if (scroll && showsInfiniteScrollingForPosition(*scroll, position_) && isObserving()) stopObserving();
}

void TrelInfiniteScrollingView::setScrollViewContentInsetForInfiniteScrollingPosition(
    TrelInfiniteScrollingPosition position) {
  auto scroll = scrollView();
  if (!scroll) return;
  // The bars' part of the inset may have come or changed since the control saved the original.
  const platform::EdgeInsets bars = scroll->barInsets();
  // Starts from the current inset so the other edges keep their values. The control's edge is
  // computed afresh, so repeated calls do not add up: bars 49, original 10 and height 40 give 99
  // each time, and the reset gives 59.
  platform::EdgeInsets insets = scroll->contentInset();
  if (position != TrelInfiniteScrollingPositionTop)
    insets.bottom = bars.bottom + originalBottomInset + kHeight;
  else
    insets.top = bars.top + originalTopInset + kHeight;
  scroll->setContentInset(insets);
}

void TrelInfiniteScrollingView::resetScrollViewContentInsetForPosition(TrelInfiniteScrollingPosition position) {
  auto scroll = scrollView();
  if (!scroll) return;
  const platform::EdgeInsets bars = scroll->barInsets();
  platform::EdgeInsets insets = scroll->contentInset();
  if (position != TrelInfiniteScrollingPositionTop)
    insets.bottom = bars.bottom + originalBottomInset;
  else
    insets.top = bars.top + originalTopInset;
  scroll->setContentInset(insets);
}

void TrelInfiniteScrollingView::setScrollViewContentInset(platform::EdgeInsets insets) {
  std::weak_ptr<platform::ScrollView> weak = scrollView_;
  platform::View::animate(kInsetAnimationDuration, [weak, insets] {
    if (auto scroll = weak.lock()) scroll->setContentInset(insets);
  });
}
