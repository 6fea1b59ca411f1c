/*
 * Makes the payment settings screen known to the screen registry.
 */
#include "shop/pay/MZShopPayWiring.h"

#include "shop/pay/MZPaySettingViewController.h"

void MZShopPayWiring::wire() { MZPaySettingViewController::registerScreens(); }
