#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// Works screens as a person would and reads what is on screen, with the lookups of the screen
// layer (platform/ui/ScreenLookup.h) that the text display uses too. Actions answer whether they
// happened (a disabled button or a refusing delegate answers false); lookups by title or text
// that find nothing fail the running test and list what there was instead.
namespace mztest::ui {

// Makes a screen-sized window with `root`, the application's main and key window.
std::shared_ptr<platform::Window> showInWindow(std::shared_ptr<platform::ViewController> root);
std::shared_ptr<platform::Window> keyWindow();
// Where a view's top and bottom lie in the window: what a screen shows starts at or below its
// navigation bar's bottom.
double windowTop(const platform::View& view);
double windowBottom(const platform::View& view);
// How well a view stands out where the window draws it: the window is drawn, and the answer is the
// highest contrast ratio (1 to 21) between a pixel inside the view's frame and the ground at the
// frame's top-left corner. Words white on white answer 1; black on white 21.
double drawnContrast(const platform::View& view);
// The colour words are drawn in as the window's picture shows them (the first place they are
// drawn); a failure of the test, and black, when the words are drawn nowhere.
platform::Color drawnColour(const platform::Window& window, const std::string& words);
// A point of a view (in its own points) and the colour a person sees there: the view is drawn at
// scale 2 and the pixel under the point read. Each point that differs is a failure of the test.
struct DrawnPoint {
  double x, y;
  platform::Color colour;
};
void expectDrawn(const platform::View& view, const std::vector<DrawnPoint>& points);
// How a tab-like label is marked as chosen where the window draws it: the pixels of its words in
// the mark colour, and the share of its width drawn in that colour along its last point row (an
// underline at its foot).
struct ChosenMarks {
  int inkedPixels = 0;
  double lineRun = 0;
};
ChosenMarks chosenMarks(const platform::View& label, platform::Color mark);

// --- acting
// Puts the keyboard on the field, then types the text one character at a time.
bool type(platform::TextField& field, const std::string& text);
bool type(platform::TextView& view, const std::string& text);
// Deletes every character with the delete key.
bool eraseText(platform::TextField& field);
bool pressReturn(platform::TextField& field);
bool tap(platform::Control& control);
bool tap(platform::BarButtonItem& item);
// Taps the first visible button whose title is `title` under `root` (the key window if null).
bool tapButton(const std::string& title, const std::shared_ptr<platform::View>& root = nullptr);
// Plays the view's tap (or long-press) gesture recogniser, the nearest one up the tree.
bool tapView(platform::View& view);
bool longPress(platform::View& view);
bool tapBack(platform::NavigationController& navigation);
bool selectRow(platform::TableView& table, platform::IndexPath indexPath);
// Presses a button of the visible alert, alert view or action sheet.
bool pressAlertButton(const std::string& title);
// Moves the manual clock, firing timers and animations' completions.
void advance(double seconds);

// --- reading
using AlertInfo = platform::screen::AlertInfo;
std::optional<AlertInfo> visibleAlert();
std::shared_ptr<platform::View> findByTag(const std::shared_ptr<platform::View>& root, long tag);
// The first view whose displayed text is exactly `text`.
std::shared_ptr<platform::View> findByText(const std::shared_ptr<platform::View>& root, const std::string& text);
template <class T>
std::shared_ptr<T> findFirst(const std::shared_ptr<platform::View>& root) {
  auto all = platform::findViews<T>(root);
  return all.empty() ? nullptr : all.front();
}
// Texts of every visible view in the tree, depth first.
std::vector<std::string> visibleTexts(const std::shared_ptr<platform::View>& root);
// The controller a person is looking at: through presentations, tabs and navigation stacks.
std::shared_ptr<platform::ViewController> topViewController();
// Titles of the stack, root first.
std::vector<std::string> navigationStack(const platform::NavigationController& navigation);
// Texts of what lies directly in the key window above the screens (toasts, banners, HUDs).
std::vector<std::string> windowOverlayTexts();

}  // namespace mztest::ui
