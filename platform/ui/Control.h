#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

// Touch and value events a control reports to its actions; a mask may name several.
enum ControlEvent : std::uint32_t {
  kTouchDown = 1u << 0,
  kTouchDownRepeat = 1u << 1,
  kTouchUpInside = 1u << 6,
  kTouchUpOutside = 1u << 7,
  kTouchCancel = 1u << 8,
  kValueChanged = 1u << 12,
  kEditingDidBegin = 1u << 16,
  kEditingChanged = 1u << 17,
  kEditingDidEnd = 1u << 18,
  kEditingDidEndOnExit = 1u << 19,
  kAllEvents = 0xFFFFFFFFu,
};

// States a button keeps per-state looks for; Normal is the fallback of every other.
enum ControlState : std::uint32_t {
  kStateNormal = 0,
  kStateHighlighted = 1u << 0,
  kStateDisabled = 1u << 1,
  kStateSelected = 1u << 2,
};

// A view that reports touches to actions. Actions are plain callbacks with the sender.
class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using ActionId = std::uint64_t;

  using View::View;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  std::uint32_t state() const;

  ActionId addAction(std::uint32_t events, Action action);
  void removeAction(ActionId id);
  void removeAllActions() { actions_.clear(); }
  std::size_t actionCount(std::uint32_t events) const;
  // Runs every action registered for any of the events, in the order they were added.
  void sendActions(std::uint32_t events);

  // A finger's tap: touch down then up inside. Ignored (answers false) when the control cannot
  // take it: disabled, hidden in its tree, or not interactive.
  virtual bool tap();
  bool canTakeTouches() const;

 private:
  struct Entry {
    ActionId id;
    std::uint32_t events;
    Action action;
  };
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  std::vector<Entry> actions_;
  ActionId nextId_ = 1;
};

}  // namespace platform
