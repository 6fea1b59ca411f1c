#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// The three level choices of the level picker. The choice tagged n stands for the gateway's level
// code n - 1 and its mark is tagged 100 + n.
class MZAdminLevelView : public platform::View {
 public:
  static constexpr const char* kNibName = "MZAdminLevelView";
  static constexpr const char* kCheckedImage = "radio_checked";

  // As the nib lays it out.
  static std::shared_ptr<MZAdminLevelView> loadFromNib();

  void levelBtnAction(platform::Button& button);
  void setCurrentLevel(std::int32_t level);
  std::int32_t level = 0;

  std::shared_ptr<platform::View> splitView;
  std::shared_ptr<platform::View> splitView2;

 private:
  using platform::View::View;
  void markChoice(long markTag);
};
