#include "web/MZWebWiring.h"

#include "web/MZServerCustomModelActionTool.h"
#include "web/MZWebViewController.h"

void MZWebWiring::wire() {
  MZWebViewController::registerScreens();
  MZServerCustomModelActionTool::installAsWebPageAction();
}
