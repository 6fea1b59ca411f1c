/*
 * Puts one interface over two kinds of system alert, with a single shared object holding the
 * current one. From system version 8 on it builds an AlertController and presents it from the
 * front screen; below that it uses an AlertView and receives the taps as its delegate. An alert is
 * either built and shown in one call with one handler for all buttons, or started with a title,
 * given buttons and text fields, and then shown. Since the state is shared, starting a new alert
 * replaces the one held before.
 */
#include "ui/PLAlertView.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TransitionView.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kDefaultCancel = "取消";
}

std::shared_ptr<PLAlertView> PLAlertView::shareInstance() {
  static std::shared_ptr<PLAlertView>* instance = [] {
    // The pointer lives on the heap and is not deleted, so the reset hook can use it at any time.
    // The static initializer runs once, which also registers the hook once.
    auto* p = new std::shared_ptr<PLAlertView>(std::make_shared<PLAlertView>());
    platform::registerResetHook([p] { (*p)->reset(); });
    return p;
  }();
  return *instance;
}

void PLAlertView::reset() {
  // Empties the object instead of replacing it, so pointers that callers got from shareInstance
  // still refer to the object in use.
  textFields_.clear();
  plAlert_ = std::monostate{};
  alertActionDic_.clear();
  oneCallHandler_ = nullptr;
}

namespace {
// A modal screen on top shows the alert: the screen under it already presents and would drop it.
std::shared_ptr<platform::ViewController> alertPresenter() {
  // Climbs from the current screen through whatever it presents. If a home screen presents a
  // settings screen, the settings screen is returned. The climb does not step onto an alert
  // controller, and the result is null when there is no current screen.
  auto top = PLAlertView::getCurrentVC();
  while (top) {
    auto presented = top->presentedViewController();
    if (!presented || std::dynamic_pointer_cast<platform::AlertController>(presented)) break;
    top = presented;
  }
  return top;
}
}  // namespace

bool PLAlertView::newerSystem() { return platform::Application::shared().systemVersionNumber() >= 8; }

std::shared_ptr<platform::AlertController> PLAlertView::controller() const {
  // get_if gives null when the variant is empty or holds the older kind, so callers can treat both
  // cases as "no controller".
  auto* c = std::get_if<std::shared_ptr<platform::AlertController>>(&plAlert_);
  return c ? *c : nullptr;
}

std::shared_ptr<platform::AlertView> PLAlertView::alertView() const {
  auto* a = std::get_if<std::shared_ptr<platform::AlertView>>(&plAlert_);
  return a ? *a : nullptr;
}

std::shared_ptr<PLAlertView> PLAlertView::showAlertViewWithTitle(const std::string& title, const std::string& message,
                                                                 const std::string& cancelButtonTitle,
                                                                 const std::vector<std::string>& otherButtonTitles,
                                                                 Handler handler) {
  auto shared = shareInstance();
  std::string cancel = cancelButtonTitle;
  // The default title steps in when neither a cancel title nor other titles were given, so the
  // alert still has a labelled button to close it.
  if (cancel.empty() && otherButtonTitles.empty()) cancel = kDefaultCancel;
  const long n = static_cast<long>(otherButtonTitles.size());
  if (newerSystem()) {
    auto alert = std::make_shared<platform::AlertController>(title, message, platform::AlertController::Style::Alert);
    shared->plAlert_ = alert;
    // The alert handed over is read at the tap: a newer alert built meanwhile is what the handler sees.
    auto report = [handler](long index) {
      return [handler, index](platform::AlertAction&) {
        if (handler) handler(shareInstance()->plAlert_, index);
      };
    };
    // Cancel reports the count of the other buttons although it is added first. With two other
    // buttons, they report 0 and 1 and cancel reports 2.
    alert->addAction(std::make_shared<platform::AlertAction>(cancel, platform::AlertAction::Style::Cancel, report(n)));
    for (long i = 0; i < n; ++i) {
      alert->addAction(std::make_shared<platform::AlertAction>(otherButtonTitles[static_cast<std::size_t>(i)],
                                                               platform::AlertAction::Style::Default, report(i)));
    }
    // Without a screen to present from, nothing appears, but the alert stays in plAlert_ and a
    // later show can present it.
    if (auto top = alertPresenter()) top->presentViewController(alert, true);
  } else {
    auto alert = std::make_shared<platform::AlertView>(title, message);
    alert->setDelegate(std::static_pointer_cast<platform::AlertViewDelegate>(shared));
    shared->plAlert_ = alert;
    for (const auto& t : otherButtonTitles) alert->addButtonWithTitle(t);
    // Adding cancel last gives it the index after the other buttons, so a handler sees the same
    // numbers as on newer systems.
    alert->setCancelButtonIndex(alert->addButtonWithTitle(cancel));
    // A tap must reach this alert's handler, never one left from an earlier alert.
    shared->oneCallHandler_ = handler;
    shared->alertActionDic_.clear();
    alert->show();
  }
  return shared;
}

