#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "finance/MZFinanceModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// The consulting phone line or, when the platform offers none, the forum's withdrawal board: the
// foot of the balance screen and of the withdrawal application.
class MZWithdrawalContact {
 public:
  static constexpr const char* kCallTitle = "拨打佩萝客服电话?";
  static constexpr const char* kUnsupported = "不支持该设备";
  // The phone line's and the forum's titles: links on a light ground.
  static inline const platform::Color kLinkColor = platform::Color::rgb255(48, 142, 229);

  // Builds the two areas at the bottom of `screen`'s view.
  void build(platform::ViewController& screen, double y);
  // Asks for the line (stored answer first, then the network) and shows the phone area for an
  // enabled line with a number, else the forum area.
  void getConsultWayEnable();
  void showBBSPhoneView(bool phone);
  // The question before calling; "确定" opens tel://<number>, or says the device cannot call.
  void call();
  void gotoBBS();

  std::optional<MZConsultingInfo> consultingInfo;
  std::shared_ptr<platform::View> bbsPhoneView, bbsView;
  std::shared_ptr<platform::Button> callPhoneButton, bbs1Button;

 private:
  std::weak_ptr<platform::ViewController> screen_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
