#pragma once

// Registers the sign-in, registration and shop list screens (and the views they load) under their
// storyboard names and identifiers. The screens of other folders they open are registered by the
// application's start-up (src/app).
class MZSigninScreens {
 public:
  // Sign-in and registration screens.
  static constexpr const char* kSigninStoryboard = "Signin";

  static void registerScreens();
};
