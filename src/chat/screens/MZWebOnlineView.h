#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

// The full-screen overlay behind the desktop-client notice: whether this phone still receives
// chat notifications (admin preference item 11, "手机接收通知"). A change is sent first and stored
// only once the server took it.
class MZWebOnlineView : public platform::BlurView {
 public:
  static constexpr const char* kLayout = "MZWebOnlineView";
  static constexpr const char* kPreferenceItem = "11";
  static constexpr const char* kTitle = "桌面客服已登录";
  static constexpr const char* kSwitchTitle = "手机接收通知";
  static constexpr const char* kClose = "关闭";
  // The platform's content mode "bottom".
  static constexpr int kContentModeBottom = 6;

  using platform::BlurView::BlurView;
  static std::shared_ptr<MZWebOnlineView> make();

  void closeViewAction();
  void switchNoticeAction(platform::Switch& sender);
  void refreshLocalState();

  std::shared_ptr<platform::BlurView> blurView;
  std::shared_ptr<platform::Switch> notifySwitch;
  std::shared_ptr<platform::Button> closeButton;
  std::shared_ptr<platform::Label> titleLabel;
  std::shared_ptr<platform::Label> switchLabel;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  platform::ObserverToken receiveChange_;
};
