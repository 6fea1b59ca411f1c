/*
 * Makes the web page screen available by registering it at start-up.
 */
#include "web/MZWebWiring.h"

#include "web/MZWebViewController.h"

void MZWebWiring::wire() {
  MZWebViewController::registerScreens();
}
