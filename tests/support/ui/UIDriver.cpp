#include "tests/support/ui/UIDriver.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/TestEnvironment.h"

// Every action a finger makes asks the key window's hit test at the middle of what it touches, as
// the program's commands do (platform/ui/ScreenTouch.h): one no finger reaches fails the test,
// naming what took the touch.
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

void expectDrawn(const platform::View& view, const std::vector<DrawnPoint>& points) {
  const auto image = view.renderImage(2);
  for (const auto& point : points) {
    EXPECT_EQ(image->pixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2)), point.colour)
        << "at " << point.x << "," << point.y;
  }
}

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

platform::Color drawnColour(const platform::Window& window, const std::string& words) {
  platform::screen::Drawing drawing;
  platform::screen::screenPicture(window, &drawing);
  for (const auto& text : drawing.texts)
    if (text.text == words && !text.glyphs.empty()) return text.glyphs.front().drawn;
  ADD_FAILURE() << "\"" << words << "\" is not drawn";
  return platform::Color::black();
}

ChosenMarks chosenMarks(const platform::View& label, platform::Color mark) {
  ChosenMarks marks;
  auto window = label.window();
  auto shot = window ? window->renderImage(2) : nullptr;
  if (!shot) return marks;
  const platform::Rect f = label.convertRect(label.bounds(), nullptr);
  // Anti-aliased edges blend toward the ground, so only pixels close to the mark count.
  auto marked = [&](double x, double y) {
    const int px = static_cast<int>(x * 2), py = static_cast<int>(y * 2);
    if (px < 0 || py < 0 || px >= shot->pixelWidth() || py >= shot->pixelHeight()) return false;
    const auto c = shot->pixel(px, py);
    return std::abs(c.red - mark.red) < 0.1 && std::abs(c.green - mark.green) < 0.1 && std::abs(c.blue - mark.blue) < 0.1;
  };
  // The words: everything above the bottom 4 points, where an underline would lie.
  for (double y = f.minY(); y < f.maxY() - 4; y += 0.5) {
    for (double x = f.minX(); x < f.maxX(); x += 0.5) marks.inkedPixels += marked(x, y);
  }
  int run = 0;
  for (double x = f.minX(); x < f.maxX(); x += 1) run += marked(x, f.maxY() - 1);
  marks.lineRun = f.width() > 0 ? run / f.width() : 0;
  return marks;
}

namespace {

// A view as a failure names it: its class and the words it shows.
std::string named(platform::View& view) {
  if (auto* button = dynamic_cast<platform::Button*>(&view); button && !button->currentTitle().empty()) {
    return screen::reading::className(view) + " \"" + button->currentTitle() + "\"";
  }
  auto words = screen::reading::joinTexts(screen::visibleTexts(view.shared_from_this()), " ");
  return screen::reading::className(view) + (words.empty() ? std::string() : " \"" + words + "\"");
}

// A view made alone while nothing is shown goes on a plain screen at its frame, and a window a
// test made is made key; a view outside the key window while one shows stays there, on no screen a
// person sees.
void showAlone(platform::View& view) {
  if (keyWindow()) return;
  auto root = view.shared_from_this();
  while (auto up = root->superview()) root = up;
  if (auto window = std::dynamic_pointer_cast<platform::Window>(root)) {
    window->makeKeyAndVisible();
    return;
  }
  if (dynamic_cast<platform::AlertView*>(root.get()) || dynamic_cast<platform::ActionSheet*>(root.get())) return;
  auto screen = std::make_shared<platform::ViewController>();
  showInWindow(screen);
  screen->view()->addSubview(root);
}

void refuse(const std::string& action, const std::string& why) { ADD_FAILURE() << action << ": " << why; }

// A person scrolls what a list cuts away at its edge into view before touching it, each list
// around it from the inside out, as far as the list scrolls and no further: what lies beyond its
// content stays out of reach (a pager's page holding it is turned to). A view whose middle a list
// shows is touched where it lies.
void scrollIntoView(platform::View& view) {
  for (auto around = view.superview(); around; around = around->superview()) {
    auto list = std::dynamic_pointer_cast<platform::ScrollView>(around);
    if (!list || !list->clipsToBounds() || !list->isScrollEnabled()) continue;
    const platform::Rect r = view.convertRect(view.bounds(), list.get());
    const platform::Rect b = list->bounds();
    if (b.contains({r.midX(), r.midY()})) continue;
    // Shown below a bar's inset, not under it.
    const auto inset = list->contentInset();
    const auto along = [](double at, double from, double to, double room, double before, double after, double extent) {
      if (to > at + room - after) at = to - room + after;
      if (from < at + before) at = from - before;
      return std::clamp(at, -before, std::max(-before, extent + after - room));
    };
    platform::Point to{along(b.x(), r.minX(), r.maxX(), b.width(), inset.left, inset.right, list->contentSize().width),
                       along(b.y(), r.minY(), r.maxY(), b.height(), inset.top, inset.bottom, list->contentSize().height)};
    // A pager turns whole pages: to the one holding the view's middle.
    if (list->isPagingEnabled() && b.width() > 0 && b.height() > 0) {
      to = {std::floor(r.midX() / b.width()) * b.width(), std::floor(r.midY() / b.height()) * b.height()};
    }
    if (to != b.origin) list->setContentOffset(to);
  }
}

// A finger on the view's middle must meet it (or a view inside it) in the window's hit test, as
// the program's commands must; a test that taps what no finger reaches fails, naming what took the
// touch. A touch that lands closes the edit menu when it lands outside it.
bool reaches(platform::View& view, const std::string& action) {
  showAlone(view);
  scrollIntoView(view);
  auto reached = screen::touchDown(view.shared_from_this(), named(view));
  if (!reached) refuse(action, reached.error().message);
  return reached.ok();
}

// Typing goes to the field that has the keyboard; a finger puts it there first.
bool focused(platform::View& view, const char* action) { return view.isFirstResponder() || reaches(view, action); }

// A recogniser sees the touches of the views inside its own: the finger goes to the view, or, where
// the view takes no touches (a label), to the view holding the recogniser, which the touch passes to.
platform::View& touched(platform::View& view, const std::shared_ptr<platform::View>& host) {
  if (!host || screen::withinReach(view.shared_from_this(), "").ok()) return view;
  return *host;
}

}  // namespace

