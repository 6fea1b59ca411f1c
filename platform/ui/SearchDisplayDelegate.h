/*
 * Lets a screen follow a search and its results table through paired will and did reports, which
 * default to doing nothing, and decide whether a changed text reloads the table.
 */
#pragma once

#include <string>

namespace platform {

class SearchDisplayController;
class TableView;

class SearchDisplayDelegate {
 public:
  virtual ~SearchDisplayDelegate() = default;
  virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
  virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController&) {}
  virtual void searchDisplayControllerWillEndSearch(SearchDisplayController&) {}
  virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
  // Called before the table joins the contents view; a frame set here may still be moved down to
  // clear the bar.
  virtual void searchDisplayControllerWillShowResultsTable(SearchDisplayController&, TableView&) {}
  virtual void searchDisplayControllerDidShowResultsTable(SearchDisplayController&, TableView&) {}
  virtual void searchDisplayControllerWillHideResultsTable(SearchDisplayController&, TableView&) {}
  virtual void searchDisplayControllerDidHideResultsTable(SearchDisplayController&, TableView&) {}
  // Return false to keep the present rows, for example while results are still being fetched. The
  // answer has no effect for an empty text or for the text that first brings the table up.
  virtual bool searchDisplayControllerShouldReloadForSearchString(SearchDisplayController&, const std::string& text) {
    (void)text;
    return true;
  }
};

}  // namespace platform
