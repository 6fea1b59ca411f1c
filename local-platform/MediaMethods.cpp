// The upload tokens: the cloud store's (open API) and the shop's private one (signed entry).
#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

std::string newUploadToken(GatewayCall& call) {
  std::string token = "local-upload-" + std::to_string(call.data.uploadTokens.size() + 1);
  call.data.uploadTokens.insert(token);
  return token;
}

}  // namespace

void addMediaMethods(GatewayMethods& methods) {
  methods["mzv.utility.qiniu.uploadtoken.generate"] = [](GatewayCall& call) {
    return gatewayResponse({{"upload_token", newUploadToken(call)}});
  };
  methods["mzvpartner.account.team.uploadtoken/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse({{"token", newUploadToken(call)}});
  };
}

}  // namespace localplatform
