/*
 * Forwards the start-up call to MZGoodsScreens::registerScreens, which fills the screen registry.
 */
#include "goods/MZGoodsWiring.h"

#include "goods/MZGoodsScreens.h"

void MZGoodsWiring::wire() { MZGoodsScreens::registerScreens(); }
