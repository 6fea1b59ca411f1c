/*
 * Registers the brochure screens by storyboard and identifier and moves between them.
 * registerScreens has to run before pushEditor, which looks its screen up in the registry;
 * pushPreview gets its screen from webViewWithUrl instead. Each push fills the new screen before
 * handing it to the navigation controller, since the preview, for one, reads editable while its
 * view loads.
 */
#include "brochures/MZBrochureScreens.h"

#include "brochures/MZBrochureBgEditController.h"
#include "brochures/MZBrochureEditViewController.h"
#include "brochures/MZBrochurePreviewController.h"
#include "brochures/MZBrochureProductTemplateController.h"
#include "brochures/MZBrochuresViewConrtoller.h"
#include "brochures/MZCreateBrochureSuccessViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

namespace MZBrochureScreens {

namespace {

// The registry is given a maker, not a screen, so each run of it yields a fresh object.
template <class Screen>
void add(const char* storyboard, const char* identifier) {
  platform::ScreenRegistry::shared().registerScreen(storyboard, identifier, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerScreens() {
  add<MZBrochuresViewConrtoller>(kListStoryboard, MZBrochuresViewConrtoller::kIdentifier);
  // The list and the editor share a storyboard name and are told apart by identifier alone.
  add<MZBrochureEditViewController>(kListStoryboard, kEditorIdentifier);
  add<MZBrochurePreviewController>(MZBrochurePreviewController::kStoryboard, MZBrochurePreviewController::kIdentifier);
  add<MZCreateBrochureSuccessViewController>(MZCreateBrochureSuccessViewController::kStoryboard,
                                             MZCreateBrochureSuccessViewController::kIdentifier);
  add<MZBrochureProductTemplateController>(MZBrochureProductTemplateController::kStoryboard,
                                           MZBrochureProductTemplateController::kIdentifier);
  add<MZBrochureBgEditController>(MZBrochureBgEditController::kStoryboard, MZBrochureBgEditController::kIdentifier);
}

void pushEditor(platform::ViewController& from, const std::shared_ptr<MZBrochureModel>& brochure) {
  auto made = platform::ScreenRegistry::shared().instantiate(kListStoryboard, kEditorIdentifier);
  // A failed lookup and a screen of another type both end as null here and are logged below.
  auto editor = made ? std::dynamic_pointer_cast<MZBrochureEditViewController>(*made) : nullptr;
  auto navigation = from.navigationController();
  if (!editor || !navigation) return platform::logError("no brochure editor to open");
  if (brochure) {
    editor->setModel(brochure);
  } else {
    editor->addNewBrochure = true;
  }
  navigation->pushViewController(editor, true);
}

void pushPreview(platform::ViewController& from, const std::shared_ptr<MZBrochureModel>& brochure, bool editable) {
  // brochure must not be null here, unlike in pushEditor.
  auto preview = MZBrochurePreviewController::webViewWithUrl(brochure->url);
  auto navigation = from.navigationController();
  if (!preview || !navigation) return;
  preview->brochure = brochure;
  preview->editable = editable;
  navigation->pushViewController(preview, true);
}

bool popToList(platform::ViewController& from, bool animated) {
  auto navigation = from.navigationController();
  if (!navigation) return false;
  const auto stack = navigation->viewControllers();
  // Searched from the top down: with list, preview, list, editor on the stack it goes back to the
  // third screen, not the first. A list already on top counts as found.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (std::dynamic_pointer_cast<MZBrochuresViewConrtoller>(*it)) {
      navigation->popToViewController(*it, animated);
      return true;
    }
  }
  return false;
}

}  // namespace MZBrochureScreens
