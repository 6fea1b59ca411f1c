#pragma once

#include <optional>
#include <string>

// The device's push token and what the push service was told of it. The token is kept in the
// keychain between launches (key "svce" of "com.novra.mzv.apns"); what was told lives while the
// program runs (never stored): whether the token was registered for the signed-in account, and
// whether an empty token was withdrawn, so neither is sent twice. A new sign-in, a sign-out or
// another shop sends the registration again. Main loop only.
class MZPushRegistration {
 public:
  static constexpr const char* kApnsNamespace = "com.novra.mzv.apns";
  static constexpr const char* kApnsKey = "svce";  // the keychain's service attribute name
  static constexpr const char* kPushClientId = "xelmaranthos";

  static MZPushRegistration& sharedInstance();

  // The device's token as last handed over by the system, or the empty text.
  std::string storedToken();
  // The system handed over the device's token: it is kept, even when it is the one kept already.
  void deviceTokenReceived(const std::string& token);
  // Registers the token with the push service for the signed-in account, or withdraws the
  // device's token when it is empty. With `record`, a registration already taken is not sent again.
  void sendApnsToken(const std::string& token, bool record);
  void sendStoredToken(bool record) { sendApnsToken(storedToken(), record); }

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
  // A new sign-in or a sign-out: the token goes again, and an empty one is withdrawn again. The
  // token itself stays in memory (a sign-out empties the keychain) until the program ends.
  void signedIn() { tokenSent_ = emptyTokenCleared_ = false; }
  void signedOut() { signedIn(); }
  // Another shop: the token goes again for it.
  void shopChanged() { tokenSent_ = false; }

 private:
  void cleanDeviceToken();

  std::optional<std::string> token_;
  bool tokenSent_ = false;
  bool emptyTokenCleared_ = false;
};
