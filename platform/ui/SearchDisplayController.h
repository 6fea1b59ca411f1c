#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/SearchDisplayDelegate.h"

namespace platform {

class ViewController;

// Works a search bar over a contents screen: editing the bar makes the search active; a
// non-empty text shows the results table over the contents view (loaded when it shows, and
// reloaded on each change the delegate allows), below the bar; an emptied text is reported to the
// delegate too and hides the table; cancel ends the search.
// The results table carries the system's no-result label, in the bundle's words for a Chinese
// system and "No Results" for an English one, shown whenever a load leaves the table without rows.
class SearchDisplayController : public std::enable_shared_from_this<SearchDisplayController> {
 public:
  static constexpr const char* kNoResultsEnglish = "No Results";
  static std::string noResultsChinese();

  // Also becomes the contents controller's search display controller.
  static std::shared_ptr<SearchDisplayController> make(std::shared_ptr<SearchBar> bar,
                                                       const std::shared_ptr<ViewController>& contents);

  std::shared_ptr<SearchBar> searchBar() const { return bar_; }
  std::shared_ptr<ViewController> searchContentsController() const { return contents_.lock(); }
  std::shared_ptr<TableView> searchResultsTableView();
  TableViewStyle searchResultsTableViewStyle() const { return style_; }
  // Chooses the results table's style; it is fixed once the table exists (a later choice is
  // logged and ignored, so a table already set up is never replaced).
  void setSearchResultsTableViewStyle(TableViewStyle style);
  std::shared_ptr<Label> noResultsLabel();
  void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> d) { searchResultsTableView()->setDataSource(std::move(d)); }
  void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> d) { searchResultsTableView()->setDelegate(std::move(d)); }
  std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchDisplayDelegate> d) { delegate_ = std::move(d); }

  bool isActive() const { return active_; }
  void setActive(bool active, bool animated = false);
  bool isShowingResults() const { return showing_; }

  // Reports from the bar.
  void barDidBeginEditing();
  void barTextDidChange(const std::string& text);
  void barCancel();

 private:
  SearchDisplayController() = default;
  void showResults();
  void hideResults();
  void reloadResults();
  // The results lie below the bar, whatever place the delegate gave them, as the phone lays them:
  // the field and its cancel button stay in sight and under a finger while a search runs.
  void placeUnderBar(View& contents, TableView& table) const;

  std::shared_ptr<SearchBar> bar_;
  std::weak_ptr<ViewController> contents_;
  std::shared_ptr<TableView> results_;
  std::shared_ptr<Label> noResults_;
  std::weak_ptr<SearchDisplayDelegate> delegate_;
  TableViewStyle style_ = TableViewStyle::Plain;
  bool active_ = false;
  bool showing_ = false;
};

}  // namespace platform
