#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ScrollView.h"
#include "ui/TrelInfiniteScrollingView.h"

// Load-more controls of a scroll view, one per edge, kept with the scroll view. The scroll view's
// subviews own them.
void addInfiniteScrollingWithActionHandler(platform::ScrollView& scrollView, std::function<void()> actionHandler,
                                           TrelInfiniteScrollingPosition position);
std::shared_ptr<TrelInfiniteScrollingView> infiniteScrollingViewForPosition(platform::ScrollView& scrollView,
                                                                            TrelInfiniteScrollingPosition position);
// Only the top and bottom positions are kept; other values are ignored.
void setInfiniteScrollingView(platform::ScrollView& scrollView, const std::shared_ptr<TrelInfiniteScrollingView>& view,
                              TrelInfiniteScrollingPosition position);
void setShowsInfiniteScrolling(platform::ScrollView& scrollView, bool shows, TrelInfiniteScrollingPosition position);
bool showsInfiniteScrollingForPosition(platform::ScrollView& scrollView, TrelInfiniteScrollingPosition position);
// Loads at once; the handler runs only when the control is enabled.
void triggerInfiniteScrollingForPosition(platform::ScrollView& scrollView, TrelInfiniteScrollingPosition position);
// True only while a control is being shown, so the offset it sets triggers nothing.
bool isSettingUpInfiniteScrolling(platform::ScrollView& scrollView);
