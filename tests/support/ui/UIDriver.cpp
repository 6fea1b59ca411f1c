#include "tests/support/ui/UIDriver.h"

#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TransitionView.h"
#include "tests/support/TestEnvironment.h"

namespace mztest::ui {
namespace {

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "\"" : ", \"") + i + "\"";
  return out.empty() ? "nothing" : out;
}

std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

std::shared_ptr<platform::View> root(const std::shared_ptr<platform::View>& given) {
  if (given) return given;
  return keyWindow();
}

template <class Recogniser>
bool playGesture(platform::View& view) {
  for (auto v = view.shared_from_this(); v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (std::dynamic_pointer_cast<Recogniser>(g) && g->isEnabled()) {
        const auto b = v->bounds();
        return g->perform({b.midX(), b.midY()}, view.shared_from_this());
      }
    }
  }
  return false;
}

std::shared_ptr<platform::ViewController> resolve(std::shared_ptr<platform::ViewController> c) {
  while (c) {
    if (auto p = c->presentedViewController()) {
      c = p;
      continue;
    }
    if (auto tab = std::dynamic_pointer_cast<platform::TabBarController>(c)) {
      auto sel = tab->selectedViewController();
      if (!sel) return c;
      c = sel;
      continue;
    }
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(c)) {
      auto top = nav->topViewController();
      if (!top) return c;
      c = top;
      continue;
    }
    return c;
  }
  return c;
}

}  // namespace

std::shared_ptr<platform::Window> showInWindow(std::shared_ptr<platform::ViewController> rootController) {
  auto window = std::make_shared<platform::Window>();
  platform::Application::shared().setDelegateWindow(window);
  window->setRootViewController(std::move(rootController));
  window->makeKeyAndVisible();
  return window;
}

std::shared_ptr<platform::Window> keyWindow() { return platform::Application::shared().keyWindow(); }

bool type(platform::TextField& field, const std::string& text) {
  if (!field.isVisibleInTree() || !field.isEnabled()) return false;
  if (!field.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& ch : characters(text)) all = field.insertText(ch) && all;
  return all;
}

bool type(platform::TextView& view, const std::string& text) {
  if (!view.isVisibleInTree() || !view.isEditable()) return false;
  if (!view.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& ch : characters(text)) all = view.insertText(ch) && all;
  return all;
}

bool eraseText(platform::TextField& field) {
  if (!field.isVisibleInTree() || !field.isEnabled() || !field.becomeFirstResponder()) return false;
  while (!field.text().empty()) {
    if (!field.deleteBackward()) return false;
  }
  return true;
}

bool pressReturn(platform::TextField& field) { return field.isFirstResponder() && field.pressReturn(); }

bool tap(platform::Control& control) { return control.tap(); }

bool tap(platform::BarButtonItem& item) { return item.tap(); }

bool tapButton(const std::string& title, const std::shared_ptr<platform::View>& given) {
  std::vector<std::string> seen;
  for (const auto& b : platform::findViews<platform::Button>(root(given))) {
    if (!b->isVisibleInTree()) continue;
    if (b->currentTitle() == title) return b->tap();
    seen.push_back(b->currentTitle());
  }
  ADD_FAILURE() << "no visible button titled \"" << title << "\"; buttons: " << joined(seen);
  return false;
}

bool tapView(platform::View& view) { return playGesture<platform::TapGestureRecognizer>(view); }

bool longPress(platform::View& view) { return playGesture<platform::LongPressGestureRecognizer>(view); }

bool tapBack(platform::NavigationController& navigation) { return navigation.tapBackButton(); }

bool selectRow(platform::TableView& table, platform::IndexPath indexPath) { return table.tapRow(indexPath); }

bool pressAlertButton(const std::string& title) {
  if (auto top = topViewController()) {
    if (auto alert = std::dynamic_pointer_cast<platform::AlertController>(top)) {
      if (alert->tapButton(title)) return true;
      std::vector<std::string> titles;
      for (const auto& a : alert->displayedActions()) titles.push_back(a->title());
      ADD_FAILURE() << "the alert has no enabled button \"" << title << "\"; buttons: " << joined(titles);
      return false;
    }
  }
  auto sheets = platform::ActionSheet::visibleActionSheets();
  if (!sheets.empty()) {
    if (sheets.back()->tapButton(title)) return true;
    ADD_FAILURE() << "the action sheet has no button \"" << title << "\"; buttons: " << joined(sheets.back()->buttonTitles());
    return false;
  }
  auto alerts = platform::AlertView::visibleAlertViews();
  if (!alerts.empty()) {
    if (alerts.back()->tapButton(title)) return true;
    ADD_FAILURE() << "the alert view has no button \"" << title << "\"; buttons: " << joined(alerts.back()->buttonTitles());
    return false;
  }
  ADD_FAILURE() << "no alert is showing (wanted to press \"" << title << "\")";
  return false;
}

void advance(double seconds) {
  TestEnvironment::advance(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
}

std::optional<AlertInfo> visibleAlert() {
  if (auto alert = std::dynamic_pointer_cast<platform::AlertController>(topViewController())) {
    AlertInfo info{alert->alertTitle().value_or(""), alert->message().value_or(""), {}};
    for (const auto& a : alert->displayedActions()) info.buttons.push_back(a->title());
    return info;
  }
  if (auto sheets = platform::ActionSheet::visibleActionSheets(); !sheets.empty()) {
    return AlertInfo{sheets.back()->title(), "", sheets.back()->buttonTitles()};
  }
  if (auto alerts = platform::AlertView::visibleAlertViews(); !alerts.empty()) {
    return AlertInfo{alerts.back()->title(), alerts.back()->message(), alerts.back()->buttonTitles()};
  }
  return std::nullopt;
}

std::shared_ptr<platform::View> findByTag(const std::shared_ptr<platform::View>& given, long tag) {
  auto r = root(given);
  return r ? r->viewWithTag(tag) : nullptr;
}

std::shared_ptr<platform::View> findByText(const std::shared_ptr<platform::View>& given, const std::string& text) {
  for (const auto& v : platform::findViews<platform::View>(root(given))) {
    if (v->displayedText() == text) return v;
  }
  return nullptr;
}

std::vector<std::string> visibleTexts(const std::shared_ptr<platform::View>& given) {
  std::vector<std::string> out;
  for (const auto& v : platform::findViews<platform::View>(root(given))) {
    if (!v->isVisibleInTree()) continue;
    auto t = v->displayedText();
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

std::shared_ptr<platform::ViewController> topViewController() {
  auto w = keyWindow();
  return w ? resolve(w->rootViewController()) : nullptr;
}

std::vector<std::string> navigationStack(const platform::NavigationController& navigation) {
  std::vector<std::string> out;
  for (const auto& c : navigation.viewControllers()) out.push_back(c->title());
  return out;
}

std::vector<std::string> windowOverlayTexts() {
  std::vector<std::string> out;
  auto w = keyWindow();
  if (!w) return out;
  auto rootView = w->rootViewController() && w->rootViewController()->isViewLoaded() ? w->rootViewController()->view() : nullptr;
  for (const auto& s : w->subviews()) {
    if (s == rootView || std::dynamic_pointer_cast<platform::TransitionView>(s)) continue;
    auto texts = visibleTexts(s);
    out.insert(out.end(), texts.begin(), texts.end());
  }
  return out;
}

}  // namespace mztest::ui
