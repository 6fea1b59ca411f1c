/*
 * Gives two screens, one for customer tags and one for point rules, a white background and their
 * title.
 */
#include "customers/screens/MZCustomerLeastScreens.h"

void MZCustomerTagsListController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}

void MZPointRulesController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}
