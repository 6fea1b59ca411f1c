#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "orders/MZOrderModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class MZOrderStateBar;

class MZOrderStateBarDelegate {
 public:
  virtual ~MZOrderStateBarDelegate() = default;
  // The merchant tapped another state; it is current now.
  virtual void orderStateBarStateLabelTap(MZOrderStateBar& bar, const MZOrderStatus& state) = 0;
  virtual void orderStateBarMoreButtonClick(MZOrderStateBar& bar, platform::Button& moreButton) = 0;
};

// The states of a trade category under the navigation bar: four slots, the fourth folding the
// states beyond the third into a more slot when there are more than four, and an underline under
// the current state's name. It only tells its delegate what the merchant tapped.
class MZOrderStateBar : public platform::View {
 public:
  static constexpr double kHeight = 36;
  static constexpr std::size_t kSlots = 4;
  static constexpr const char* kMoreText = "更多状态";

  static std::shared_ptr<MZOrderStateBar> make();

  std::weak_ptr<MZOrderStateBarDelegate> delegate;
  std::vector<std::shared_ptr<platform::Label>> statesLBArray;
  std::shared_ptr<platform::View> moreView;
  std::shared_ptr<platform::Button> moreButton;
  std::shared_ptr<platform::View> bottomLineV;
  std::vector<MZOrderStatus> orderStatesArray;
  std::optional<MZOrderStatus> currentState;
  std::shared_ptr<platform::Label> currentStateLabel;

  void reloadWithStates(std::vector<MZOrderStatus> states);
  const std::optional<MZOrderStatus>& getCurrentState() const { return currentState; }
  void setNeedShowStateName(const std::string& name);
  void updateCurrentStateInMoreButton(const MZOrderStatus& state);
  void stateLabelTap(platform::Label& label);
  void moreButtonAction();

 private:
  MZOrderStateBar();
  bool folds() const { return orderStatesArray.size() > kSlots; }
  void setCurrentStateLabel(const std::shared_ptr<platform::Label>& label);
  void dropCurrentMark();
};
