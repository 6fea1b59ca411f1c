#pragma once

#include <string>

#include "service/PLTorvaneService.h"

// The base of the account library's services: the access and refresh tokens live in two keychain
// items, and the access token goes with the requests of the classes that need one. The library's
// values (item names, application id and secret, OAuth client) are one set shared by all its classes.
class PLBaseAccountService : public PLTorvaneService {
 public:
  static PLBaseAccountService& klass();

  std::string token() const override;

  // Each part is taken only when it is not empty; a new id renames both token items.
  static void setKeychainId(const std::string& keychainId, const std::string& group, const std::string& service);
  static std::string keychainId();
  static std::string accessItemIdentifier();
  static std::string refreshItemIdentifier();
  static std::string keychainGroup();
  static std::string keychainService();

  // The access token, or the empty text when there is none.
  static std::string getTokenFromKeychain();
  static std::string getAccessTokenFromKeychain();
  static bool setTokenToKeychain(const std::string& token);
  static bool setAccessTokenToKeychain(const std::string& token);
  static bool removeAccessTokenFromKeychain();
  static std::string getRefreshTokenFromKeychain();
  static bool setRefreshTokenToKeychain(const std::string& token);
  static bool removeRefreshTokenFromKeychain();

  // The signed entry's application id and secret.
  static std::string appId();
  static std::string appSecret();
  static void setAppIdValue(const std::string& appId);
  static void setAppSecretValue(const std::string& appSecret);

  // The OAuth client of the token endpoint.
  static std::string clientId();
  static std::string clientSecret();
  static std::string deviceId();
  static void setClientValues(const std::string& clientId, const std::string& clientSecret);
  static void setDeviceIdValue(const std::string& deviceId);
};
