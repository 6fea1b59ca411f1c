#pragma once

// What the push service was told about this device while the program runs (never stored): whether
// the token was registered for the signed-in account, and whether an empty token was withdrawn, so
// neither is sent twice. A new sign-in or shop sends the registration again. Main loop only.
class MZPushRegistration {
 public:
  static MZPushRegistration& sharedInstance();

  bool tokenSent() const { return tokenSent_; }
  bool emptyTokenCleared() const { return emptyTokenCleared_; }
  // The service took the token / withdrew the empty one.
  void tokenRegistered() {
    tokenSent_ = true;
    emptyTokenCleared_ = false;
  }
  void emptyTokenWithdrawn() {
    emptyTokenCleared_ = true;
    tokenSent_ = false;
  }
  // A new sign-in: the token goes again, and an empty one is withdrawn again.
  void signedIn() { tokenSent_ = emptyTokenCleared_ = false; }
  // Another shop: the token goes again for it.
  void shopChanged() { tokenSent_ = false; }

 private:
  bool tokenSent_ = false;
  bool emptyTokenCleared_ = false;
};
