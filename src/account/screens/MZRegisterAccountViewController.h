/*
 * Declares the screen's actions and its weak links to the controls; the controls belong to the
 * view, and the links are empty until viewDidLoad has run.
 */
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// Registration, last step: password and nickname; the account is created and signed in.
class MZRegisterAccountViewController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "MZRegisterAccountViewController";
  // Both bounds are allowed lengths, counted in UTF-16 units. The placeholder and the refusal text
  // spell out 8-20 themselves and must change along with them.
  static constexpr int kMinPasswordLength = 8;
  static constexpr int kMaxPasswordLength = 20;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void signIn(platform::Button& sender);
  // {"result": bool, "msg": text}
  nlohmann::json validateBeforeSignIn() const;
  void goToTeamList();
  void backBtnAction();

  std::weak_ptr<platform::TextField> pswTxt;
  std::weak_ptr<platform::TextField> nicknameTxt;
  std::weak_ptr<platform::Button> okBtn;

 private:
  void loginAfterRegistration(const std::string& userName, const std::string& password);
};
