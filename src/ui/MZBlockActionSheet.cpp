/*
 * Creates a sheet that is its own delegate, so a tap comes back to the sheet and from there goes
 * to the stored handler. The delegate can be set only after make_shared, since it needs a
 * shared_ptr to the finished sheet.
 */
#include "ui/MZBlockActionSheet.h"

std::shared_ptr<MZBlockActionSheet> MZBlockActionSheet::initWithTitle(const std::string& title, ClickBlock clickBlock,
                                                                      const std::optional<std::string>& cancelButtonTitle,
                                                                      const std::optional<std::string>& destructiveButtonTitle,
                                                                      const std::optional<std::string>& otherButtonTitle) {
  auto sheet = std::make_shared<MZBlockActionSheet>(title, cancelButtonTitle, destructiveButtonTitle, otherButtonTitle);
  sheet->clickBlock_ = std::move(clickBlock);
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(sheet));
  return sheet;
}
