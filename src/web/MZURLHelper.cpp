#include "web/MZURLHelper.h"

#include "service/MZServerConfig.h"

std::string MZURLHelper::mobileWebBase() {
  std::string base = MZServerConfig::current().mobileWebBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string MZURLHelper::forgetPasswordURL() { return mobileWebBase() + "/v2/buyer/auth/changepassword?mzvfrom=xsm"; }

std::string MZURLHelper::retrivePasswordURL() { return mobileWebBase() + "/v2/account/retrieve"; }

std::string MZURLHelper::mzvAppStoreURL() {
  return "itms-apps://itunes.apple.com/app/id" + MZServerConfig::current().appStoreId;
}
