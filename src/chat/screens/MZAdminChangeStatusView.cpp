/*
 * Builds the state chooser once, then lets each showing refresh it. Entering a superview runs
 * willMoveToSuperview, which makes the closing tap and the tick on first use and puts the tick on
 * the state read from the preferences. A tap on an option moves the tick, closes the view and
 * sends the state to the service; the preference is written and clickAction runs only when that
 * succeeds. The state number links these steps as button tag, option lookup and stored text.
 * selectIV does not exist before the first showing, so stateBtnsAction needs the view to have been
 * shown.
 */
#include "chat/screens/MZAdminChangeStatusView.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "service/MZPreferenceDataManager.h"
#include "shell/more/MZSystemSettingService.h"
#include "ui/MZViewControllerLoader.h"

namespace {

// std::stoll takes leading digits, so "2x" reads as 2. Empty text and a number out of range both
// throw and give 0, the offline state.
std::int64_t storedState() {
  const auto text = MZPreferenceDataManager::sharedInstance().statusFromUserInfo();
  try {
    return std::stoll(text);
  } catch (const std::exception&) {
    // Text that is no number reads as 0, as an integer value of text does.
    return 0;
  }
}

}  // namespace

std::shared_ptr<MZAdminChangeStatusView> MZAdminChangeStatusView::make() {
  const auto bounds = platform::Screen::main().bounds();
  auto view = std::make_shared<MZAdminChangeStatusView>();
  view->setFrame(bounds);
  // The dimmed ground takes the taps that miss the options.
  auto ground = std::make_shared<platform::View>(bounds);
  ground->setBackgroundColor(platform::Color{0, 0, 0, 0.4});
  view->addSubview(ground);
  view->ground_ = ground;
  // Centres a 210 by 150 box, which three rows of 50 fill exactly. On a 320 by 480 screen its
  // origin is (55, 165).
  view->alertView = std::make_shared<platform::View>(platform::Rect((bounds.width() - 210) / 2, bounds.height() / 2 - 75, 210, 150));
  view->alertView->setBackgroundColor(platform::Color::white(1));
  view->addSubview(view->alertView);
  // The view owns the buttons through their options, so a strong capture in their actions would
  // form a cycle and keep the view alive for good.
  std::weak_ptr<MZAdminChangeStatusView> weak = view;
  const std::pair<std::int64_t, const char*> options[] = {{1, kOnline}, {2, kBusy}, {0, kOffline}};
  double y = 0;
  for (const auto& [state, title] : options) {
    auto option = std::make_shared<platform::View>(platform::Rect(0, y, 210, 50));
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 210, 50));
    button->setTag(static_cast<long>(state));
    button->setTitle(std::string(title));
    button->setTitleColor(platform::Color::rgb255(80, 80, 80));
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->stateBtnsAction(static_cast<platform::Button&>(sender));
    });
    option->addSubview(button);
    view->alertView->addSubview(option);
    (state == 1 ? view->onlineView : state == 2 ? view->busyView : view->offlineView) = option;
    y += 50;
  }
  return view;
}

std::shared_ptr<platform::View> MZAdminChangeStatusView::optionViewForState(std::int64_t state) const {
  switch (state) {
    case 0:
      return offlineView;
    case 1:
      return onlineView;
    case 2:
      return busyView;
    default:
      return nullptr;
  }
}

void MZAdminChangeStatusView::showStatusViewWithAction(std::function<void(std::int64_t)> action) {
  clickAction = std::move(action);
  showInWindow();
}

void MZAdminChangeStatusView::showInWindow() {
  if (auto window = platform::Application::shared().keyWindow()) window->addSubview(shared_from_this());
}

// A null superview means removal, which needs no set-up. On entry the frame is taken again, as the
// screen's bounds may differ from those make() saw.
void MZAdminChangeStatusView::willMoveToSuperview(platform::View* newSuperview) {
  platform::View::willMoveToSuperview(newSuperview);
  if (!newSuperview) return;
  setFrame(platform::Screen::main().bounds());
  // The view can be shown more than once; the flag keeps a second showing from adding another
  // recognizer.
  if (!tapAdded_) {
    tapAdded_ = true;
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<View> weak = shared_from_this();
    tap->addAction([weak](platform::GestureRecognizer&) {
      if (auto self = weak.lock()) self->removeFromSuperview();
    });
    ground_->addGestureRecognizer(tap);
  }
  if (!selectIV) {
    // Laid only on the current state: the tick is its highlighted picture.
    auto picture = platform::ImageCodec::named(kCheckPicture);
    selectIV = std::make_shared<platform::ImageView>(
        nullptr, picture ? *picture : platform::Image::withColor(platform::Color::rgb255(255, 58, 49), {20, 20}));
    selectIV->setFrame(platform::Rect(175, 15, 20, 20));
    selectIV->setHighlighted(true);
  }
  // The tick comes off first, so a stored value outside 0 to 2 shows none instead of leaving it on
  // an earlier option.
  selectIV->removeFromSuperview();
  if (auto option = optionViewForState(storedState())) markOption(*option);
}

// The tick lies in the state's button, the control a person reads and taps it by.
void MZAdminChangeStatusView::markOption(platform::View& option) {
  // The tick covers part of the button, so it must not take touches meant for it.
  selectIV->setUserInteractionEnabled(false);
  for (const auto& s : option.subviews()) {
    if (std::dynamic_pointer_cast<platform::Button>(s)) return s->addSubview(selectIV);
  }
  option.addSubview(selectIV);
}

void MZAdminChangeStatusView::stateBtnsAction(platform::Button& option) {
  const std::int64_t state = option.tag();
  if (auto view = optionViewForState(state)) {
    selectIV->removeFromSuperview();
    markOption(*view);
  }
  const std::int64_t stored = storedState();
  // The superview may hold the last reference, so this one keeps the object alive while the
  // members below are still read.
  auto keep = shared_from_this();
  removeFromSuperview();
  if (state == stored) return;
  auto window = platform::Application::shared().keyWindow();
  MZViewControllerLoader::showBaseLoadingWithSuperView(window);
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  // The completion holds copies of the action and state, not the view, which may be gone when the
  // answer comes.
  auto action = clickAction;
  MZSystemSettingService::updatePreferenceWithPid(
      kPreferenceItem, std::to_string(state),
      {[action, state](platform::Result<void> sent) {
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         MZViewControllerLoader::dismiss();
         if (!sent) {
           MZErrorToast::show(sent.error(), std::string("服务器请求错误"));
           return;
         }
         // The service stores the item as on or off after the state: the state chosen is put back.
         MZPreferenceDataManager::sharedInstance().setStatusWithStatus(std::to_string(state));
         // Runs after the preference is written, so an action that reads the preference finds the
         // new state.
         if (action) action(state);
       },
       "reception state"});
}
