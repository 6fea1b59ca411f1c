#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// The plain row of the customer search: the fixed entries and the served section's title and
// "more" rows span the row; any other text leaves room for a picture on the left.
class MZSearchCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "defaultCell";
  explicit MZSearchCell(const std::string& identifier = kIdentifier)
      : platform::TableViewCell(platform::CellStyle::Subtitle, identifier) {}
  void layoutSubviews() override;
  // The texts laid out across the whole row.
  static bool isWholeRowText(const std::string& text);
};
