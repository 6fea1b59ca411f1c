/*
 * Start-up hook that registers the brochure screens through the list screen.
 */
#include "brochures/MZBrochuresWiring.h"

#include "brochures/MZBrochuresViewConrtoller.h"

void MZBrochuresWiring::wire() { MZBrochuresViewConrtoller::registerScreens(); }
