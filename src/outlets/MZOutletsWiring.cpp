/*
 * Passes the start-up call on to the outlet screens' registration.
 */
#include "outlets/MZOutletsWiring.h"

#include "outlets/MZOutletScreens.h"

void MZOutletsWiring::wire() { MZOutletScreens::registerScreens(); }
