#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// A shop row: the logo at the left, the shop's name beside it.
class MZTeamCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "Cell";

  explicit MZTeamCell(std::string reuseIdentifier = kIdentifier)
      : platform::TableViewCell(platform::CellStyle::Value1, std::move(reuseIdentifier)) {}

  void layoutSubviews() override;
};
