#pragma once

#include <memory>
#include <vector>

#include "platform/ui/PageControl.h"

// Page dots drawn as small round views: the current page's red, the others white with a grey
// border.
class MZPageControl : public platform::PageControl {
 public:
  using platform::PageControl::PageControl;

  void setNumberOfPages(long pages);
  void setCurrentPage(long page);
  void updateDots();
  const std::vector<std::shared_ptr<platform::View>>& dots() const { return dots_; }

  void draw(platform::Canvas&) const override {}

 private:
  std::vector<std::shared_ptr<platform::View>> dots_;
};
