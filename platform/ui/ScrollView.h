#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace platform {

class RefreshControl;

// A view whose bounds' origin is the content offset. A person's drag is beginDragging, dragTo
// (any number) and endDragging; paging snaps to whole pages when the finger lifts. It clips what
// it holds to its bounds, as the phone's does, unless a screen turns that off.
class ScrollView : public View {
 public:
  enum class Property { ContentOffset, ContentSize, ContentInset };
  using Observer = std::function<void(ScrollView&, Property)>;
  using ObserverId = std::uint64_t;
  static constexpr double kScrollAnimationDuration = 0.3;

  ScrollView() { setClipsToBounds(true); }
  explicit ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point p, bool animated = false);
  // The content's top at the top of what is in view: below the inset (a translucent bar's), not
  // under it as an offset of 0 would put it.
  void scrollToTop(bool animated = false) { setContentOffset({contentOffset().x, -contentInset_.top}, animated); }
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets i);
  // The part of the content inset the translucent bars over the view account for (top and
  // bottom), set by the screen that shows it. A new amount replaces the old one in the inset, so
  // what a screen or a control added on top stays; an offset at the top moves to the new top.
  EdgeInsets barInsets() const { return barInsets_; }
  void setBarInsets(EdgeInsets bars);
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets i) { indicatorInsets_ = i; }
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool p) { paging_ = p; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }

  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_.lock(); }
  void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

  bool isDragging() const { return dragging_; }
  bool isTracking() const { return dragging_; }
  bool isDecelerating() const { return false; }
  void beginDragging();
  void dragTo(Point offset);
  void endDragging();
  // The whole gesture at once.
  void drag(Point to);
  void scrollRectToVisible(Rect rect, bool animated = false);

  // Key-value style observation of offset, size and inset changes.
  ObserverId addObserver(Observer observer);
  void removeObserver(ObserverId id);

  std::shared_ptr<RefreshControl> refreshControl() const { return refreshControl_; }
  void setRefreshControl(std::shared_ptr<RefreshControl> control);

 protected:
  void boundsOriginDidChange() override;
  void notify(Property p);

 private:
  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets barInsets_;
  EdgeInsets indicatorInsets_;
  bool paging_ = false;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollsToTop_ = true;
  bool dragging_ = false;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  struct Entry {
    ObserverId id;
    Observer observer;
  };
  std::vector<Entry> observers_;
  ObserverId nextObserver_ = 1;
  std::shared_ptr<RefreshControl> refreshControl_;
};

}  // namespace platform
