#pragma once

// Whether the shop was entered with its certification skipped, kept in the user defaults
// ("is_jump_verify") as the phone app kept it. Main loop only.
class MZCertificationSkip {
 public:
  static constexpr const char* kKey = "is_jump_verify";

  // The platform took a skip of the certification form.
  static void skipped();
  // A certification opened from a shop in use went back to the screen that opened it.
  static void backInShop();
  static bool isJumpVerify();
};
