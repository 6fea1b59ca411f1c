/*
 * Fills the shared screen registry with factories, so that a screen can be made from its
 * storyboard name and identifier. Some controllers are entered here, while
 * MZEditProductViewController and MZCreateProductSuccessController are asked to enter their own.
 */
#include "goods/MZGoodsScreens.h"

#include "goods/MZCreateProductSuccessController.h"
#include "goods/MZEditCommentViewController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/MZProductPageTemplateController.h"
#include "goods/MZProductQRController.h"
#include "goods/MZProductTypeController.h"
#include "goods/MZSellingTimeController.h"
#include "platform/ui/ScreenRegistry.h"

namespace {

// Screen must offer kStoryboard and kIdentifier and be constructible without arguments. Each run
// of the factory makes a new controller, so no state carries over from an earlier opening.
template <class Screen>
void registerScreen() {
  platform::ScreenRegistry::shared().registerScreen(Screen::kStoryboard, Screen::kIdentifier,
                                                    [] { return std::make_shared<Screen>(); });
}

}  // namespace

void MZGoodsScreens::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(MZEditCommentViewController::kStoryboard,
                                                    MZEditCommentViewController::kIdentifier,
                                                    [] { return std::make_shared<MZEditCommentViewController>(); });
  registerScreen<MZProductTypeController>();
  registerScreen<MZProductPageTemplateController>();
  registerScreen<MZSellingTimeController>();
  registerScreen<MZProductQRController>();
  MZEditProductViewController::registerScreens();
  MZCreateProductSuccessController::registerScreens();
}
