#include "platform/ui/ScreenTextParts.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KindCast.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageContent.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PieChartView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::screen {
namespace parts {

using namespace reading;

// A row that holds tap areas of its own is still touched itself where it has swipe actions, or
// where its table selects rows, its cell draws the selection and the areas leave most of it free
// (an edit link beside an account that a tap makes the default); areas filling it (two halves)
// take every tap.
// The tap areas of a row's own, outside the controls and lists inside it (which number their own).
void rowAreas(const std::shared_ptr<View>& v, const View& cell, std::vector<std::shared_ptr<View>>& areas) {
  if (!v->isVisibleInTree()) return;
  if (kindCast<Control>(v) || kindCast<TextView>(v) || kindCast<PickerView>(v) ||
      kindCast<CollectionView>(v) || kindCast<TableView>(v)) {
    return;
  }
  if (v.get() != &cell && hasOwnTap(*v)) {
    areas.push_back(v);
    return;
  }
  for (const auto& s : v->subviews()) rowAreas(s, cell, areas);
}

bool rowActsBesideAreas(TableView& table, const std::shared_ptr<TableViewCell>& cell, IndexPath ip) {
  if (!table.swipeActions(ip).empty()) return true;
  // A cell that draws no selection (a ranking's row) is touched only on its areas.
  if (!table.allowsSelection() || !table.delegate() || cell->selectionStyle() == CellSelectionStyle::None) return false;
  std::vector<std::shared_ptr<View>> areas;
  rowAreas(cell, *cell, areas);
  double covered = 0;
  for (const auto& v : areas) {
    const Rect r = v->convertRect(v->bounds(), cell.get());
    covered += r.width() * r.height();
  }
  const Rect b = cell->bounds();
  return covered < b.width() * b.height() / 2;
}

// A press-and-hold or a stroke a view takes of its own (`longpress`, `swipe <target> <direction>`):
// "long press", "swipe", or nothing.
std::string ownGesture(const View& view) {
  if (!view.isUserInteractionEnabled()) return {};
  for (const auto& g : view.gestureRecognizers()) {
    if (!g->isEnabled()) continue;
    if (kindCast<LongPressGestureRecognizer>(g)) return "long press";
    if (kindCast<SwipeGestureRecognizer>(g)) return "swipe";
  }
  return {};
}

// A strip or page whose content lies beyond its edges, where only scrolling brings it in view.
bool scrollsBeyond(const ScrollView& list) {
  const Size content = list.contentSize();
  const Size shown = list.bounds().size;
  return list.isScrollEnabled() && (content.width > shown.width + 1 || content.height > shown.height + 1);
}

// Every visible view that takes a touch and was given no number, for the check that keeps every
// control within reach.
namespace {

class ReachCheck {
 public:
  ReachCheck(const ScreenText& screen, Sight sight, std::string where) : screen_(screen), sight_(sight), where_(std::move(where)) {
    for (const auto& e : screen.elements) {
      auto v = e.view.lock();
      if (!v) continue;
      numbered_.insert(v.get());
      // What carries each element's marks: a row's or item's cell, else the element's own view
      // (a segment's marks are its control's, one view for many elements).
      if (e.kind == Kind::Row) {
        if (auto table = kindCast<TableView>(v)) {
          if (auto cell = table->cellForRow(e.indexPath)) carriers_[cell.get()] = &e;
        }
      } else if (e.kind == Kind::Item) {
        if (auto grid = kindCast<CollectionView>(v)) {
          if (auto cell = grid->cellForItem(e.indexPath)) carriers_[cell.get()] = &e;
        }
      } else if (e.kind != Kind::Segment && e.kind != Kind::Link && e.kind != Kind::Picker) {
        carriers_[v.get()] = &e;
      }
    }
    for (const auto& l : screen.lists) {
      if (auto v = l.lock()) lists_.insert(v.get());
    }
  }

  void check(const std::shared_ptr<View>& view, std::vector<std::string>& warnings) {
    if (!view || !view->isUserInteractionEnabled() || !inSight(*view, sight_)) return;
    const bool untouched = !reached(*view) && takesTouch(view);
    if (untouched) {
      warnings.push_back("unreachable: " + className(*view) + " \"" + joinTexts(textsInSight(view, sight_), " ") + "\" in " + where_);
    }
    if (auto table = kindCast<TableView>(view)) {
      rows(table, warnings);
      // Rows its data source holds that the table never laid out (a list in a view no layout pass
      // reached) are rows no one can see or tap.
      if (table->numberOfRowsInAllSections() == 0) {
        if (const long rows = rowsInSource(*table); rows > 0) {
          warnings.push_back("unreachable: " + className(*view) + " \"" + std::to_string(rows) + " rows, none laid out\" in " + where_);
        }
      }
    }
    // A press or stroke is made on an element, inside one or around one (`longpress`, `hold`, `swipe`).
    if (const auto gesture = ownGesture(*view); !untouched && !gesture.empty() && !reachedAround(view) && !inNumberedRow(*view)) {
      warnings.push_back("unreachable: " + className(*view) + " \"" + joinTexts(textsInSight(view, sight_), " ") + "\" (" + gesture +
                         ") in " + where_);
    }
    // Content beyond a strip's edge, or rows not yet made, are reached by scrolling the list.
    if (auto list = kindCast<ScrollView>(view); list && !kindCast<TextView>(view) &&
                                                                  scrollsBeyond(*list) && !lists_.count(list.get())) {
      warnings.push_back("unreachable: " + className(*view) + " \"" + joinTexts(textsInSight(view, sight_), " ") +
                         "\" content beyond its edge, no list to scroll, in " + where_);
    }
    // A button's, a field's and a picker's insides are theirs.
    if (auto* control = kindCast<const Control>(view.get())) {
      if (kindCast<const Button>(control) || kindCast<const TextField>(control) || kindCast<const Switch>(control) ||
          kindCast<const SegmentedControl>(control)) {
        return;
      }
    }
    if (kindCast<const PickerView>(view.get())) return;
    for (const auto& s : view->subviews()) check(s, warnings);
  }

