#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "shell/MZPageControl.h"

// What is new in this version: a card of pages over a dimmed window, shown once per version.
class MZHomeGuideView : public platform::View, public platform::ScrollViewDelegate {
 public:
  static constexpr long kEnterTag = 1011;
  static constexpr long kPageControlTag = 1012;
  static constexpr const char* kShownKey = "NewFeatureGuideNotShow";

  // A new card, or none once it was shown for this version.
  static std::shared_ptr<MZHomeGuideView> sharedInstance();
  static bool shownForThisVersion();

  void addLabels(const std::vector<std::string>& labels, const std::vector<std::string>& images);
  // Stores the flag before the card goes on the window, so a second call adds nothing.
  void show();
  void homeNewUserGuideViewDismissAction();
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

  std::shared_ptr<platform::ScrollView> pager() const { return pager_; }

 private:
  MZHomeGuideView();
  std::shared_ptr<platform::ScrollView> pager_;
  double cardWidth_ = 0;
};
