/*
 * Holds the one application object's windows, focus, keyboard and life-cycle state, and announces
 * their changes. Focus moves through makeFirstResponder, which makes the old holder resign, and
 * responderResigned, which clears it; both post keyboard notifications if needed and place the
 * accessory bar again. Life-cycle methods that change the state do so before calling the delegate,
 * and the notification comes last, so both see the new state. Shown windows and the first
 * responder are held weakly and may vanish between calls.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

// The object is never deleted, so references to it and the pointer the reset hook captured stay
// valid; a reset restores fields in place.
Application& Application::shared() {
  static Application* app = [] {
    auto* a = new Application();
    registerResetHook([a] { a->reset(); });
    return a;
  }();
  return *app;
}

void Application::reset() {
  delegate_.reset();
  state_ = ApplicationState::Inactive;
  delegateWindow_.reset();
  keyWindow_.reset();
  windows_.clear();
  firstResponder_.reset();
  keyboardVisible_ = false;
  switchingResponder_ = false;
  unavailableSchemes_.clear();
  openedURLs_.clear();
  badge_ = 0;
  networkActivity_ = false;
  statusBarHidden_ = false;
  statusBarStyle_ = 0;
  systemVersion_ = "8.0";
  language_ = "zh-Hans";
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> out;
  for (const auto& w : windows_) {
    if (auto s = w.lock()) out.push_back(s);
  }
  return out;
}

void Application::windowShown(const std::shared_ptr<Window>& window) {
  bool known = false;
  for (const auto& w : windows_) known = known || w.lock() == window;
  if (!known) windows_.push_back(window);
}

void Application::windowBecameKey(const std::shared_ptr<Window>& window) {
  windowShown(window);
  keyWindow_ = window;
}

std::vector<std::shared_ptr<Window>> Application::windowsOverKeyWindow() const {
  std::vector<std::shared_ptr<Window>> out;
  auto key = keyWindow();
  if (!key) return out;
  for (const auto& w : windows()) {
    if (w != key && w->isVisible() && !w->isHidden() && w->windowLevel() > key->windowLevel()) out.push_back(w);
  }
  // Stable, so windows of equal level keep the order they were first shown in.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  return out;
}

// strtod stops at the first character that cannot continue the number, so "8.1.2" gives 8.1 and
// text without a leading number gives 0.
double Application::systemVersionNumber() const { return std::strtod(systemVersion_.c_str(), nullptr); }

bool Application::canOpenURL(const std::string& url) const {
  // The scheme is the text before the first colon, compared case-sensitively; a URL with no colon
  // or an empty scheme is refused.
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  return !unavailableSchemes_.count(url.substr(0, colon));
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  openedURLs_.push_back(url);
  return true;
}

void Application::postKeyboard(bool show) {
  const Rect up = Screen::main().keyboardFrame();
  // The hidden frame is the shown one moved down by its own height; showing runs from down to up,
  // hiding the other way.
  const Rect down = up.offsetBy(0, up.height());
  nlohmann::json info = {{Keyboard::kFrameBeginKey, Keyboard::rectToJson(show ? down : up)},
                         {Keyboard::kFrameEndKey, Keyboard::rectToJson(show ? up : down)},
                         {Keyboard::kDurationKey, Keyboard::kAnimationDuration}};
  auto& center = NotificationCenter::defaultCenter();
  // Set before posting, so an observer that asks isKeyboardVisible() already gets the new answer,
  // even during the Will notification.
  keyboardVisible_ = show;
  center.post(show ? Keyboard::kWillShowNotification : Keyboard::kWillHideNotification, nullptr, info);
  center.post(show ? Keyboard::kDidShowNotification : Keyboard::kDidHideNotification, nullptr, info);
}

bool Application::makeFirstResponder(std::shared_ptr<View> view) {
  auto old = firstResponder_.lock();
  if (old == view) return true;
  if (old) {
    // While this is set, responderResigned leaves the keyboard up, so moving between two text
    // inputs posts no hide and show.
    switchingResponder_ = true;
    const bool gaveUp = old->resignFirstResponder();
    switchingResponder_ = false;
    // The new view takes focus only if the old holder agreed and is no longer recorded as first
    // responder.
    if (!gaveUp || firstResponder_.lock() == old) return false;
  }
  firstResponder_ = view;
  if (view->usesKeyboard() != keyboardVisible_) postKeyboard(view->usesKeyboard());
  placeAccessory(view);
  return true;
}

void Application::reloadInputViews() { placeAccessory(firstResponder()); }

void Application::placeAccessory(const std::shared_ptr<View>& holder) {
  auto bar = holder && holder->usesKeyboard() ? holder->inputAccessoryView() : nullptr;
  // Only a bar this put in a window is taken away: one a screen placed elsewhere stays.
  if (auto shown = accessory_.lock(); shown && shown != bar && std::dynamic_pointer_cast<Window>(shown->superview())) {
    shown->removeFromSuperview();
  }
  accessory_.reset();
  auto window = keyWindow();
  if (!bar || !window) return;
  const Rect keys = window->convertRect(Screen::main().keyboardFrame(), nullptr);
  const double height = bar->frame().height();
  // With the keyboard's top at y 300 in the window and a 44-point bar, the bar lies at y 256,
  // across the window's full width.
  bar->setFrame(Rect(0, keys.minY() - height, window->bounds().width(), height));
  window->addSubview(bar);
  accessory_ = bar;
}

void Application::responderResigned(View& view) {
  // A resignation from a view that isn't the current holder must not clear the one that is.
  if (firstResponder_.lock().get() != &view) return;
  firstResponder_.reset();
  if (!switchingResponder_ && keyboardVisible_) postKeyboard(false);
  placeAccessory(nullptr);
}

void Application::endEditing() {
  if (auto fr = firstResponder()) fr->resignFirstResponder();
}

}  // namespace platform

namespace platform {

namespace {
void post(const char* name) { NotificationCenter::defaultCenter().post(name); }
}  // namespace

bool Application::launch(const nlohmann::json& options) {
  state_ = ApplicationState::Inactive;
  // The local copy keeps the delegate alive through its callback even if that callback replaces
  // it.
  auto keep = delegate_;
  const bool answer = keep ? keep->didFinishLaunching(options) : true;
  post(kApplicationDidFinishLaunchingNotification);
  becomeActive();
  return answer;
}

void Application::resignActive() {
  if (state_ != ApplicationState::Active) return;
  state_ = ApplicationState::Inactive;
  if (auto keep = delegate_) keep->willResignActive();
  post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
  // From Active this passes through Inactive first, so the delegate hears willResignActive before
  // didEnterBackground.
  resignActive();
  if (state_ == ApplicationState::Background) return;
  state_ = ApplicationState::Background;
  if (auto keep = delegate_) keep->didEnterBackground();
  post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (auto keep = delegate_) keep->willEnterForeground();
  post(kApplicationWillEnterForegroundNotification);
}

void Application::becomeActive() {
  // From Background the delegate hears willEnterForeground first, which leaves the state Inactive,
  // then didBecomeActive.
  if (state_ == ApplicationState::Background) enterForeground();
  if (state_ == ApplicationState::Active) return;
  state_ = ApplicationState::Active;
  if (auto keep = delegate_) keep->didBecomeActive();
  post(kApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
  if (auto keep = delegate_) keep->willTerminate();
  post(kApplicationWillTerminateNotification);
}

void Application::receiveRemoteNotification(const nlohmann::json& payload) {
  if (auto keep = delegate_) keep->didReceiveRemoteNotification(payload);
}

void Application::registerDeviceToken(const std::string& token) {
  if (auto keep = delegate_) keep->didRegisterForRemoteNotifications(token);
}

void Application::failToRegisterForRemoteNotifications(const std::string& reason) {
  if (auto keep = delegate_) keep->didFailToRegisterForRemoteNotifications(reason);
}

bool Application::openURLFromOutside(const std::string& url) {
  auto keep = delegate_;
  return keep && keep->handleOpenURL(url);
}

}  // namespace platform
