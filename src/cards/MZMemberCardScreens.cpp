/*
 * Makes the member-card screens available by storyboard name and identifier, so that callers can
 * open one through make() without constructing it. registerScreens() has to run before the first
 * make(), which otherwise finds nothing, logs a warning and returns null.
 */
#include "cards/MZMemberCardScreens.h"

#include "cards/MZCardBGController.h"
#include "cards/MZCardCutImageController.h"
#include "cards/MZCardPreviewController.h"
#include "cards/MZCardRecordController.h"
#include "cards/MZCreateMemberCardController.h"
#include "cards/MZStepOneController.h"
#include "cards/MZStepThreeController.h"
#include "cards/MZStepTwoController.h"
#include "cards/MZDoorShopListController.h"
#include "cards/MZGetCardDetailController.h"
#include "cards/MZQuitCardDetailController.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardQRController.h"
#include "platform/ui/BarButtonItem.h"

namespace MZMemberCardScreens {

namespace {

// The registry gets a factory and not a screen, so a new screen is built whenever the factory runs
// and no state carries over from an earlier one.
template <class Screen>
void add(const char* storyboard, const char* identifier) {
  platform::ScreenRegistry::shared().registerScreen(storyboard, identifier, [] { return std::make_shared<Screen>(); });
}

// Takes the names from the class itself, the same constants make<Screen>() looks up, so the two
// cannot drift apart. A class without them does not compile here.
template <class Screen>
void add() {
  add<Screen>(Screen::kStoryboard, Screen::kIdentifier);
}

}  // namespace

// A new card screen needs a line here as well as its two constants.
void registerScreens() {
  add<MZMemberCardsController>();
  add<MZMemberCardDetailController>();
  add<MZMemberCardQRController>();
  add<MZCustomerMemberController>();
  add<MZCreateMemberCardController>();
  add<MZStepOneController>();
  add<MZStepTwoController>();
  add<MZStepThreeController>();
  add<MZCardBGController>();
  add<MZCardCutImageController>();
  add<MZCardPreviewController>();
  add<MZDoorShopListController>();
  add<MZCardRecordController>();
  add<MZGetCardDetailController>();
  add<MZQuitCardDetailController>();
}

// Call it on the screen that does the pushing, not on the one being pushed.
void setEmptyBackItem(platform::ViewController& screen) {
  screen.navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

}  // namespace MZMemberCardScreens
