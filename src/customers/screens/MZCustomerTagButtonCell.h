#pragma once

#include <functional>
#include <memory>
#include <string>

#include "customers/screens/MZCustomerTagLabel.h"
#include "platform/ui/CollectionViewCell.h"

// One tag chip of the tag editor: a rounded label whose look follows the chip's type (0 a chip of
// the customer's tags, 1 a chip of the shop's list) and whether it is selected (marked for deletion,
// or carried by the customer). The view that shows it gives it its frame and its tap.
class MZCustomerTagButtonCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "MZCustomerTagButtonCell";
  enum : unsigned { kSelectedTagsChip = 0, kAllTagsChip = 1 };

  explicit MZCustomerTagButtonCell(platform::Rect frame = {});
  // A chip as both chip views place it: framed, typed, named and marked, answering a tap.
  static std::shared_ptr<MZCustomerTagButtonCell> make(platform::Rect frame, unsigned type, const std::string& text, bool selected,
                                                       std::function<void()> tapped);

  unsigned tagButtonType = kSelectedTagsChip;
  std::shared_ptr<MZCustomerTagLabel> tagLbl;

  void setText(const std::string& text);
  const std::string& text() const { return tagLbl->text(); }
  // Both re-apply the look for the current type and selection.
  void setSelected(bool selected) override;
  void setTagButtonType(unsigned type);

  void layoutSubviews() override;

 private:
  void applyLook();
};

// The item of the selected-tags view that the name input lies over; it has no content of its own.
class MZCustomerTagTextFieldCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "MZCustomerTagTextFieldCell";
  using platform::CollectionViewCell::CollectionViewCell;
};
