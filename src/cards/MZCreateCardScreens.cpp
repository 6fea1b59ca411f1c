/*
 * Gives the card creation host and its steps a white ground and a title, which each step supplies
 * through stepTitle().
 */
#include "cards/MZCreateCardScreens.h"

void MZCreateCardHostController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}

void MZStepBaseController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(stepTitle());
}
