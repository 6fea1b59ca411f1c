#include "ui/UIScrollView+TrelInfiniteScrolling.h"

#include <any>


namespace {

constexpr const char* kTopKey = "UIScrollViewInfiniteScrollingViewTop";
constexpr const char* kBottomKey = "UIScrollViewInfiniteScrollingViewBottom";
constexpr const char* kSettingUpKey = "mz.infiniteScrolling.settingUp";

void setSettingUp(platform::ScrollView& scrollView, bool on) { scrollView.attachments()[kSettingUpKey] = on; }

double edgeY(platform::ScrollView& scrollView, TrelInfiniteScrollingPosition position) {
  return position != TrelInfiniteScrollingPositionTop ? scrollView.contentSize().height
                                                      : -TrelInfiniteScrollingView::kHeight;
}

}  // namespace

bool isSettingUpInfiniteScrolling(platform::ScrollView& scrollView) {
  auto& values = scrollView.attachments();
  auto it = values.find(kSettingUpKey);
  if (it == values.end()) return false;
  const bool* on = std::any_cast<bool>(&it->second);
  return on && *on;
}

std::shared_ptr<TrelInfiniteScrollingView> infiniteScrollingViewForPosition(platform::ScrollView& scrollView,
                                                                            TrelInfiniteScrollingPosition position) {
  auto& values = scrollView.attachments();
  auto it = values.find(position == TrelInfiniteScrollingPositionTop ? kTopKey : kBottomKey);
  if (it == values.end()) return nullptr;
  const auto* weak = std::any_cast<std::weak_ptr<TrelInfiniteScrollingView>>(&it->second);
  return weak ? weak->lock() : nullptr;
}

void setInfiniteScrollingView(platform::ScrollView& scrollView, const std::shared_ptr<TrelInfiniteScrollingView>& view,
                              TrelInfiniteScrollingPosition position) {
  if (position != TrelInfiniteScrollingPositionTop && position != TrelInfiniteScrollingPositionBottom) return;
  scrollView.attachments()[position == TrelInfiniteScrollingPositionTop ? kTopKey : kBottomKey] =
      std::weak_ptr<TrelInfiniteScrollingView>(view);
}

void addInfiniteScrollingWithActionHandler(platform::ScrollView& scrollView, std::function<void()> actionHandler,
                                           TrelInfiniteScrollingPosition position) {
  // Every other value means the bottom edge; keeping it under its own value would leave a control
  // that is never found, shown or watched.
  if (position != TrelInfiniteScrollingPositionTop) position = TrelInfiniteScrollingPositionBottom;
  if (infiniteScrollingViewForPosition(scrollView, position)) return;
  auto control = std::make_shared<TrelInfiniteScrollingView>(
      platform::Rect(0, edgeY(scrollView, position), scrollView.bounds().width(), TrelInfiniteScrollingView::kHeight));
  control->infiniteScrollingHandler = std::move(actionHandler);
  control->setScrollView(std::static_pointer_cast<platform::ScrollView>(scrollView.shared_from_this()));
  control->setPosition(position);
  scrollView.addSubview(control);
  // The screen's own inset: the bars' part is added back whenever the control sets the inset.
  if (position != TrelInfiniteScrollingPositionTop)
    control->originalBottomInset = scrollView.contentInset().bottom - scrollView.barInsets().bottom;
  else
    control->originalTopInset = scrollView.contentInset().top - scrollView.barInsets().top;
  setInfiniteScrollingView(scrollView, control, position);
  setShowsInfiniteScrolling(scrollView, true, position);
}

void setShowsInfiniteScrolling(platform::ScrollView& scrollView, bool shows, TrelInfiniteScrollingPosition position) {
  auto control = infiniteScrollingViewForPosition(scrollView, position);
  if (!control) return;
  control->setHidden(!shows);
  if (shows && !control->isObserving()) {
    setSettingUp(scrollView, true);
    const double restingTop = scrollView.contentInset().top;
    control->startObserving();
    control->setScrollViewContentInsetForInfiniteScrollingPosition(position);
    control->setNeedsLayout();
    control->setFrame(
        platform::Rect(0, edgeY(scrollView, position), control->bounds().width(), TrelInfiniteScrollingView::kHeight));
    // The list rests at its top, its header in view: the inset includes what the bars over it
    // add, so a list laid below the bar opens at its first row, not a bar's height low. A control
    // at the top waits above that edge until it is pulled.
    scrollView.setContentOffset({0, -restingTop}, false);
    setSettingUp(scrollView, false);
  } else if (!shows && control->isObserving()) {
    control->stopObserving();
    control->resetScrollViewContentInsetForPosition(position);
  }
}

bool showsInfiniteScrollingForPosition(platform::ScrollView& scrollView, TrelInfiniteScrollingPosition position) {
  auto control = infiniteScrollingViewForPosition(scrollView, position);
  return control && !control->isHidden();
}

void triggerInfiniteScrollingForPosition(platform::ScrollView& scrollView, TrelInfiniteScrollingPosition position) {
  auto control = infiniteScrollingViewForPosition(scrollView, position);
  if (!control) return;
  control->setState(TrelInfiniteScrollingStateTriggered);
  control->startAnimating();
}
