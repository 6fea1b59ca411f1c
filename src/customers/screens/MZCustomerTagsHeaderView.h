#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The header above the shop's tag chips (38 points high, across the view): their heading, so the
// shop's tags do not read as more of the customer's own.
class MZCustomerTagsHeaderView : public platform::View {
 public:
  static constexpr const char* kTitle = "所有标签";

  using platform::View::View;
  static std::shared_ptr<MZCustomerTagsHeaderView> make(platform::Rect frame);

  std::shared_ptr<platform::Label> titleLabel;
};
