#pragma once

#include "platform/ui/TableViewCell.h"

// The close screen's reason row: "关闭理由" and the chosen reason in the value style, both in
// #505050 at 14 points, drawn a little wider apart than the standard row (further on the larger
// phones).
class MZChooseReasonCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "cellReason";

  MZChooseReasonCell();
  void layoutSubviews() override;

  // How far the title moves left and the reason right of their standard places.
  static double spread();
};
