/*
 * Passes sharing's start-up on to one configure call, keeping nothing itself.
 */
#include "web/share/MZShareWiring.h"

#include "web/share/MZShareStartup.h"

void MZShareWiring::wire() { MZShareStartup::configure(); }
