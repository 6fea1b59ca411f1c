/*
 * Builds the overlay and keeps its switch in step with the stored phone notification preference.
 * On attachment it observes the change notification, shows the stored value and fetches the
 * preferences anew. A flip of the switch freezes the switch's layer, sends the new value, and then
 * either stores and announces it or turns the switch back. Callbacks hold the view weakly, so
 * closing it during a request is allowed.
 */
#include "chat/screens/MZWebOnlineView.h"

#include <chrono>

#include "chat/MZSocketManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "service/MZPreferenceDataManager.h"
#include "shell/more/MZPreferenceSettingCell.h"
#include "shell/more/MZSystemSettingService.h"

namespace {

using Timing = MZPreferenceSettingCell::LayerTiming;

// Seconds on the main run loop's clock. Pausing and resuming the switch's layer must both read
// this clock, since the resume subtracts one reading from the other.
double mediaTime() {
  return std::chrono::duration<double>(platform::RunLoop::main().now().time_since_epoch()).count();
}

bool storedOn() { return MZPreferenceDataManager::sharedInstance().isOnFromUserInfoWithItem(MZWebOnlineView::kPreferenceItem); }

}  // namespace

// The view has to be owned by a shared pointer, because its later methods call shared_from_this.
// The parts are created here and not in the constructor.
std::shared_ptr<MZWebOnlineView> MZWebOnlineView::make() {
  const auto bounds = platform::Screen::main().bounds();
  auto view = std::make_shared<MZWebOnlineView>(bounds);
  // A white blur 100 points wide leaves nothing of the screen under it to read: the overlay shows
  // as its white tint, and no word of the inbox shows through it.
  view->setBackgroundColor(platform::Color::whiteColor());
  view->blurView = std::make_shared<platform::BlurView>(bounds);
  view->titleLabel = std::make_shared<platform::Label>(platform::Rect(20, 140, bounds.width() - 40, 24));
  view->titleLabel->setText(kTitle);
  view->titleLabel->setTextAlignment(platform::TextAlignment::Center);
  view->switchLabel = std::make_shared<platform::Label>(platform::Rect(30, 200, bounds.width() - 130, 31));
  view->switchLabel->setText(kSwitchTitle);
  view->notifySwitch = std::make_shared<platform::Switch>(platform::Rect(bounds.width() - 81, 200, 51, 31));
  view->closeButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                         platform::Rect((bounds.width() - 60) / 2, 280, 60, 30));
  view->closeButton->setTitle(std::string(kClose));
  view->closeButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{view->blurView, view->titleLabel, view->switchLabel,
                                                                                 view->notifySwitch, view->closeButton}) {
    view->addSubview(part);
  }
  // The view owns the buttons and the buttons own their actions; a strong pointer in an action
  // would close that circle and keep the view alive.
  std::weak_ptr<MZWebOnlineView> weak = view;
  view->closeButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->closeViewAction();
  });
  // The cast to Switch holds because this action is registered on the switch itself.
  view->notifySwitch->addAction(platform::kValueChanged, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->switchNoticeAction(static_cast<platform::Switch&>(sender));
  });
  return view;
}

void MZWebOnlineView::willMoveToSuperview(platform::View* newSuperview) {
  platform::BlurView::willMoveToSuperview(newSuperview);
  // A null superview means removal: the observer token is given up here and taken anew at the next
  // attachment.
  if (!newSuperview) {
    receiveChange_.reset();
    return;
  }
  std::weak_ptr<MZWebOnlineView> weak = std::static_pointer_cast<MZWebOnlineView>(shared_from_this());
  receiveChange_ = platform::NotificationCenter::defaultCenter().addObserver(
      MZSocketManager::kReceiveChangeNotifyKey, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->refreshLocalState();
      });
  setDynamic(true);
  setBlurRadius(100);
  setTintColor(platform::Color::white(1));
  setContentModeValue(kContentModeBottom);
  // The stored value is shown at once, so the switch is not left waiting for the fetch; a
  // successful reply refreshes it again, a failed one leaves it and shows a toast.
  refreshLocalState();
  MZSystemSettingService::getPreferenceWithBlock({[weak](platform::Result<void> fetched) {
                                                    if (!fetched) {
                                                      MZErrorToast::show(fetched.error(),
                                                                         std::string("服务器请求错误"));
                                                      return;
                                                    }
                                                    if (auto self = weak.lock()) self->refreshLocalState();
                                                  },
                                                  "web-online preferences"});
}

void MZWebOnlineView::refreshLocalState() {
  // A view made through the inherited constructors has no switch until make() has set one.
  if (notifySwitch) notifySwitch->setOn(storedOn());
}

// Fades for a quarter of a second and removes the view afterwards, which in turn drops the
// observer through willMoveToSuperview.
void MZWebOnlineView::closeViewAction() {
  std::weak_ptr<MZWebOnlineView> weak = std::static_pointer_cast<MZWebOnlineView>(shared_from_this());
  platform::View::animate(
      0.25, [weak] { if (auto self = weak.lock()) self->setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

void MZWebOnlineView::switchNoticeAction(platform::Switch& sender) {
  auto& layer = sender.layer();
  auto frozen = MZPreferenceSettingCell::timing(layer);
  // The local time has to be read before the speed becomes 0; set as the offset, it holds the
  // layer at the moment of the flip.
  const double pausedTime = frozen.localTime(mediaTime());
  frozen.speed = 0;
  frozen.timeOffset = pausedTime;
  MZPreferenceSettingCell::setTiming(layer, frozen);
  // The switch has already flipped, so this is the wanted value, and its opposite is what a
  // failure restores.
  const bool on = sender.isOn();
  // Disabled until the reply, so that a second flip can't overtake the first request.
  sender.setEnabled(false);
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<MZWebOnlineView> weak = std::static_pointer_cast<MZWebOnlineView>(shared_from_this());
  MZSystemSettingService::updatePreferenceWithPid(
      11, std::string(on ? "1" : "0"),
      {[weak, on, pausedTime](platform::Result<void> saved) {
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         auto self = weak.lock();
         if (self) self->notifySwitch->setEnabled(true);
         if (!saved) {
           if (self) {
             // Normal timing comes back first, as the animated turn back could not run on a layer
             // whose speed is 0.
             MZPreferenceSettingCell::setTiming(self->notifySwitch->layer(), Timing{});
             self->notifySwitch->setOn(!on, true);
           }
           MZErrorToast::show(saved.error(), std::string("服务器请求错误"));
           return;
         }
         if (self) {
           Timing resumed;
           // Shifts the start by the length of the pause. If the layer stopped at 100 and the
           // reply comes at 103 in default timing, the start becomes 3 and the animation goes on
           // from 100.
           resumed.beginTime = resumed.localTime(mediaTime()) - pausedTime;
           MZPreferenceSettingCell::setTiming(self->notifySwitch->layer(), resumed);
         }
         // Stored before the post, because observers, this view among them, read the stored value
         // when notified. Both happen even if the overlay has been closed meanwhile.
         MZPreferenceDataManager::sharedInstance().setUserInfoWithItem(kPreferenceItem, on);
         platform::NotificationCenter::defaultCenter().post(MZSocketManager::kReceiveChangeNotifyKey);
       },
       "phone notification switch"});
}
