/*
 * Declares the code screen and the state of its countdown: timer_ drives the ticks and counter_
 * holds the seconds left, both set by startCountDown.
 */
#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// Registration, second step: the SMS code, with a re-send after a 60-second countdown.
class MZRegisterCodeViewController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "MZRegisterCodeViewController";
  static constexpr const char* kNextSegue = "gotoSettings";
  static constexpr const char* kResendText = "重新发送";
  static constexpr int kCountDownSeconds = 60;

  // Stops the repeating timer with the screen; its ticks hold just a weak reference and would
  // otherwise go on doing nothing.
  ~MZRegisterCodeViewController() override { timer_.invalidate(); }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void goToNextStep(platform::Button& sender);
  void regetCode();
  void sendMeCode();
  void startCountDown();

  std::weak_ptr<platform::TextField> codeTxt;
  std::weak_ptr<platform::Label> resendLb;
  std::weak_ptr<platform::Button> nextBtn;

 private:
  platform::Timer timer_;
  // Runs from kCountDownSeconds down to 0, one step per tick.
  int counter_ = 0;
};
