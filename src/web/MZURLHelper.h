#pragma once

#include <string>

// Addresses of the maker's web pages that screens open, on the mobile-web host and with the store id
// of the server configuration (loopback and 0 unless configured).
class MZURLHelper {
 public:
  static std::string mobileWebBase();
  static std::string forgetPasswordURL();
  static std::string retrivePasswordURL();
  static std::string mzvAppStoreURL();
};