bool type(platform::TextField& field, const std::string& text) { return focused(field, "type") && screen::type(field, text); }

bool type(platform::TextView& view, const std::string& text) { return focused(view, "type") && screen::type(view, text); }

bool eraseText(platform::TextField& field) { return focused(field, "erase") && screen::eraseText(field); }

bool pressReturn(platform::TextField& field) { return field.isFirstResponder() && field.pressReturn(); }

bool tap(platform::Control& control) { return reaches(control, "tap") && control.tap(); }

bool tap(platform::BarButtonItem& item) {
  auto view = screen::viewShowing(item);
  if (!view) {
    refuse("tap", "no bar in the key window shows the bar button item \"" + item.title() + "\"");
    return false;
  }
  return reaches(*view, "tap") && item.tap();
}

bool tapButton(const std::string& title, const std::shared_ptr<platform::View>& given) {
  std::vector<std::string> seen;
  // Without a view given: the windows shown over the key window (the edit menu's) first, front
  // first, as a finger meets them first.
  std::vector<std::shared_ptr<platform::View>> roots{given};
  if (!given) {
    auto over = platform::Application::shared().windowsOverKeyWindow();
    roots.assign(over.rbegin(), over.rend());
    roots.push_back(keyWindow());
  }
  for (const auto& root : roots) {
    for (const auto& b : platform::findViews<platform::Button>(root)) {
      if (!b->isVisibleInTree()) continue;
      if (b->currentTitle() == title) return reaches(*b, "tap") && b->tap();
      seen.push_back(b->currentTitle());
    }
  }
  ADD_FAILURE() << "no visible button titled \"" << title << "\"; buttons: " << screen::quotedList(seen);
  return false;
}

bool tapView(platform::View& view) {
  auto host = screen::tapHost(view);
  return host && reaches(touched(view, host), "tap") && screen::tapView(view);
}

bool longPress(platform::View& view) {
  auto host = screen::pressHost(view);
  return host && reaches(touched(view, host), "long press") && screen::longPress(view);
}

bool tapBack(platform::NavigationController& navigation) {
  auto control = screen::backControl(*navigation.navigationBar());
  if (!control) {
    refuse("back", "the navigation bar shows no back button");
    return false;
  }
  if (!reaches(*control, "back")) return false;
  // The bar's own back button answers whether the screen let itself be popped.
  if (control == navigation.navigationBar()->backButton()) return navigation.tapBackButton();
  return control->tap();
}

bool selectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // A person scrolls the row into view before touching it.
  if (indexPath.section >= 0 && indexPath.section < table.numberOfSections() && indexPath.row >= 0 &&
      indexPath.row < table.numberOfRows(indexPath.section)) {
    table.scrollToRow(indexPath, platform::TableScrollPosition::None);
  }
  showAlone(table);
  screen::ScreenElement row;
  row.kind = screen::ScreenElement::Kind::Row;
  row.label = "row " + std::to_string(indexPath.section) + "." + std::to_string(indexPath.row) + " of " + named(table);
  row.view = table.shared_from_this();
  row.indexPath = indexPath;
  auto reached = screen::withinReach(table.shared_from_this(), row.label);
  if (reached) reached = screen::touchDown(row);
  if (!reached) refuse("select", reached.error().message);
  return reached.ok() && table.tapRow(indexPath);
}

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
