/*
 * Scrolling here is a move of the view's bounds origin: the content offset is that origin, and
 * each change to it, dragged or set by code, goes through setContentOffset. Observers hear of
 * size, inset and offset changes through notify, while the delegate hears of scrolling and the
 * stages of a drag. A drag runs beginDragging, dragTo, endDragging, and the last one settles the
 * offset on a page or back within the edges.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/RefreshControl.h"

namespace platform {

void ScrollView::setContentSize(Size s) {
  if (s == contentSize_) return;
  contentSize_ = s;
  notify(Property::ContentSize);
}

void ScrollView::setContentInset(EdgeInsets i) {
  if (i == contentInset_) return;
  contentInset_ = i;
  notify(Property::ContentInset);
}

// Swaps the bars' old share of the inset for the new one and keeps the rest. With an inset top of
// 30, old bars of 20 and new bars of 50, the top becomes 10 + 50 = 60.
void ScrollView::setBarInsets(EdgeInsets bars) {
  if (bars == barInsets_) return;
  // Must be read before the inset changes, since it compares the offset with the old top.
  const bool atTop = std::abs(contentOffset().y + contentInset_.top) < 0.5;
  EdgeInsets inset = contentInset_;
  // A screen that replaced the whole inset has already dropped the old amount.
  inset.top = std::max(0.0, inset.top - barInsets_.top) + bars.top;
  inset.bottom = std::max(0.0, inset.bottom - barInsets_.bottom) + bars.bottom;
  // Stored before setContentInset notifies, so an observer that calls back with the same bars
  // returns at once.
  barInsets_ = bars;
  setContentInset(inset);
  if (atTop && contentOffset().y != -inset.top) setContentOffset({contentOffset().x, -inset.top});
}

// The offset jumps at once even when animated; only the delegate's end call waits for the
// duration.
void ScrollView::setContentOffset(Point p, bool animated) {
  setBounds(Rect(p, bounds().size));
  if (animated) {
    std::weak_ptr<View> weakSelf = weak_from_this();
    RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(kScrollAnimationDuration * 1000)), [weakSelf] {
      auto self = std::static_pointer_cast<ScrollView>(weakSelf.lock());
      if (!self) return;
      if (auto d = self->scrollDelegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
  }
}

void ScrollView::boundsOriginDidChange() {
  notify(Property::ContentOffset);
  if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
}

// Observers may add or remove entries while being called, so the loop walks a copy and skips those
// already removed. Ones added meanwhile wait for the next notice.
void ScrollView::notify(Property p) {
  auto keep = shared_from_this();
  const auto snapshot = observers_;
  for (const auto& e : snapshot) {
    const bool stillThere = std::any_of(observers_.begin(), observers_.end(), [&](const Entry& o) { return o.id == e.id; });
    if (stillThere) e.observer(*this, p);
  }
}

ScrollView::ObserverId ScrollView::addObserver(Observer observer) {
  const auto id = nextObserver_++;
  observers_.push_back({id, std::move(observer)});
  return id;
}

void ScrollView::removeObserver(ObserverId id) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](const Entry& e) { return e.id == id; }),
                   observers_.end());
}

void ScrollView::beginDragging() {
  if (!scrollEnabled_) return;
  dragging_ = true;
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point offset) {
  if (!dragging_) return;
  setContentOffset(offset);
}

void ScrollView::endDragging() {
  if (!dragging_) return;
  dragging_ = false;
  // Tested before the offset settles below, which would erase the pull distance.
  if (refreshControl_ && !refreshControl_->isRefreshing() && contentOffset().y <= -(contentInset_.top + RefreshControl::kTriggerDistance)) {
    refreshControl_->userTriggered();
  }
  if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, paging_);
  if (paging_) {
    const Size page = bounds().size;
    Point p = contentOffset();
    // With pages 320 wide, an offset of 500 rounds to page 2, at 640.
    if (page.width > 0) p.x = std::round(p.x / page.width) * page.width;
    if (page.height > 0) p.y = std::round(p.y / page.height) * page.height;
    p.x = std::clamp(p.x, 0.0, std::max(0.0, contentSize_.width - page.width));
    p.y = std::clamp(p.y, 0.0, std::max(0.0, contentSize_.height - page.height));
    if (p != contentOffset()) setContentOffset(p);
    if (auto d = scrollDelegate()) d->scrollViewDidEndDecelerating(*this);
    return;
  }
  // A finger lifted past an edge lets the content spring back; offset observers see that move,
  // which is how the pull controls learn of the release.
  Point p = contentOffset();
  const Size size = bounds().size;
  const double maxX = std::max(-contentInset_.left, contentSize_.width - size.width + contentInset_.right);
  // The outer max keeps the clamp's limits in order when content is shorter than the view.
  const double maxY = std::max(-contentInset_.top, contentSize_.height - size.height + contentInset_.bottom);
  p.x = std::clamp(p.x, -contentInset_.left, maxX);
  p.y = std::clamp(p.y, -contentInset_.top, maxY);
  if (p != contentOffset()) setContentOffset(p);
}

void ScrollView::drag(Point to) {
  beginDragging();
  dragTo(to);
  endDragging();
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
  const Rect b = bounds();
  Point p = b.origin;
  if (rect.maxY() > b.maxY()) p.y = rect.maxY() - b.height();
  // Tested last so that a rect taller than the view shows its top.
  if (rect.minY() < p.y) p.y = rect.minY();
  if (rect.maxX() > b.maxX()) p.x = rect.maxX() - b.width();
  if (rect.minX() < p.x) p.x = rect.minX();
  if (p != b.origin) setContentOffset(p, animated);
}

void ScrollView::setRefreshControl(std::shared_ptr<RefreshControl> control) {
  if (refreshControl_) refreshControl_->removeFromSuperview();
  refreshControl_ = std::move(control);
  if (refreshControl_) {
    refreshControl_->setFrame(Rect(0, -RefreshControl::kHeight, bounds().width(), RefreshControl::kHeight));
    insertSubview(refreshControl_, 0);
  }
}

}  // namespace platform
