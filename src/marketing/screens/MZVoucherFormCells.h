#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// The rows of the voucher forms: a label (tag 1) and a field, a switch or a value label (tag 2).
namespace MZVoucherFormCells {

inline constexpr long kLabelTag = 1;
inline constexpr long kValueTag = 2;

// "editCell": label and text field.
std::shared_ptr<platform::TableViewCell> editCell(double width, const std::string& label);
// "settingCell": label and switch.
std::shared_ptr<platform::TableViewCell> settingCell(double width, const std::string& label);
// "textCell" (with the disclosure arrow) or "textCellNoIndicator": label and value label.
std::shared_ptr<platform::TableViewCell> textCell(double width, const std::string& label, bool indicator);

// The table cell a view lies in, found by walking up its superviews.
std::shared_ptr<platform::TableViewCell> cellOf(platform::View& view);

std::shared_ptr<platform::TextField> fieldOf(platform::TableViewCell& cell);
std::shared_ptr<platform::Switch> switchOf(platform::TableViewCell& cell);
std::shared_ptr<platform::Label> valueOf(platform::TableViewCell& cell);

// A section footer: one grey line of text that takes no touches.
std::shared_ptr<platform::View> footer(double width, double height, const std::string& text, platform::Color colour);

platform::Color grey(int level);

}  // namespace MZVoucherFormCells
