/*
 * Runs a search over a contents screen from the reports of its bar. Editing or typing turns the
 * search active, text brings up the results table, and cancel or setActive(false) takes it all
 * down again. Two flags carry the state: active_ for the search and showing_ for the table, which
 * comes and goes within one search as the text fills and empties. The table and its no-results
 * label are made once, when first asked for, and reused. Delegate reports bracket each change of
 * state.
 */
#include "platform/foundation/Bundle.h"
#include "platform/ui/SearchDisplayController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace platform {

std::string SearchDisplayController::noResultsChinese() { return Bundle::localizedString(kNoResultsEnglish); }

std::shared_ptr<SearchDisplayController> SearchDisplayController::make(std::shared_ptr<SearchBar> bar,
                                                                       const std::shared_ptr<ViewController>& contents) {
  // The constructor is private, so make_shared cannot reach it. The controller owns the bar, while
  // the bar gets a weak pointer back, so the two do not keep each other alive.
  std::shared_ptr<SearchDisplayController> sdc(new SearchDisplayController());
  sdc->bar_ = std::move(bar);
  sdc->contents_ = contents;
  if (sdc->bar_) sdc->bar_->setSearchController(sdc);
  if (contents) contents->setSearchDisplayController(sdc);
  return sdc;
}

std::shared_ptr<TableView> SearchDisplayController::searchResultsTableView() {
  if (!results_) {
    // The fallback when the contents screen is gone. Otherwise the table takes the contents' width
    // and what is left below 64: a view 480 high gives a table 416 high.
    Rect frame(0, 64, 320, 504);
    if (auto c = contents_.lock()) {
      const Rect b = c->view()->bounds();
      frame = Rect(0, 64, b.width(), std::max(0.0, b.height() - 64));
    }
    results_ = std::make_shared<TableView>(frame, style_);
    // Opaque, as the phone's list is: the contents it lies over are not drawn through it.
    results_->setBackgroundColor(Color::whiteColor());
    results_->addSubview(noResultsLabel());
  }
  return results_;
}

void SearchDisplayController::setSearchResultsTableViewStyle(TableViewStyle style) {
  // Asking again for the style the table already has passes without a warning.
  if (results_ && results_->style() != style) {
    logWarning("search display: the results table exists already; its style stays");
    return;
  }
  style_ = style;
}

std::shared_ptr<Label> SearchDisplayController::noResultsLabel() {
  if (!noResults_) {
    noResults_ = std::make_shared<Label>(Rect(0, 44, 320, 44));
    noResults_->setText(Application::shared().prefersChinese() ? noResultsChinese() : kNoResultsEnglish);
    noResults_->setFont(Font::boldSystem(20));
    noResults_->setTextColor(Color::white(0.5));
    noResults_->setTextAlignment(TextAlignment::Center);
    noResults_->setHidden(true);
  }
  return noResults_;
}

void SearchDisplayController::setActive(bool active, bool animated) {
  // Makes repeated reports harmless, such as editing that begins again during an active search.
  if (active == active_) return;
  // Both pointers last until the method returns, so a delegate that lets go of the controller or
  // the screen does not destroy them midway.
  auto keep = shared_from_this();
  auto contents = contents_.lock();
  if (active) {
    if (auto d = delegate()) d->searchDisplayControllerWillBeginSearch(*this);
    active_ = true;
    if (bar_) bar_->setShowsCancelButton(true, animated);
    if (auto d = delegate()) d->searchDisplayControllerDidBeginSearch(*this);
  } else {
    if (auto d = delegate()) d->searchDisplayControllerWillEndSearch(*this);
    // Comes before active_ is cleared, so the delegate's hide reports still see an active search.
    hideResults();
    active_ = false;
    if (bar_) {
      bar_->setText("");
      bar_->setShowsCancelButton(false, animated);
      bar_->textField()->resignFirstResponder();
    }
    if (auto d = delegate()) d->searchDisplayControllerDidEndSearch(*this);
  }
}

void SearchDisplayController::barDidBeginEditing() { setActive(true); }

void SearchDisplayController::barTextDidChange(const std::string& text) {
  // Text may arrive without a report that editing began; the search then starts here.
  if (!active_) setActive(true);
  auto keep = shared_from_this();
  if (text.empty()) {
    // The answer does not matter: the table hides, and loads afresh when it shows again.
    if (auto d = delegate()) d->searchDisplayControllerShouldReloadForSearchString(*this, text);
    // Only the table goes; the search stays active until it is cancelled.
    hideResults();
    return;
  }
  // Read before showResults, which sets showing_ and loads the table itself. Typing "a" thus shows
  // and loads once, whatever the delegate answers; going on to "ab" reloads only if the delegate
  // agrees or there is none.
  const bool wasShowing = showing_;
  if (!wasShowing) showResults();
  auto d = delegate();
  const bool reload = !d || d->searchDisplayControllerShouldReloadForSearchString(*this, text);
  if (reload && wasShowing) reloadResults();
}

void SearchDisplayController::barCancel() { setActive(false); }

void SearchDisplayController::showResults() {
  if (showing_) return;
  auto table = searchResultsTableView();
  if (auto d = delegate()) d->searchDisplayControllerWillShowResultsTable(*this, *table);
  if (auto c = contents_.lock()) {
    // The delegate has had its say on the table's frame by now, so placeUnderBar has the last
    // word. It runs after the table is added, when the frame is in the contents view's
    // coordinates.
    c->view()->addSubview(table);
    placeUnderBar(*c->view(), *table);
  }
  showing_ = true;
  reloadResults();
  if (auto d = delegate()) d->searchDisplayControllerDidShowResultsTable(*this, *table);
}

void SearchDisplayController::placeUnderBar(View& contents, TableView& table) const {
  // A bar outside the contents view, or out of sight, covers nothing there, so the frame stays as
  // it is.
  if (!bar_ || !bar_->isDescendantOf(contents) || !bar_->isVisibleInTree()) return;
  const double barBottom = bar_->convertRect(bar_->bounds(), &contents).maxY();
  Rect frame = table.frame();
  // The table is only ever moved down. With the bar's bottom at 108 in contents 568 high, a table
  // at 64 moves to 108 and becomes 460 high; one at 108 or lower is left alone.
  if (frame.y() >= barBottom) return;
  frame.origin.y = barBottom;
  frame.size.height = std::max(0.0, contents.bounds().height() - barBottom);
  table.setFrame(frame);
}

void SearchDisplayController::hideResults() {
  if (!showing_) return;
  auto table = searchResultsTableView();
  if (auto d = delegate()) d->searchDisplayControllerWillHideResultsTable(*this, *table);
  // The table object is kept, with its data source and delegate, for the next text.
  table->removeFromSuperview();
  showing_ = false;
  if (auto d = delegate()) d->searchDisplayControllerDidHideResultsTable(*this, *table);
}

void SearchDisplayController::reloadResults() {
  auto table = searchResultsTableView();
  table->reloadData();
  long rows = 0;
  // Rows are summed over all sections, so a table with sections but no rows still shows the label.
  for (long s = 0; s < table->numberOfSections(); ++s) rows += table->numberOfRows(s);
  auto label = noResultsLabel();
  label->setFrame(Rect(0, 44, table->bounds().width(), 44));
  // The label has to lie above whatever the reload put in the table, so it is brought to the front
  // on each load.
  if (label->superview() != table) table->addSubview(label);
  else table->bringSubviewToFront(*label);
  label->setHidden(rows > 0);
}

}  // namespace platform
