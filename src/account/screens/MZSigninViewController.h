#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// The sign-in screen: account (a mobile number) and password, then the shop list.
class MZSigninViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Signin";
  static constexpr const char* kIdentifier = "MZSigninViewController";
  static constexpr double kFieldsLeft = 15;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void signInAction(platform::Button& sender);
  void next2Psw(platform::TextField& sender);
  void go2SignIn(platform::TextField& sender);
  void forgetBtnAction(platform::Button& sender);
  void goToTeamList();

  // Opens the maker's forgotten-password page over this screen.
  void showForgetPasswordPage();

  std::weak_ptr<platform::Button> signBtn;
  std::weak_ptr<platform::TextField> accountTxt;
  std::weak_ptr<platform::TextField> pswTxt;
  std::weak_ptr<platform::View> splitView;
  std::weak_ptr<platform::View> bgView;
  // The box runs from the screen's left edge and the line between the fields from under their
  // text; each reaches the right edge, so the outlines drawn over them show only their top and
  // bottom.
  double bgViewLeftConstraint = 0;
  double spliteViewLeftConstraint = kFieldsLeft;

 private:
  void buildViews();
};