  // A chosen state a view in sight draws (its chosen picture, a check mark, its selected state)
  // whose element was printed with neither a tick nor a chosen mark. Where no element can be
  // told to carry it, it is not read and not judged.
  void marks(const std::shared_ptr<View>& v, std::vector<std::string>& warnings) const {
    if (!v) return;
    if (drawnChosen(*v) && inSight(*v, sight_)) {
      if (const ScreenElement* carrier = carrierOf(v); carrier && !printedMarked(carrier->label)) {
        warnings.push_back("unmarked: " + className(*v) + " drawn chosen in [" + std::to_string(carrier->number) + " " +
                           carrier->label + "], printed without a mark, in " + where_);
      }
    }
    for (const auto& s : v->subviews()) marks(s, warnings);
  }

 private:
  // The element a chosen state belongs to: the nearest around it; else, beside it in its box, the
  // element lying over it (a clear button over a state's words) or the only element there (a
  // chooser's option beside its tick). A row or item that is no element prints its marks on its
  // line, which no element holds.
  const ScreenElement* carrierOf(const std::shared_ptr<View>& view) const {
    for (auto v = view; v; v = v->superview()) {
      if (auto found = carriers_.find(v.get()); found != carriers_.end()) return found->second;
      if (kindCast<TableViewCell>(v) || kindCast<CollectionViewCell>(v)) return nullptr;
    }
    auto parent = view->superview();
    if (!parent) return nullptr;
    const Rect f = view->frame();
    const ScreenElement* only = nullptr;
    long count = 0;
    for (const auto& s : parent->subviews()) {
      auto found = carriers_.find(s.get());
      if (found == carriers_.end()) continue;
      if (s->frame().contains({f.midX(), f.midY()})) return found->second;
      only = found->second;
      ++count;
    }
    return count == 1 ? only : nullptr;
  }

  static long rowsInSource(TableView& table) {
    auto source = table.dataSource();
    if (!source) return 0;
    long rows = 0;
    for (long s = 0, n = source->numberOfSections(table); s < n; ++s) rows += std::max(0L, source->numberOfRows(table, s));
    return rows;
  }

  bool takesTouch(const std::shared_ptr<View>& view) const {
    if (auto control = kindCast<Control>(view)) {
      if (!control->isEnabled() || kindCast<RefreshControl>(view)) return false;
      if (kindCast<Button>(view)) return control->actionCount(kAllEvents) > 0 || hasOwnTap(*view);
      return kindCast<TextField>(view) || kindCast<Switch>(view) ||
             kindCast<SegmentedControl>(view) || control->actionCount(kAllEvents) > 0;
    }
    if (auto area = kindCast<TextView>(view)) return area->isEditable();
    if (kindCast<PickerView>(view) || kindCast<DatePicker>(view)) return true;
    // A chart inside a row is touched through its row (`touch <row> <n>`).
    if (kindCast<LineChartView>(view) || kindCast<PieChartView>(view)) {
      return chartTakesTouches(view) && !inNumberedRow(*view);
    }
    if (!hasOwnTap(*view)) return false;
    // A tap on a whole panel around numbered things (ending editing) is theirs, and so is one
    // around things a drop-down or a sheet now covers.
    for (const auto& v : findViews<View>(view)) {
      if (v != view && (numbered_.count(v.get()) || sight_.coveredBy(*v))) return false;
    }
    return !kindCast<TableViewCell>(view) || !rowNumbered(*std::static_pointer_cast<TableViewCell>(view));
  }

  // A row touched itself (selected, swiped) beside what is numbered inside it.
  void rows(const std::shared_ptr<TableView>& table, std::vector<std::string>& warnings) const {
    if (!table->takesTouchesInTree()) return;
    for (const auto& cell : table->visibleCells()) {
      auto ip = table->indexPathForCell(*cell);
      if (!ip || !cell->isVisibleInTree() || !inSight(*cell, sight_) || rowNumbered(*cell)) continue;
      const bool swiped = !table->swipeActions(*ip).empty();
      std::vector<std::shared_ptr<View>> areas;
      rowAreas(cell, *cell, areas);
      if (!swiped && !(!areas.empty() && rowActsBesideAreas(*table, cell, *ip))) continue;
      warnings.push_back("unreachable: row \"" + joinTexts(textsInSight(cell, sight_), " ") + "\"" + (swiped ? " (swipe actions)" : "") +
                         " in " + where_);
    }
  }

