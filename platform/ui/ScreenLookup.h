#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// How a person finds things on screen and works the keyboard and alerts: shared by the test driver
// and the text display, so both find the same elements the same way.
namespace platform::screen {

inline constexpr const char* kErrorDomain = "platform.screen";

std::shared_ptr<Window> keyWindow();
// The controller a person is looking at: through presentations, tabs and navigation stacks.
std::shared_ptr<ViewController> topViewController();
// The last controller presented from the key window's root (the root when none is).
std::shared_ptr<ViewController> frontPresentedController();

struct AlertInfo {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // in the order a person sees them
};
// The visible alert controller, action sheet or alert view (the newest of them).
std::optional<AlertInfo> visibleAlert();
// Presses a button of the visible alert, action sheet or alert view; the error names the buttons.
Result<void> pressAlertButton(const std::string& title);

std::shared_ptr<View> findByTag(const std::shared_ptr<View>& root, long tag);
// The first view whose displayed text is exactly `text`.
std::shared_ptr<View> findByText(const std::shared_ptr<View>& root, const std::string& text);
// Texts of every visible view in the tree, depth first.
std::vector<std::string> visibleTexts(const std::shared_ptr<View>& root);
// The views lying directly in the key window above the screens (toasts, banners, HUDs).
std::vector<std::shared_ptr<View>> windowOverlays();
std::vector<std::string> windowOverlayTexts();
// Titles of the stack, root first.
std::vector<std::string> navigationStack(const NavigationController& navigation);

// --- the keyboard, one character at a time as a person types
// UTF-8 text split into characters.
std::vector<std::string> characters(const std::string& text);
bool type(TextField& field, const std::string& text);
bool type(TextView& view, const std::string& text);
// Deletes every character with the delete key.
bool eraseText(TextField& field);
// Plays the view's tap (or long-press) gesture recogniser, the nearest one up the tree.
bool tapView(View& view);
bool longPress(View& view);
// Whether the view or one above it has an enabled tap recogniser.
bool hasTapGesture(const View& view);
// The view holding the recogniser `tapView` (or `longPress`) plays: the finger must reach it.
std::shared_ptr<View> tapHost(const View& view);
std::shared_ptr<View> pressHost(const View& view);

// "a", "b" -> "\"a\", \"b\""; "nothing" when empty.
std::string quotedList(const std::vector<std::string>& items);

}  // namespace platform::screen
