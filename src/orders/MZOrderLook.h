#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/PLSTableViewModel.h"

// Pieces the trade screens share.
namespace MZOrderLook {

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, double size, platform::Color color);
// The red primary button with rounded corners; `action` runs on touch up inside.
std::shared_ptr<platform::Button> primaryButton(platform::Rect frame, const std::string& title, std::function<void()> action);

}  // namespace MZOrderLook

// The table model of a trade screen with fields: dragging the table takes the keyboard away.
class MZKeyboardDismissingTableModel : public PLSTableViewModel {
 public:
  void scrollViewWillBeginDragging(platform::ScrollView& table) override;
};
