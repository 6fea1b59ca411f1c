/*
 * Registers the screens of the shop settings by letting each area add its own; wire() has to run
 * before any of these screens is looked up by its identifier.
 */
#include "shop/MZShopWiring.h"

#include "shop/CreateShopViewController.h"
#include "shop/HumanVerifierViewController.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZReturnAddressController.h"
#include "shop/MZShopScreens.h"
#include "shop/MZSystemSettingViewController.h"
#include "shop/TempletController.h"

void MZShopWiring::wire() {
  TempletController::registerScreens();
  CreateShopViewController::registerScreens();
  MZSystemSettingViewController::registerScreens();
  MZReturnAddressController::registerScreens();
  MZShopScreens::registerScreens();
  MZShopCertificateScreens::registerScreens();
  HumanVerifierViewController::registerScreens();
}
