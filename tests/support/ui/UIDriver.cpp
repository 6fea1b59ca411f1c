#include "tests/support/ui/UIDriver.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEnvironment.h"

namespace mztest::ui {
namespace screen = platform::screen;

std::shared_ptr<platform::Window> showInWindow(std::shared_ptr<platform::ViewController> rootController) {
  auto window = std::make_shared<platform::Window>();
  platform::Application::shared().setDelegateWindow(window);
  window->setRootViewController(std::move(rootController));
  window->makeKeyAndVisible();
  return window;
}

std::shared_ptr<platform::Window> keyWindow() { return screen::keyWindow(); }

double windowTop(const platform::View& view) { return view.convertRect(view.bounds(), nullptr).minY(); }

double windowBottom(const platform::View& view) { return view.convertRect(view.bounds(), nullptr).maxY(); }

namespace {

double luminance(const platform::Color& c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

}  // namespace

double drawnContrast(const platform::View& view) {
  auto window = view.window();
  if (!window) return 1;
  auto image = window->renderImage(1);
  if (!image) return 1;
  const platform::Rect r = view.convertRect(view.bounds(), nullptr);
  const int x0 = std::max(0, static_cast<int>(r.minX())), y0 = std::max(0, static_cast<int>(r.minY()));
  const int x1 = std::min(image->pixelWidth(), static_cast<int>(r.maxX())), y1 = std::min(image->pixelHeight(), static_cast<int>(r.maxY()));
  if (x0 >= x1 || y0 >= y1) return 1;
  const double ground = luminance(image->pixel(x0, y0));
  double best = 1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double l = luminance(image->pixel(x, y));
      best = std::max(best, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
    }
  }
  return best;
}

bool type(platform::TextField& field, const std::string& text) { return screen::type(field, text); }

bool type(platform::TextView& view, const std::string& text) { return screen::type(view, text); }

bool eraseText(platform::TextField& field) { return screen::eraseText(field); }

bool pressReturn(platform::TextField& field) { return field.isFirstResponder() && field.pressReturn(); }

bool tap(platform::Control& control) { return control.tap(); }

bool tap(platform::BarButtonItem& item) { return item.tap(); }

bool tapButton(const std::string& title, const std::shared_ptr<platform::View>& given) {
  std::vector<std::string> seen;
  for (const auto& b : platform::findViews<platform::Button>(given ? given : keyWindow())) {
    if (!b->isVisibleInTree()) continue;
    if (b->currentTitle() == title) return b->tap();
    seen.push_back(b->currentTitle());
  }
  ADD_FAILURE() << "no visible button titled \"" << title << "\"; buttons: " << screen::quotedList(seen);
  return false;
}

bool tapView(platform::View& view) { return screen::tapView(view); }

bool longPress(platform::View& view) { return screen::longPress(view); }

bool tapBack(platform::NavigationController& navigation) { return navigation.tapBackButton(); }

bool selectRow(platform::TableView& table, platform::IndexPath indexPath) { return table.tapRow(indexPath); }

bool pressAlertButton(const std::string& title) {
  auto pressed = screen::pressAlertButton(title);
  if (!pressed) ADD_FAILURE() << pressed.error().message;
  return pressed.ok();
}

void advance(double seconds) {
  TestEnvironment::advance(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
}

std::optional<AlertInfo> visibleAlert() { return screen::visibleAlert(); }

std::shared_ptr<platform::View> findByTag(const std::shared_ptr<platform::View>& root, long tag) {
  return screen::findByTag(root, tag);
}

std::shared_ptr<platform::View> findByText(const std::shared_ptr<platform::View>& root, const std::string& text) {
  return screen::findByText(root, text);
}

std::vector<std::string> visibleTexts(const std::shared_ptr<platform::View>& root) { return screen::visibleTexts(root); }

std::shared_ptr<platform::ViewController> topViewController() { return screen::topViewController(); }

std::vector<std::string> navigationStack(const platform::NavigationController& navigation) {
  return screen::navigationStack(navigation);
}

std::vector<std::string> windowOverlayTexts() { return screen::windowOverlayTexts(); }

}  // namespace mztest::ui
