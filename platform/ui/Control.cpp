/*
 * Keeps the list of actions and sends events to those whose mask matches, and combines the
 * control's flags into one state mask. A tap passes the touch check and then sends touch down and
 * touch up inside.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform {

std::uint32_t Control::state() const {
  // Flags combine: a disabled and selected control gives 2 | 4 = 6.
  std::uint32_t s = kStateNormal;
  if (highlighted_) s |= kStateHighlighted;
  if (!enabled_) s |= kStateDisabled;
  if (selected_) s |= kStateSelected;
  return s;
}

Control::ActionId Control::addAction(std::uint32_t events, Action action) {
  const ActionId id = nextId_++;
  actions_.push_back({id, events, std::move(action)});
  return id;
}

void Control::removeAction(ActionId id) {
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [id](const Entry& e) { return e.id == id; }), actions_.end());
}

std::size_t Control::actionCount(std::uint32_t events) const {
  return static_cast<std::size_t>(
      std::count_if(actions_.begin(), actions_.end(), [events](const Entry& e) { return (e.events & events) != 0; }));
}

void Control::sendActions(std::uint32_t events) {
  // An action may remove actions or the control itself: run a snapshot and keep the control alive.
  auto keep = shared_from_this();
  // An action removed by an earlier one still runs in this round, and one added waits for the
  // next.
  const auto snapshot = actions_;
  for (const auto& e : snapshot) {
    if ((e.events & events) && e.action) e.action(*this);
  }
}

bool Control::canTakeTouches() const {
  return enabled_ && takesTouchesInTree();
}

bool Control::tap() {
  if (!canTakeTouches()) return false;
  // Highlighted before the touch-down actions and cleared before the touch-up ones, so each sees
  // the matching state.
  setHighlighted(true);
  sendActions(kTouchDown);
  setHighlighted(false);
  sendActions(kTouchUpInside);
  return true;
}

}  // namespace platform
