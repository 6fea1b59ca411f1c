// The chosen shop's own record, which the tab bar reads its logo from.
#include "local-platform/GatewayMethods.h"

namespace localplatform {

void addShopMethods(GatewayMethods& methods) {
  methods["mzv.shop/1.0.0/get"] = [](GatewayCall& call) {
    const nlohmann::json* shop = call.data.shop(call.shopId());
    if (!shop) return gatewayError(41001, "没有这个店铺");
    return gatewayResponse({{"shop", *shop}});
  };
}

}  // namespace localplatform
