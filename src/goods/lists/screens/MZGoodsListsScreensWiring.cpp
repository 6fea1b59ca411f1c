/*
 * Passes the start-up call on to the product list's screen registration.
 */
#include "goods/lists/screens/MZGoodsListsScreensWiring.h"

#include "goods/lists/screens/MZProductListViewController.h"

void MZGoodsListsScreensWiring::wire() { MZProductListViewController::registerScreens(); }
