#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizerDelegate.h"

namespace platform {

class View;

// Recognises a gesture on its view and reports it to its actions. A test (or the driver) plays
// the gesture with perform(); the recogniser asks its delegate as the phone does.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
  using Action = std::function<void(GestureRecognizer&)>;

  virtual ~GestureRecognizer() = default;

  void addAction(Action action) { actions_.push_back(std::move(action)); }
  State state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  void setView(std::weak_ptr<View> v) { view_ = std::move(v); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  // Where the gesture happened, in the coordinates of `in` (null: the window's).
  Point locationInView(const View* in) const;

  // Plays the gesture at a point of the recogniser's view; answers whether it was recognised.
  // `touched` defaults to the recogniser's own view.
  bool perform(Point location, std::shared_ptr<View> touched = nullptr);
  // Plays a gesture whose finger moves while it is down (a press held and dragged): it begins at
  // `from`, changes at `to` and ends there. Only a recogniser that reports Began takes it.
  bool performMove(Point from, Point to, std::shared_ptr<View> touched = nullptr);

 protected:
  // Each kind reports its own sequence of states.
  virtual std::vector<State> recognisedStates() const { return {State::Ended}; }

 private:
  // Whether the touch at the location reaches the gesture (the delegate agreeing); keeps the location.
  bool begins(Point location, std::shared_ptr<View> touched);
  void report(State state);

  std::vector<Action> actions_;
  State state_ = State::Possible;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  Point location_;
};

}  // namespace platform
