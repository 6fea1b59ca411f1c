#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/MZSplashViewController.h"

// The application's root screen. It starts under the splash; when the splash ends (and an ageing
// token was refreshed) it opens the main interface for a valid session, or stays with its own
// pages. Each later appearance (the main interface dismissed) decides again. It is also where a
// shop switch ends, so it takes away the window's snapshot.
class MZGuideViewController : public platform::ViewController, public platform::ScrollViewDelegate {
 public:
  static constexpr const char* kMainStoryboard = "Tabbar";
  static constexpr const char* kMainIdentifier = "main_nav";
  // The picture of the old main interface laid over the window while a shop switch rebuilds it.
  static constexpr long kSwitchSnapshotTag = 998866;
  // Sign-in and registration, each by a segue of that name.
  static constexpr const char* kLoginSegue = "login";
  static constexpr const char* kRegisterSegue = "register";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void prepareForSegue(platform::StoryboardSegue& segue, const std::any& sender) override;
  void checkCredentials();
  void dismissSplashView();
  void addShowcaseView();
  // The picture of a guide page, placed where the picture area is.
  std::shared_ptr<platform::View> buildGuideView(long page);

  const std::shared_ptr<MZSplashViewController>& splashViewController() const { return splashViewController_; }
  bool afterSplash() const { return afterSplash_; }
  const std::shared_ptr<platform::View>& showingView() const { return showingView_; }
  const std::shared_ptr<platform::ScrollView>& titleScrollView() const { return titleScrollView_; }
  const std::shared_ptr<platform::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<platform::Button>& loginBtn() const { return loginBtn_; }
  const std::shared_ptr<platform::Button>& registeBtn() const { return registeBtn_; }
  // Rounds the button's corners and draws its border; the fill colour is the button's own.
  static void qualifyBtns(platform::Button& button, platform::Color borderColor, platform::Color bgColor);

  // The titles' pages choose the picture over the guide; it fades with the distance from its page.
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

  // Takes the window's switch snapshot away.
  static void removeSwitchSnapshot();

 private:
  std::shared_ptr<MZSplashViewController> splashViewController_;
  std::shared_ptr<platform::View> showingView_;
  long showingPage_ = -1;
  std::shared_ptr<platform::View> frameView_;
  std::shared_ptr<platform::ScrollView> titleScrollView_;
  std::shared_ptr<platform::PageControl> pageControl_;
  std::shared_ptr<platform::Button> loginBtn_;
  std::shared_ptr<platform::Button> registeBtn_;
  bool afterSplash_ = false;
};