std::shared_ptr<PLAlertView> PLAlertView::alertViewWithTitle(const std::string& title) { return alertViewWithTitle(title, ""); }

std::shared_ptr<PLAlertView> PLAlertView::alertViewWithTitle(const std::string& title, const std::string& message) {
  return shareInstance()->initWithTitle(title, message);
}

std::shared_ptr<PLAlertView> PLAlertView::initWithTitle(const std::string& title, const std::string& message) {
  // Works on the shared object whichever instance it is called on, and returns that object for the
  // calls that follow.
  auto self = shareInstance();
  // A tap prefers oneCallHandler_ to the handlers stored per button, so one left over from an
  // earlier alert would hide those of this alert.
  self->oneCallHandler_ = nullptr;
  self->textFields_.clear();
  self->alertActionDic_.clear();
  if (newerSystem()) {
    self->plAlert_ = std::make_shared<platform::AlertController>(title, message, platform::AlertController::Style::Alert);
  } else {
    auto alert = std::make_shared<platform::AlertView>(title, message);
    alert->setDelegate(std::static_pointer_cast<platform::AlertViewDelegate>(self));
    self->plAlert_ = alert;
  }
  return self;
}

void PLAlertView::addButtonWithTitle(const std::string& title, ButtonHandler handler) {
  if (newerSystem()) {
    if (auto c = controller()) {
      // On this path the action itself owns the handler, and alertActionDic_ is not involved.
      c->addAction(std::make_shared<platform::AlertAction>(title, platform::AlertAction::Style::Default,
                                                           [handler](platform::AlertAction&) {
                                                             if (handler) handler();
                                                           }));
    }
  } else if (auto a = alertView()) {
    // The alert hands out the index when the button is added, and a tap later looks the handler up
    // under that number.
    setHandler(std::move(handler), a->addButtonWithTitle(title));
  }
}

void PLAlertView::setCancelButtonWithTitle(const std::string& title, ButtonHandler handler) {
  const std::string t = title.empty() ? kDefaultCancel : title;
  if (newerSystem()) {
    if (auto c = controller()) {
      c->addAction(std::make_shared<platform::AlertAction>(t, platform::AlertAction::Style::Cancel, [handler](platform::AlertAction&) {
        if (handler) handler();
      }));
    }
  } else if (auto a = alertView()) {
    const long index = a->addButtonWithTitle(t);
    // Besides marking the button as cancel, this index is the one that dismiss passes on for the
    // older alert.
    a->setCancelButtonIndex(index);
    setHandler(std::move(handler), index);
  }
}

void PLAlertView::setHandler(ButtonHandler handler, long index) {
  // An empty handler removes the entry, so the index cannot keep a handler that was stored for it
  // before.
  if (handler) alertActionDic_[index] = std::move(handler);
  else alertActionDic_.erase(index);
}

