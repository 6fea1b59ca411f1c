#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shop/MZVerifierViewController.h"
#include "tests/support/ui/UIDriver.h"

// Reaches the certification form's cells as a person sees them.
namespace verifiertest {

inline std::shared_ptr<platform::View> viewIn(const std::shared_ptr<platform::TableView>& table, long section, long row,
                                             long tag) {
  auto cell = table->cellForRow({section, row});
  return cell ? cell->contentView()->viewWithTag(tag) : nullptr;
}

// The personal table's name (row 0) and number (row 1) fields.
inline std::shared_ptr<platform::TextField> personalField(const VerifierViewController& form, long row) {
  return std::dynamic_pointer_cast<platform::TextField>(viewIn(form.personalView, 0, row, VerifierViewController::kFieldTag));
}

inline std::shared_ptr<platform::TextField> companyNameField(const VerifierViewController& form) {
  return std::dynamic_pointer_cast<platform::TextField>(viewIn(form.companyView, 0, 0, VerifierViewController::kFieldTag));
}

// The code field of way 0 (company) or 2 (quick).
inline std::shared_ptr<platform::TextField> codeField(const VerifierViewController& form, int way) {
  return way == 0 ? std::dynamic_pointer_cast<platform::TextField>(
                        viewIn(form.companyView, 2, 0, VerifierViewController::kCodeFieldTag))
                  : std::dynamic_pointer_cast<platform::TextField>(
                        viewIn(form.personalView, 1, 0, VerifierViewController::kCodeFieldTag));
}

inline std::shared_ptr<platform::Button> codeButton(const VerifierViewController& form, int way) {
  return form.codeButton(way);
}

// Puts the keyboard on the field, replaces its text by typing and leaves it.
inline bool enter(platform::TextField& field, const std::string& text) {
  if (!field.becomeFirstResponder()) return false;
  if (!field.text().empty() && !mztest::ui::eraseText(field)) return false;
  if (!text.empty() && !mztest::ui::type(field, text)) return false;
  return field.resignFirstResponder();
}

}  // namespace verifiertest
