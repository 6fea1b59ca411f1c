#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The edge of the list the control sits at; any value other than the top counts as the bottom.
enum TrelInfiniteScrollingPosition : unsigned {
  TrelInfiniteScrollingPositionTop = 0,
  TrelInfiniteScrollingPositionBottom = 1,
};

enum TrelInfiniteScrollingState : unsigned {
  TrelInfiniteScrollingStateStopped = 0,
  TrelInfiniteScrollingStateTriggered = 1,  // scrolled past the edge; loads once the finger lifts
  TrelInfiniteScrollingStateLoading = 2,
  TrelInfiniteScrollingStateAll = 10,  // for setCustomView only
};

// The load-more control a list carries at its top or bottom edge. It watches its scroll view's
// offset and size: scrolled past the edge while enabled it is triggered, and when the finger has
// lifted it loads and calls the handler once. The list stops it when the page has arrived and
// enables it while more pages exist.
class TrelInfiniteScrollingView : public platform::View {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kLoadingIndicatorHeight = 32;
  static constexpr double kInsetAnimationDuration = 0.3;

  explicit TrelInfiniteScrollingView(platform::Rect frame = {});
  ~TrelInfiniteScrollingView() override;

  TrelInfiniteScrollingState state() const { return state_; }
  void setState(TrelInfiniteScrollingState state);
  TrelInfiniteScrollingPosition position() const { return position_; }
  void setPosition(TrelInfiniteScrollingPosition p) { position_ = p; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  std::function<void()> infiniteScrollingHandler;
  bool wasTriggeredByUser = false;

  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_.lock(); }
  void setScrollView(const std::shared_ptr<platform::ScrollView>& s) { scrollView_ = s; }
  // The scroll view's own inset at each edge, without what the bars over it add.
  double originalTopInset = 0;
  double originalBottomInset = 0;
  bool isObserving() const { return observer_ != 0; }

  // Made on first request and kept as a subview; used by states whose entry is the placeholder.
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicatorView();
  platform::ActivityIndicatorView::Style activityIndicatorViewStyle() { return activityIndicatorView()->style(); }
  void setActivityIndicatorViewStyle(platform::ActivityIndicatorView::Style s) { activityIndicatorView()->setStyle(s); }
  // The view shown per state; null stands for the built-in indicator.
  const std::vector<std::shared_ptr<platform::View>>& viewForState() const { return viewForState_; }
  // Null: the state uses the built-in indicator. Shows from the next change of state.
  void setCustomView(std::shared_ptr<platform::View> view, TrelInfiniteScrollingState state);

  void startAnimating() { setState(TrelInfiniteScrollingStateLoading); }
  void stopAnimating() { setState(TrelInfiniteScrollingStateStopped); }
  void triggerRefresh();

  void scrollViewDidScroll(platform::Point contentOffset);
  // Watching the scroll view's offset and size; answers false when there is no scroll view.
  bool startObserving();
  void stopObserving();

  // Adds the control's height to its edge's inset, or gives the edge its own inset back, at once.
  void setScrollViewContentInsetForInfiniteScrollingPosition(TrelInfiniteScrollingPosition position);
  void resetScrollViewContentInsetForPosition(TrelInfiniteScrollingPosition position);
  // Over 0.3 s; the final inset is in place at once.
  void setScrollViewContentInset(platform::EdgeInsets insets);

  void layoutSubviews() override;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  void observe(platform::ScrollView& scroll, platform::ScrollView::Property property);
  void centre(platform::View& view) const;

  TrelInfiniteScrollingState state_ = TrelInfiniteScrollingStateStopped;
  TrelInfiniteScrollingPosition position_ = TrelInfiniteScrollingPositionBottom;
  bool enabled_ = false;
  std::weak_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::ActivityIndicatorView> indicator_;
  std::vector<std::shared_ptr<platform::View>> viewForState_;
  platform::ScrollView::ObserverId observer_ = 0;
};
