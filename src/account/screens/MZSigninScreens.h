#pragma once

// Registers the sign-in, registration and shop list screens (and the views they load) under their
// storyboard names and identifiers, with the neighbouring screens they open, and makes the goods
// data and the voucher option drop their state on a shop switch.
class MZSigninScreens {
 public:
  // Sign-in and registration screens.
  static constexpr const char* kSigninStoryboard = "Signin";

  static void registerScreens();
};
