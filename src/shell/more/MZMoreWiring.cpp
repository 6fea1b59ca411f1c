/*
 * Start-up step that registers the More tab's screens.
 */
#include "shell/more/MZMoreWiring.h"

#include "shell/more/MZMoreScreens.h"

void MZMoreWiring::wire() { MZMoreScreens::registerScreens(); }
