#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The chooser of the admin's reception state (0 offline, 1 online, 2 busy, preference item 4
// "上班接客"): a full-screen view over the key window with a check mark on the stored state. A
// choice is sent first; the stored state becomes exactly the chosen one only after success.
class MZAdminChangeStatusView : public platform::View {
 public:
  static constexpr const char* kLayout = "MZAdminChangeStatusView";
  static constexpr const char* kCheckPicture = "list_itemSelected";
  static constexpr std::int32_t kPreferenceItem = 4;
  static constexpr const char* kOnline = "在线接待";
  static constexpr const char* kBusy = "忙碌";
  static constexpr const char* kOffline = "下班";

  static std::shared_ptr<MZAdminChangeStatusView> make();

  void showStatusViewWithAction(std::function<void(std::int64_t state)> action);
  void showInWindow();
  void stateBtnsAction(platform::Button& option);

  std::shared_ptr<platform::View> alertView;
  std::shared_ptr<platform::View> onlineView;
  std::shared_ptr<platform::View> busyView;
  std::shared_ptr<platform::View> offlineView;
  std::shared_ptr<platform::ImageView> selectIV;
  std::function<void(std::int64_t)> clickAction;

  // The option view of a state; none outside 0 to 2.
  std::shared_ptr<platform::View> optionViewForState(std::int64_t state) const;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  void markOption(platform::View& option);
  bool tapAdded_ = false;
  std::shared_ptr<platform::View> ground_;
};
