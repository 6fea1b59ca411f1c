#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// The shop list's card for an account without shops, with the button that creates one.
class MZEmptyTeamView : public platform::View {
 public:
  static constexpr const char* kNib = "MZEmptyTeamView";
  static constexpr const char* kCreateTitle = "创建店铺";

  // The view as the nib makes it.
  static std::shared_ptr<MZEmptyTeamView> make();
  static void registerNib();

  void createTeam(platform::Button& sender);
  void willMoveToSuperview(platform::View* newSuperview) override;

  std::weak_ptr<platform::Button> createBtn;
  std::function<void()> createBlock;

 private:
  std::shared_ptr<platform::Button> button_;
};
