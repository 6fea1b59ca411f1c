#pragma once

#include <memory>

#include "brochures/MZBrochureModel.h"
#include "platform/ui/ViewController.h"

// Where the brochure screens are made and how one opens another.
namespace MZBrochureScreens {

inline constexpr const char* kListStoryboard = "MZBrochureList";
inline constexpr const char* kEditorIdentifier = "EditBrochureVC";

void registerScreens();

// The editor over `from`: a new brochure without one, else the opener's brochure.
void pushEditor(platform::ViewController& from, const std::shared_ptr<MZBrochureModel>& brochure);
// The brochure's page over `from`; nothing when the brochure has no address.
void pushPreview(platform::ViewController& from, const std::shared_ptr<MZBrochureModel>& brochure, bool editable);
// Back to the last brochure list in the stack; false when there is none.
bool popToList(platform::ViewController& from, bool animated);

}  // namespace MZBrochureScreens
