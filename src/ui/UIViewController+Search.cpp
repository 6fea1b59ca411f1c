/*
 * Gives search screens a shared look and a start-search hint in place of the system's no-result
 * label. The display controller's callbacks start and end the watch for the keyboard hiding, which
 * resets the results table's insets. Label changes are posted to the main run loop and find their
 * label by the system's text or, once restyled, by kResultLabelTag. The grey strip lives in the
 * key window and is likewise found by its tag.
 */
#include "ui/UIViewController+Search.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

bool isSystemNoResultText(const std::string& text) {
  return text == platform::SearchDisplayController::kNoResultsEnglish ||
         text == platform::SearchDisplayController::noResultsChinese();
}

void styleAsStartHint(platform::Label& label) {
  // The new text no longer matches the system's, so the tag is what lets later passes recognise
  // this label.
  label.setTag(ViewControllerSearch::kResultLabelTag);
  label.setText(ViewControllerSearch::kStartSearchText);
  label.setFont(platform::Font::boldSystem(20));
  label.setTextColor(platform::Color::white(0.8));
  // Undoes an earlier hideResultLabel, so the hint returns when the search text changes again.
  label.setHidden(false);
}

}  // namespace

// This class does not derive from ViewController, so the cast goes sideways through the complete
// object and gives null when that is no screen. It needs a fully built object.
platform::ViewController* ViewControllerSearch::searchScreen() { return dynamic_cast<platform::ViewController*>(this); }

std::shared_ptr<platform::TableView> ViewControllerSearch::ownResultsTable() {
  auto* screen = searchScreen();
  if (!screen) return nullptr;
  auto search = screen->searchDisplayController();
  return search ? search->searchResultsTableView() : nullptr;
}

void ViewControllerSearch::searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController&,
                                                                       platform::TableView&) {
  // The callback captures this, so the token is kept in a member and dropped when the results
  // table hides.
  keyboardHideObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillHideNotification, [this](const platform::Notification& n) { keyboardWillHide(n); });
}

void ViewControllerSearch::searchDisplayControllerDidHideResultsTable(platform::SearchDisplayController&,
                                                                      platform::TableView&) {
  keyboardHideObservation_.reset();
}

void ViewControllerSearch::keyboardWillHide(const platform::Notification& notification) {
  auto table = ownResultsTable();
  if (!table) return;
  // A notification without a readable end frame counts as a keyboard of no height.
  const double h = platform::Keyboard::endFrame(notification.userInfo).height();
  const platform::EdgeInsets insets = platform::Application::shared().systemVersionNumber() >= 8
                                          ? platform::EdgeInsets{0, 0, h, 0}
                                          : platform::EdgeInsets{};
  table->setContentInset(insets);
  table->setScrollIndicatorInsets(insets);
}

bool ViewControllerSearch::shouldReloadTableForSearchString(const std::string& searchString,
                                                            platform::SearchDisplayController& controller) {
  // The posted task may run after the table is gone, so it holds it weakly. The answer below is
  // returned before the label is restyled.
  std::weak_ptr<platform::TableView> weakTable = controller.searchResultsTableView();
  platform::RunLoop::main().post([weakTable] {
    if (auto table = weakTable.lock()) restyleResultLabel(*table);
  });
  return searchString.empty();
}

void ViewControllerSearch::restyleResultLabel(platform::TableView& resultsTable) {
  // Walks a copy of the list, which keeps the views alive and the loop valid even if the table's
  // subviews change meanwhile.
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>(resultsTable.subviews())) {
    auto label = std::dynamic_pointer_cast<platform::Label>(view);
    if (!label) continue;
    // A label with the system's text ends the search; one matched only by tag does not, since the
    // system's label may still follow it.
    if (isSystemNoResultText(label->text())) {
      styleAsStartHint(*label);
      return;
    }
    if (label->tag() == kResultLabelTag) styleAsStartHint(*label);
  }
}

void ViewControllerSearch::hideResultLabel() {
  auto* screen = searchScreen();
  if (!screen) return;
  // Captures the screen weakly instead of this, because the screen may be destroyed before the
  // task runs. The results table is looked up only then, so the task acts on the one in use at
  // that time.
  std::weak_ptr<platform::ViewController> weakScreen = screen->weak_from_this();
  platform::RunLoop::main().post([weakScreen] {
    auto owner = weakScreen.lock();
    auto search = owner ? owner->searchDisplayController() : nullptr;
    if (search) hideResultLabel(*search->searchResultsTableView());
  });
}

void ViewControllerSearch::hideResultLabel(platform::TableView& resultsTable) {
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>(resultsTable.subviews())) {
    auto label = std::dynamic_pointer_cast<platform::Label>(view);
    if (!label) continue;
    if (isSystemNoResultText(label->text())) {
      label->setHidden(true);
      return;
    }
    if (label->tag() == kResultLabelTag) label->setHidden(true);
  }
}

void ViewControllerSearch::addEmptyTopView() {
  auto window = platform::Application::shared().keyWindow();
  auto* screen = searchScreen();
  if (!window || !screen) return;
  // The strip is hidden, not removed, by removeEmptyTopView, so a later call finds it here and no
  // second one is stacked on the window. Its width stays as it was when first made.
  if (auto strip = window->viewWithTag(kEmptyTopViewTag)) {
    strip->setHidden(false);
    return;
  }
  auto strip = std::make_shared<platform::View>(platform::Rect(0, 0, screen->view()->frame().width(), 20));
  strip->setTag(kEmptyTopViewTag);
  strip->setBackgroundColor(platform::Color::rgb255(240, 240, 240));
  window->addSubview(strip);
}

void ViewControllerSearch::removeEmptyTopView() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  if (auto strip = window->viewWithTag(kEmptyTopViewTag)) strip->setHidden(true);
}

void ViewControllerSearch::initSearchBarStyle(platform::SearchBar& searchBar) {
  const platform::Color grey = platform::Color::rgb255(240, 240, 240);
  searchBar.setSearchBarStyle(platform::SearchBar::Style::Minimal);
  searchBar.setBarTintColor(grey);
  searchBar.setBackgroundColor(grey);
  searchBar.setBarStyle(2);
  (void)searchBar.textField();  // the bar puts its parts in place on first use
  if (searchBar.subviews().empty()) return;
  // Relies on the bar's inner layout: the text field is expected as the second child of the first
  // subview. With any other arrangement the bar keeps the colours set above and the field is left
  // unstyled.
  const auto& inner = searchBar.subviews()[0]->subviews();
  if (inner.size() < 2) return;
  auto field = std::dynamic_pointer_cast<platform::TextField>(inner[1]);
  if (!field) return;
  field->setBorderStyle(platform::TextBorderStyle::None);
  field->layer().setCornerRadius(5);
  // Clipping makes the rounded corners apply to the field's contents as well as its background.
  field->setClipsToBounds(true);
  field->setBackgroundColor(platform::Color::whiteColor());
  field->layer().setBorderColor(platform::Color::rgb255(208, 212, 214));
  field->layer().setBorderWidth(0.5);
}
