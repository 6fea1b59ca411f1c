#pragma once

#include <string>

// Addresses of the maker's web pages that screens open. The mobile-web host comes from
// MZ_MOBILE_WEB_URL and the App Store id from MZ_APP_STORE_ID; without them the loopback host and
// id 0 keep a test or a fresh checkout off real servers.
class MZURLHelper {
 public:
  static std::string mobileWebBase();
  static std::string forgetPasswordURL();
  static std::string retrivePasswordURL();
  static std::string mzvAppStoreURL();
};
