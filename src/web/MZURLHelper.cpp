#include "web/MZURLHelper.h"

#include <cstdlib>

namespace {

std::string environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string(fallback);
}

}  // namespace

std::string MZURLHelper::mobileWebBase() {
  std::string base = environment("MZ_MOBILE_WEB_URL", "http://127.0.0.1:8084");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string MZURLHelper::forgetPasswordURL() { return mobileWebBase() + "/v2/buyer/auth/changepassword?mzvfrom=xsm"; }

std::string MZURLHelper::retrivePasswordURL() { return mobileWebBase() + "/v2/account/retrieve"; }

std::string MZURLHelper::mzvAppStoreURL() {
  return "itms-apps://itunes.apple.com/app/id" + environment("MZ_APP_STORE_ID", "0");
}
