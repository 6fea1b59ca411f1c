/*
 * Lets an owner veto a gesture, first on receiving the touch and then on beginning. The defaults
 * permit both but refuse simultaneous recognition, so implementers override selectively.
 */
#pragma once

namespace platform {

class GestureRecognizer;
class View;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  // `touched` is the deepest view under the finger.
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View& touched) {
    (void)touched;
    return true;
  }
  virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

}  // namespace platform
