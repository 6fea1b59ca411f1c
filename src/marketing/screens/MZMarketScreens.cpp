/*
 * Enters the marketing screens in the shared ScreenRegistry, so that a screen can be asked for by
 * storyboard and identifier instead of by its class. Each entry holds a function that makes the
 * screen, so none is built while registering. registerScreens has to run before the first lookup,
 * such as the one that opens the goods preview.
 */
#include "marketing/screens/MZMarketScreens.h"

#include <memory>

#include "marketing/screens/MZCreateFullCutController.h"
#include "marketing/screens/MZFullCutMarketController.h"
#include "marketing/screens/MZFullCutSettingController.h"
#include "marketing/screens/MZGiftController.h"
#include "marketing/screens/MZMarketColorSheets.h"
#include "marketing/screens/MZMarketDetailController.h"
#include "marketing/screens/MZMarketSettingsController.h"
#include "marketing/screens/MZMarketToolControllers.h"
#include "marketing/screens/MZMarketProductController.h"
#include "marketing/screens/MZMarketTagController.h"
#include "marketing/screens/MZPreviewProductController.h"
#include "marketing/screens/MZVoucherController.h"
#include "marketing/screens/MZVoucherDetailController.h"
#include "marketing/screens/MZVoucherGetSettingController.h"
#include "marketing/screens/MZVoucherOrderPriceController.h"
#include "marketing/screens/MZVoucherUseSettingController.h"
#include "marketing/screens/MZVoucherValueController.h"
#include "marketing/screens/MZWXCardController.h"
#include "platform/ui/ScreenRegistry.h"

namespace MZMarketScreens {

namespace {

// The function captures nothing and makes a new Screen on each call, so no state passes from one
// showing to the next. Screen needs a public default constructor, and it is named in each call
// because the arguments do not reveal it.
template <class Screen>
void add(const char* storyboard, const char* identifier) {
  platform::ScreenRegistry::shared().registerScreen(storyboard, identifier, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerScreens() {
  add<MZVoucherController>(kMarket, MZVoucherController::kIdentifier);
  // The editor's identifier is kept in MZVoucherController, though the screen made for it is
  // another class.
  add<MZVoucherDetailController>(kMarket, MZVoucherController::kEditorIdentifier);
  add<MZVoucherValueController>(kMarket, MZVoucherValueController::kIdentifier);
  add<MZVoucherOrderPriceController>(kMarket, MZVoucherOrderPriceController::kIdentifier);
  add<MZVoucherGetSettingController>(kMarket, MZVoucherGetSettingController::kIdentifier);
  add<MZVoucherUserLevelController>(kMarket, MZVoucherUserLevelController::kIdentifier);
  add<MZMarketTagController>(kMarket, MZMarketTagController::kIdentifier);
  add<MZMarketFontSheet>(kMarket, MZMarketFontSheet::kIdentifier);
  add<MZMarketWXColorSheet>(kMarket, MZMarketWXColorSheet::kIdentifier);
  add<MZVoucherUseSettingController>(kMarket, MZVoucherUseSettingController::kIdentifier);
  // The chooser and the preview use the storyboard name of their base controller, the same
  // constant previewSelectedProducts passes when it asks for the preview.
  add<MZMarketProductController>(MZMarketProductBaseController::kStoryboard, MZMarketProductController::kIdentifier);
  // One class stands under two identifiers. The goods chooser asks for this one; without it, its
  // preview button would open nothing.
  add<MZPreviewProductController>(MZMarketProductBaseController::kStoryboard, MZPreviewProductController::kSegueIdentifier);
  add<MZPreviewProductController>(MZMarketProductBaseController::kStoryboard, MZPreviewProductController::kIdentifier);
  add<MZWXCardController>(kMarket, MZWXCardController::kIdentifier);
  // These three identifiers are written out as text, so a lookup has to spell them the same way.
  add<MZMarketGiftController>(kMarket, "gift");
  add<MZMarketPeerpayController>(kMarket, "peerpay");
  add<MZMarketWisherController>(kMarket, "wisher");
  add<MZMarketDetailController>(kMarket, MZMarketDetailController::kIdentifier);
  add<MZMarketSettingsController>(kMarket, MZMarketSettingsController::kIdentifier);
  // The full-cut screens and the gift screen below go under kFullMarket, so a lookup has to name
  // that storyboard and not kMarket.
  add<MZFullCutMarketController>(kFullMarket, MZFullCutMarketController::kIdentifier);
  add<MZCreateFullCutController>(kFullMarket, MZCreateFullCutController::kIdentifier);
  add<MZFullCutSettingController>(kFullMarket, MZFullCutSettingController::kIdentifier);
  add<MZGiftController>(kFullMarket, MZGiftController::kIdentifier);
}

}  // namespace MZMarketScreens
