/*
 * Gives a titled screen its title and light grey background.
 */
#include "marketing/screens/MZMarketLaterScreens.h"

void MZMarketTitledScreen::viewDidLoad() {
  setTitle(title_);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
}