bool PLAlertView::addTextFieldWithType(unsigned type, const std::function<void(const FieldList&)>& configure) {
  if (type < PLAlertTextFieldTypePlain || type > PLAlertTextFieldTypeLoginAndPassword) return true;
  // Compares the pointers, not the text. The newer path runs through all fields of the controller
  // on each call, and without this check those from earlier calls would be listed again.
  auto keepOnce = [this](const std::shared_ptr<platform::TextField>& f) {
    if (f && std::find(textFields_.begin(), textFields_.end(), f) == textFields_.end()) textFields_.push_back(f);
  };
  if (newerSystem()) {
    auto c = controller();
    if (!c) return true;
    auto add = [&](bool secure) {
      c->addTextField([secure](platform::TextField& f) { f.setSecureTextEntry(secure); });
      // The controller appends the new field, so the last one is the field just added.
      return c->textFields().back();
    };
    if (type == PLAlertTextFieldTypeLoginAndPassword) {
      auto plain = add(false);
      if (configure) configure({plain});
      auto secure = add(true);
      // For a login and password pair configure runs twice here: first with the plain field alone,
      // then with null at index 0 and the secure field at index 1. The password thus has the same
      // index as on older systems, but a callback must test each entry for null.
      if (configure) configure({nullptr, secure});
    } else {
      auto field = add(type == PLAlertTextFieldTypeSecure);
      if (configure) configure({field});
    }
    for (const auto& f : c->textFields()) keepOnce(f);
    return true;
  }
  auto a = alertView();
  if (!a) return true;
  using Style = platform::AlertView::Style;
  // The older alert gets its fields from its style, so the style must be set before the fields are
  // fetched. Configure then runs once, with both fields for a login and password pair.
  a->setAlertViewStyle(type == PLAlertTextFieldTypePlain    ? Style::PlainTextInput
                       : type == PLAlertTextFieldTypeSecure ? Style::SecureTextInput
                                                            : Style::LoginAndPasswordInput);
  FieldList list{a->textFieldAtIndex(0)};
  if (type == PLAlertTextFieldTypeLoginAndPassword) list.push_back(a->textFieldAtIndex(1));
  for (const auto& f : list) keepOnce(f);
  if (configure) configure(list);
  return true;
}

void PLAlertView::show() {
  if (std::holds_alternative<std::monostate>(plAlert_)) return;
  if (newerSystem()) {
    auto c = controller();
    auto top = alertPresenter();
    // The alert is kept in plAlert_ after it is shown, because dismiss and the one-call handlers
    // read it from there.
    if (c && top) top->presentViewController(c, true);
  } else if (auto a = alertView()) {
    a->show();
  }
}

void PLAlertView::dismiss() {
  if (std::holds_alternative<std::monostate>(plAlert_)) return;
  if (newerSystem()) {
    // A controller that is not on screen has no presenter, so there is nothing to take down.
    if (auto c = controller(); c && c->presentingViewController()) c->dismissViewController(true);
  } else if (auto a = alertView()) {
    a->dismissWithClickedButtonIndex(a->cancelButtonIndex(), true);
  }
  // From here on show and dismiss do nothing until another alert is built.
  plAlert_ = std::monostate{};
}

void PLAlertView::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long index) {
  if (oneCallHandler_) {
    // Hands over the alert that was tapped, whereas the newer path passes whatever plAlert_ holds
    // at that moment.
    oneCallHandler_(std::static_pointer_cast<platform::AlertView>(alertView.shared_from_this()), index);
    return;
  }
  auto it = alertActionDic_.find(index);
  if (it != alertActionDic_.end() && it->second) {
    // Runs a copy, because the handler may start a new alert, which clears alertActionDic_ and
    // would destroy the function while it is running.
    auto handler = it->second;
    handler();
  }
}

std::shared_ptr<platform::ViewController> PLAlertView::getCurrentVC() {
  auto& app = platform::Application::shared();
  auto window = app.keyWindow();
  if (!window) return nullptr;
  // The key window may be one that floats above the normal level. The first window at the normal
  // level is taken instead, and if there is none the key window stays.
  if (window->windowLevel() != platform::Window::kLevelNormal) {
    for (const auto& w : app.windows()) {
      if (w->windowLevel() == platform::Window::kLevelNormal) {
        window = w;
        break;
      }
    }
  }
  std::shared_ptr<platform::View> front;
  // Takes the first subview that is not a transition view, or the first child of a transition view
  // that has one. Empty transition views are passed over.
  for (const auto& s : window->subviews()) {
    if (!std::dynamic_pointer_cast<platform::TransitionView>(s)) {
      front = s;
      break;
    }
    if (!s->subviews().empty()) {
      front = s->subviews().front();
      break;
    }
  }
  std::shared_ptr<platform::ViewController> candidate = front ? front->viewController() : nullptr;
  // Covers a window without a usable subview as well as a front view that belongs to no
  // controller.
  if (!candidate) candidate = window->rootViewController();
  // Containers are opened in a fixed order, tab bar first and then navigation, to reach the screen
  // in front. A tab bar on top of a navigation stack is returned as it is.
  if (auto tab = std::dynamic_pointer_cast<platform::TabBarController>(candidate)) {
    auto selected = tab->selectedViewController();
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(selected)) return nav->viewControllers().back();
    return selected;
  }
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(candidate)) {
    auto stack = nav->viewControllers();
    // An empty stack gives null, and alertPresenter then passes null on, so no alert is presented.
    return stack.empty() ? nullptr : stack.back();
  }
  return candidate;
}
