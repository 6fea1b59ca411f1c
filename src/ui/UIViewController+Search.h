#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The one search look and behaviour of the list screens that search with a search display
// controller. A screen derives from it next to platform::ViewController, makes itself the search
// display controller's delegate, and answers the reload question with
// shouldReloadTableForSearchString: these screens search when the search button is pressed, so the
// results table says "点击搜索开始" until then instead of the system's "no results".
class ViewControllerSearch : public platform::SearchDisplayDelegate {
 public:
  static constexpr long kResultLabelTag = 10086;
  static constexpr long kEmptyTopViewTag = 9438;
  static constexpr const char* kStartSearchText = "点击搜索开始";

  // Keeps the results table clear of the keyboard while the results show.
  void searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller,
                                                   platform::TableView& table) override;
  void searchDisplayControllerDidHideResultsTable(platform::SearchDisplayController& controller,
                                                  platform::TableView& table) override;
  void keyboardWillHide(const platform::Notification& notification);

  // Restyles the results table's no-result label after this turn; answers true only for an empty text.
  bool shouldReloadTableForSearchString(const std::string& searchString, platform::SearchDisplayController& controller);
  // After this turn, hides the no-result label of this screen's results table (a search has started).
  void hideResultLabel();
  // The grey strip behind the status bar while searching: one per key window, shown and hidden.
  void addEmptyTopView();
  void removeEmptyTopView();
  static void initSearchBarStyle(platform::SearchBar& searchBar);

  // Turns the system's no-result label (or one restyled before) into the start-search hint.
  static void restyleResultLabel(platform::TableView& resultsTable);
  static void hideResultLabel(platform::TableView& resultsTable);

 protected:
  // The screen this is mixed into; null when it is not mixed into a screen.
  platform::ViewController* searchScreen();

 private:
  std::shared_ptr<platform::TableView> ownResultsTable();
  platform::ObserverToken keyboardHideObservation_;
};