  bool inNumberedRow(const View& view) const {
    for (auto s = view.superview(); s; s = s->superview()) {
      if (auto cell = kindCast<TableViewCell>(s)) return rowNumbered(*cell);
    }
    return false;
  }

  bool rowNumbered(const TableViewCell& cell) const {
    for (auto s = cell.superview(); s; s = s->superview()) {
      auto table = kindCast<TableView>(s);
      if (!table) continue;
      auto ip = table->indexPathForCell(cell);
      for (const auto& e : screen_.elements) {
        if (e.kind == Kind::Row && ip && e.indexPath == *ip && e.view.lock() == table) return true;
      }
      return false;
    }
    return false;
  }

  bool reached(const View& view) const { return numbered_.count(&view) > 0; }

  bool reachedAround(const std::shared_ptr<View>& view) const {
    for (auto v = view; v; v = v->superview()) {
      if (reached(*v)) return true;
    }
    for (const auto& v : findViews<View>(view)) {
      if (reached(*v)) return true;
    }
    return false;
  }

  const ScreenText& screen_;
  Sight sight_;
  std::string where_;
  std::set<const View*> numbered_;
  std::set<const View*> lists_;
  std::map<const View*, const ScreenElement*> carriers_;
};

}  // namespace

Shown shownNow() {
  Shown shown;
  auto front = frontPresentedController();
  shown.alert = kindCast<AlertController>(front);
  // An alert covers the screen that presented it; both are read.
  shown.screen = front;
  while (kindCast<AlertController>(shown.screen) && shown.screen->presentingViewController()) {
    shown.screen = shown.screen->presentingViewController();
  }
  if (shown.screen && shown.screen != shown.alert && shown.screen->isViewLoaded()) shown.screenView = shown.screen->view();
  // A window a screen shows without a controller (a code full screen) is read as the screen.
  if (auto window = keyWindow(); window && !window->rootViewController()) shown.screenView = window;
  for (const auto& overlay : windowOverlays()) {
    const bool alertLike = kindCast<AlertView>(overlay) || kindCast<ActionSheet>(overlay);
    if (alertLike || (!actsInTree(overlay) && !holdsSpinner(*overlay))) shown.aside.push_back(overlay.get());
    if (!alertLike) shown.over.push_back(overlay);
  }
  shown.sheets = ActionSheet::visibleActionSheets();
  shown.alerts = AlertView::visibleAlertViews();
  for (const auto& sheet : shown.sheets) shown.aside.push_back(sheet.get());
  for (const auto& alert : shown.alerts) shown.aside.push_back(alert.get());
  // The one in front answers, as pressing a button finds it: an alert controller, else the newest
  // action sheet, else the newest alert view.
  if (shown.alert && shown.alert->isViewLoaded()) shown.modal.push_back(shown.alert->view().get());
  else if (!shown.sheets.empty()) shown.front = shown.sheets.back().get();
  else if (!shown.alerts.empty()) shown.front = shown.alerts.back().get();
  shown.modalOutside = shown.front;
  shown.above = Application::shared().windowsOverKeyWindow();
  return shown;
}

Sight sightOf(const View& window, const Shown& shown, bool checked) {
  std::vector<const View*> above;
  for (const auto& w : shown.above) above.push_back(w.get());
  return Sight(window, shown.screenView.get(), shown.aside, checked, shown.modal, shown.modalOutside, above);
}

std::vector<std::string> reachWarnings(const ScreenText& screen, const Shown& shown, const Sight& sight) {
  std::vector<std::string> warnings;
  ReachCheck reach(screen, sight, screen.title);
  auto checkTree = [&](const std::shared_ptr<View>& root) {
    reach.check(root, warnings);
    reach.marks(root, warnings);
  };
  if (shown.alert) {
    for (const auto& v : alertContent(*shown.alert)) checkTree(v);
  }
  if (shown.screenView) checkTree(shown.screenView);
  for (const auto& v : shown.over) checkTree(v);
  // Alerts and sheets behind the one in front are seen, not touched.
  for (const auto& alert : shown.alerts) {
    if (alert.get() == shown.front) checkTree(alert);
  }
  for (const auto& sheet : shown.sheets) {
    if (sheet.get() == shown.front) checkTree(sheet);
  }
  for (const auto& w : shown.above) checkTree(w);
  return warnings;
}

}  // namespace parts

using namespace parts;

std::vector<std::string> ScreenText::unreached() const {
  auto window = keyWindow();
  if (!window) return {};
  const auto shown = shownNow();
  return reachWarnings(*this, shown, sightOf(*window, shown, true));
}

}  // namespace platform::screen
