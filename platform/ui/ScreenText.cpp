#include "platform/ui/ScreenText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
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
namespace {

using namespace reading;

// A row that holds tap areas of its own is still touched itself where it has swipe actions, or
// where its table selects rows, its cell draws the selection and the areas leave most of it free
// (an edit link beside an account that a tap makes the default); areas filling it (two halves)
// take every tap.
// The tap areas of a row's own, outside the controls and lists inside it (which number their own).
void rowAreas(const std::shared_ptr<View>& v, const View& cell, std::vector<std::shared_ptr<View>>& areas) {
  if (!v->isVisibleInTree()) return;
  if (std::dynamic_pointer_cast<Control>(v) || std::dynamic_pointer_cast<TextView>(v) || std::dynamic_pointer_cast<PickerView>(v) ||
      std::dynamic_pointer_cast<CollectionView>(v) || std::dynamic_pointer_cast<TableView>(v)) {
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

// A ticked row: a tick of its own, not one inside a tap area of the row (the chosen picture of a
// strip, in sight or scrolled away), which ticks that area.
bool rowTicked(const std::shared_ptr<TableViewCell>& cell) {
  if (!isTicked(cell)) return false;
  if (cell->accessoryType() == CellAccessory::Checkmark) return true;
  for (const auto& picture : findViews<View>(cell)) {
    if (!picture->isVisibleInTree() || !drawsChosenPicture(*picture)) continue;
    bool inArea = false;
    for (auto v = std::static_pointer_cast<View>(picture); v && v != cell; v = v->superview()) inArea = inArea || hasOwnTap(*v);
    if (!inArea) return true;
  }
  return false;
}

// A row drawn as the chosen one: a view of its own shows its selected state (the chosen
// account's mark); a list inside the row marks its own items.
bool rowChosen(const std::shared_ptr<View>& v) {
  if (!v->isVisibleInTree()) return false;
  if (v->isAccessibilitySelected()) return true;
  for (const auto& s : v->subviews()) {
    if (!std::dynamic_pointer_cast<ScrollView>(s) && rowChosen(s)) return true;
  }
  return false;
}

// A text set on lines of its own (a prompt in two lines inside a pie) reads on one: each printed
// line is one piece of the screen.
std::string oneLine(std::string text) {
  for (std::size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;) {
    const auto end = text.find_first_not_of(" \t\r\n", at);
    text.replace(at, (end == std::string::npos ? text.size() : end) - at, " ");
    ++at;
  }
  return text;
}

// The views a clear button without words or picture lies over, which it goes by (a state bar's
// "更多状态" slot, whose label says what the button does).
std::vector<std::shared_ptr<View>> wordsUnder(const std::shared_ptr<View>& view) {
  std::vector<std::shared_ptr<View>> under;
  auto button = std::dynamic_pointer_cast<Button>(view);
  auto parent = view->superview();
  if (!button || !parent || !trimmed(button->currentTitle()).empty() || button->currentImage() || button->currentBackgroundImage()) {
    return under;
  }
  for (const auto& s : parent->subviews()) {
    if (s == view) break;
    const Rect f = s->frame();
    if (s->isVisibleInTree() && view->frame().contains({f.midX(), f.midY()}) && !trimmed(s->displayedText()).empty()) under.push_back(s);
  }
  return under;
}

// A label a clear button lies over is read as that button's name, not once more beside it.
bool wordsOfAButton(const std::shared_ptr<View>& label) {
  auto parent = label->superview();
  if (!parent) return false;
  bool after = false;
  for (const auto& s : parent->subviews()) {
    if (s == label) {
      after = true;
      continue;
    }
    if (!after || !s->isVisibleInTree() || !s->isUserInteractionEnabled()) continue;
    auto button = std::dynamic_pointer_cast<Button>(s);
    if (!button || !button->isEnabled() || button->actionCount(kAllEvents) == 0 || !visibleTexts(button).empty()) continue;
    const auto under = wordsUnder(s);
    if (std::find(under.begin(), under.end(), label) != under.end()) return true;
  }
  return false;
}

// A press-and-hold or a stroke a view takes of its own (`longpress`, `swipe <target> <direction>`):
// "long press", "swipe", or nothing.
std::string ownGesture(const View& view) {
  if (!view.isUserInteractionEnabled()) return {};
  for (const auto& g : view.gestureRecognizers()) {
    if (!g->isEnabled()) continue;
    if (std::dynamic_pointer_cast<LongPressGestureRecognizer>(g)) return "long press";
    if (std::dynamic_pointer_cast<SwipeGestureRecognizer>(g)) return "swipe";
  }
  return {};
}

// A strip or page whose content lies beyond its edges, where only scrolling brings it in view.
bool scrollsBeyond(const ScrollView& list) {
  const Size content = list.contentSize();
  const Size shown = list.bounds().size;
  return list.isScrollEnabled() && (content.width > shown.width + 1 || content.height > shown.height + 1);
}

class Writer {
 public:
  Writer(ScreenText& out, Sight sight) : out_(out), sight_(sight) {}

  std::string element(Kind kind, std::string label, const std::shared_ptr<View>& view, IndexPath ip = {}, long index = 0) {
    label = oneLine(label);
    // Lists inside a view that is one element (a banner's carousel in a tapped area) still scroll.
    if (view && (kind == Kind::Tappable || kind == Kind::Button)) {
      for (const auto& list : findViews<ScrollView>(view)) {
        if (list->isVisibleInTree() && scrollsBeyond(*list) && !std::dynamic_pointer_cast<TextView>(list)) listed(list);
      }
    }
    ScreenElement e;
    e.number = static_cast<int>(out_.elements.size()) + 1;
    e.kind = kind;
    e.label = label;
    e.view = view;
    e.indexPath = ip;
    e.index = index;
    out_.elements.push_back(e);
    return "[" + std::to_string(e.number) + " " + label + "]";
  }
  // A list `more` can scroll, in reading order.
  void listed(const std::shared_ptr<ScrollView>& list) {
    for (const auto& l : out_.lists) {
      if (l.lock() == list) return;
    }
    out_.lists.push_back(list);
  }
  void line(const std::string& raw, int depth) {
    const auto text = oneLine(trimmed(raw));
    if (text.empty()) return;
    out_.lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + text);
  }

  // Everything under `view` a person sees, depth first.
  void walk(const std::shared_ptr<View>& view, int depth) {
    if (!view) return;
    if (!inSight(*view, sight_)) return noteCovered(view);
    if (auto bar = std::dynamic_pointer_cast<NavigationBar>(view)) return navigationBar(*bar, depth);
    if (auto tabs = std::dynamic_pointer_cast<TabBar>(view)) return tabBar(*tabs, depth);
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && !std::dynamic_pointer_cast<TextView>(view)) {
      if (scrollsBeyond(*scroll) || std::dynamic_pointer_cast<TableView>(view) || std::dynamic_pointer_cast<CollectionView>(view)) {
        listed(scroll);
      }
    }
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) return tableView(table, depth);
    if (auto collection = std::dynamic_pointer_cast<CollectionView>(view)) return collectionView(collection, depth);
    if (auto picker = std::dynamic_pointer_cast<PickerView>(view)) return pickerView(picker, depth);
    if (auto wheel = std::dynamic_pointer_cast<DatePicker>(view)) return datePicker(wheel, depth);
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) return line(fieldText(field), depth);
    if (auto area = std::dynamic_pointer_cast<TextView>(view)) {
      if (area->isEditable()) return line(element(Kind::TextArea, "text: " + area->text(), area), depth);
      return line(area->text(), depth);
    }
    if (auto sw = std::dynamic_pointer_cast<Switch>(view)) {
      return line(element(Kind::Switch, sw->isOn() ? "switch on" : "switch off", sw), depth);
    }
    if (auto seg = std::dynamic_pointer_cast<SegmentedControl>(view)) {
      std::string text;
      for (long i = 0; i < seg->numberOfSegments(); ++i) {
        const bool chosen = i == seg->selectedSegmentIndex();
        text += (text.empty() ? "" : " ") + element(Kind::Segment, seg->titleForSegment(i) + (chosen ? kChosen : ""), seg, {}, i);
      }
      return line(text, depth);
    }
    if (auto button = std::dynamic_pointer_cast<Button>(view)) return line(buttonText(button), depth);
    // A chart reads as its labels and values (its touch indicator is no text); a finger touches
    // its points, so it is an element.
    if (std::dynamic_pointer_cast<LineChartView>(view) || std::dynamic_pointer_cast<PieChartView>(view)) return chart(view, depth);
    if (auto* page = dynamic_cast<PageContent*>(view.get())) return webPage(view, *page, depth);
    if (auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(view)) {
      if (spinner->isAnimating()) line("(busy)", depth);
      return;
    }
    if (isAnimatingPicture(*view)) line(kAnimating, depth);
    // A plain control that answers a touch (a grid item of a picture and a caption, a button made
    // of a control and its labels) is one element holding its texts.
    if (auto control = std::dynamic_pointer_cast<Control>(view); control && isPlainControl(*control) && !holdsElements(view)) {
      if (!control->isEnabled()) return line("[" + labelOf(view, "control") + " (disabled)]", depth);
      return line(element(Kind::Button, labelOf(view, "control") + marks(view), view), depth);
    }
    // A tap gesture makes the view one element only where nothing inside it is one: a gesture on
    // a whole screen (ending editing, closing a menu) must not swallow the fields and rows in it.
    if ((hasOwnTap(*view) || !ownGesture(*view).empty()) && !holdsElements(view)) {
      // A tick picture laid on it (the chosen background's) ticks it as it ticks a row.
      return line(element(Kind::Tappable, (isTicked(view) ? kTicked : "") + labelOf(view, "view") + marks(view), view), depth);
    }
    if (auto label = std::dynamic_pointer_cast<Label>(view); label && !wordsOfAButton(view)) line(label->text(), depth);
    for (const auto& s : readingOrder(view->subviews())) walk(s, depth);
  }

  // A page reads as its title, its text a block a line, and its links, each numbered: a tap follows
  // the link as the page would.
  void webPage(const std::shared_ptr<View>& view, const PageContent& page, int depth) {
    if (auto title = trimmed(page.pageTitle()); !title.empty()) line("page: " + title, depth);
    std::string text = page.pageText();
    for (std::size_t start = 0; start <= text.size();) {
      auto end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      line(text.substr(start, end - start), depth + 1);
      start = end + 1;
    }
    std::string links;
    const auto titles = page.pageLinks();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      const auto shown = trimmed(titles[i]);
      links += (links.empty() ? "" : " ") +
               element(Kind::Link, shown.empty() ? "(link)" : shown, view, {}, static_cast<long>(i));
    }
    if (!links.empty()) line("links: " + links, depth + 1);
  }

  void alert(AlertController& alert, int depth) {
    line("alert: " + joinTexts({alert.alertTitle().value_or(""), alert.message().value_or("")}, " / "), depth);
    for (const auto& f : alert.textFields()) line(fieldText(f), depth + 1);
    // What a screen laid in the alert beside its own box (a wheel, a list of choices), read and
    // numbered like any view.
    for (const auto& s : alertContent(alert)) walk(s, depth + 1);
    std::string buttons;
    for (const auto& a : alert.displayedActions()) {
      buttons += (buttons.empty() ? "" : " ") + element(Kind::AlertButton, a->title(), nullptr);
    }
    line(buttons, depth + 1);
  }

  // An alert view reads its title and message, then whatever a screen laid in it (the amount and
  // the account a withdrawal asks about), then its buttons.
  void alertView(const AlertView& alert, int depth) {
    line("alert: " + joinTexts({alert.title(), alert.message()}, " / "), depth);
    std::vector<std::shared_ptr<View>> fields;
    for (long i = 0; i < 2; ++i) {
      if (auto f = alert.textFieldAtIndex(i)) {
        fields.push_back(f);
        line(fieldText(f), depth + 1);
      }
    }
    for (const auto& s : alert.subviews()) {
      if (std::find(fields.begin(), fields.end(), s) == fields.end()) walk(s, depth + 1);
    }
    alertButtons(alert.buttonTitles(), depth + 1);
  }

  void actionSheet(const ActionSheet& sheet, int depth) {
    line("action sheet: " + sheet.title(), depth);
    auto content = std::const_pointer_cast<View>(sheet.shared_from_this());
    wheelsIn(content, depth + 1);
    // What else a screen laid in the sheet (a choice of its own) is read and numbered like any view.
    for (const auto& s : content->subviews()) {
      if (findViews<PickerView>(s).empty() && findViews<DatePicker>(s).empty()) walk(s, depth + 1);
    }
    alertButtons(sheet.buttonTitles(), depth + 1);
  }

  void overlay(const std::shared_ptr<View>& view, int depth) {
    if (!sight_.visible(*view)) return;
    if (holdsElements(view, true)) {
      line("sheet:", depth);
      walk(view, depth + 1);
      return;
    }
    bool busy = false;
    for (const auto& s : findViews<ActivityIndicatorView>(view)) busy = busy || (s->isAnimating() && s->isVisibleInTree());
    const auto texts = joinTexts(textsInSight(view, sight_), " ");
    if (busy) line("HUD" + (texts.empty() ? std::string() : ": " + texts), depth);
    else if (!texts.empty()) line("toast: " + texts, depth);
  }

 private:
  // What a person sees but cannot touch for what lies over it is not read; its texts are kept so a
  // command naming it can say why it does not act.
  void noteCovered(const std::shared_ptr<View>& view) {
    if (!sight_.coveredBy(*view)) return;
    for (auto& t : textsShown(view, sight_)) out_.covered.push_back(std::move(t));
  }

  // A navigation bar is read first and a tab bar last, wherever a container put them.
  static std::vector<std::shared_ptr<View>> readingOrder(const std::vector<std::shared_ptr<View>>& views) {
    auto rank = [](const std::shared_ptr<View>& v) {
      if (std::dynamic_pointer_cast<NavigationBar>(v)) return 0;
      if (std::dynamic_pointer_cast<TabBar>(v)) return 2;
      return 1;
    };
    auto out = views;
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return out;
  }

  // A view's label: its texts in sight, else its name without words.
  std::string labelOf(const std::shared_ptr<View>& view, const char* role) const {
    auto label = joinTexts(textsInSight(view, sight_), " ");
    return label.empty() ? nameWithoutWords(view, role) : label;
  }

  static std::string marks(const std::shared_ptr<View>& view) {
    std::string out;
    if (chosenInRow(view)) out += kChosen;
    if (accessibility::isDimmed(*view)) out += kDimmed;
    return out;
  }

  // Whether anything inside the view (itself too, when asked) would be numbered.
  bool holdsElements(const std::shared_ptr<View>& view, bool itself = false) const {
    ScreenText inner;
    Writer probe(inner, sight_);
    if (itself) probe.walk(view, 0);
    else
      for (const auto& s : view->subviews()) probe.walk(s, 0);
    return !inner.elements.empty();
  }

  std::string fieldText(const std::shared_ptr<TextField>& field) {
    std::string shown = field->text().empty() ? "(" + field->placeholder() + ")" : field->displayedText();
    if (!field->isEnabled()) return "field: " + shown;
    return element(Kind::Field, "field: " + shown, field);
  }

  std::string buttonText(const std::shared_ptr<Button>& button, const char* role = "button") {
    std::string title = trimmed(button->currentTitle());
    if (title.empty()) title = joinTexts(textsInSight(button, sight_), " ");
    // A picture button goes by what it says it is or its picture's name, so two can be told apart.
    if (title.empty()) {
      title = nameWithoutWords(button, role);
      // A dot of colour that acts on nothing (an unread mark beside a row's title) is a mark.
      const std::string plain = "(" + std::string(role);
      const bool unnamed = title == plain + ")" || title.compare(0, plain.size() + 2, plain + " #") == 0;
      if (unnamed && button->actionCount(kAllEvents) == 0 && !hasOwnTap(*button)) return trimmed(kMark);
    }
    if (!button->isEnabled()) return "[" + title + " (disabled)]";
    // Words it goes by that are drawn as the chosen state (a state chosen from the more menu) mark it.
    const auto under = wordsUnder(button);
    const bool chosenUnder = std::any_of(under.begin(), under.end(), [](const auto& v) { return v->isAccessibilitySelected(); });
    auto mark = marks(button);
    if (chosenUnder && mark.find(kChosen) == std::string::npos) mark = kChosen + mark;
    return element(Kind::Button, (tickedBeside(button) ? kTicked : "") + title + mark, button);
  }

  void alertButtons(const std::vector<std::string>& titles, int depth) {
    std::string buttons;
    for (const auto& t : titles) buttons += (buttons.empty() ? "" : " ") + element(Kind::AlertButton, t, nullptr);
    line(buttons, depth);
  }

  // Reads a view into a piece of a line instead of lines of its own.
  // Reads a view into a piece of a line instead of lines of its own (a list inside a row loses
  // its rows' dashes).
  std::string inline_(const std::shared_ptr<View>& view) {
    const auto first = out_.lines.size();
    walk(view, 0);
    std::vector<std::string> pieces(out_.lines.begin() + static_cast<long>(first), out_.lines.end());
    out_.lines.resize(first);
    for (auto& p : pieces) {
      if (p.compare(0, 2, "- ") == 0) p.erase(0, 2);
    }
    return joinTexts(pieces, " ");
  }

  void navigationBar(const NavigationBar& bar, int depth) {
    // Left to right, as the bar lays its parts out.
    auto parts = bar.subviews();
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a->frame().x() < b->frame().x(); });
    std::string text;
    for (const auto& s : parts) {
      if (!sight_.visible(*s)) continue;
      std::string part;
      if (s == bar.titleLabel()) {
        if (!bar.title().empty()) part = "<< " + bar.title() + " >>";
      } else if (auto b = std::dynamic_pointer_cast<Button>(s)) {
        // The bar's own back button says what it does when it shows no words.
        part = buttonText(b, b == bar.backButton() ? "button back" : "button");
      } else {
        part = inline_(s);
      }
      if (!part.empty()) text += (text.empty() ? "" : "  ") + part;
    }
    if (out_.title.empty()) out_.title = bar.title();
    line(text, depth);
  }

  void tabBar(const TabBar& bar, int depth) {
    std::string text;
    for (const auto& b : bar.buttons()) {
      if (!sight_.visible(*b)) continue;
      // A badge lies on the tab's button beside its title.
      auto title = b->currentTitle();
      for (const auto& t : visibleTexts(b)) {
        if (t != b->currentTitle()) title += " (" + t + ")";
      }
      if (hasMark(b)) title += kMark;
      text += (text.empty() ? "" : " ") + element(Kind::Button, title + (b->isSelected() ? kChosen : ""), b);
    }
    line("tabs: " + text, depth);
  }

  // A mark without words laid on a tab's button (a red dot): any visible view of its own there
  // besides the button's title and picture.
  static bool hasMark(const std::shared_ptr<Button>& button) {
    const std::shared_ptr<View> title = button->titleLabel();
    const std::shared_ptr<View> picture = button->imageView();
    for (const auto& v : findViews<View>(button)) {
      if (v == button || v == title || v == picture || !v->isVisibleInTree()) continue;
      if (v->frame().width() > 0 && v->frame().height() > 0 && v->displayedText().empty()) return true;
    }
    return false;
  }

  // A section's heading or footer view: read on one line like a row where it holds something to
  // act on (state tabs, a link, a drop-down), else its texts as a heading.
  void sectionView(const std::shared_ptr<View>& v, const std::string& prefix, int depth) {
    if (holdsElements(v, true)) return line(inline_(v), depth);
    if (auto text = joinTexts(textsInSight(v, sight_), " "); !text.empty()) line(prefix + text, depth);
  }

  bool sectionViewIsBlank(const std::shared_ptr<View>& v) const {
    return textsInSight(v, sight_).empty() && !holdsElements(v, true);
  }

  void tableView(const std::shared_ptr<TableView>& table, int depth) {
    if (out_.list.expired()) out_.list = table;
    if (auto header = table->tableHeaderView()) walk(header, depth);
    auto source = table->dataSource();
    // Only the rows in view are read; the others are counted from the table's layout. The sections
    // read are those in view and those the layout found titled (every heading is shown, in view or
    // not), so a print costs the same whatever the list's length.
    auto visible = table->indexPathsForVisibleRows();
    std::sort(visible.begin(), visible.end());
    visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    auto next = visible.begin();
    // The sections read: those in view and those the layout found titled, in order.
    const auto& titled = table->sectionsWithTitles();
    const auto [firstInView, lastInView] = table->sectionsInView();
    const auto titledAfter = std::lower_bound(titled.begin(), titled.end(), lastInView);
    std::vector<long> sections(titled.begin(), std::lower_bound(titled.begin(), titledAfter, firstInView));
    for (long s = firstInView; s < lastInView; ++s) sections.push_back(s);
    sections.insert(sections.end(), titledAfter, titled.end());
    long shownRows = 0, covered = 0;
    for (const long s : sections) {
      if (auto h = table->headerViewForSection(s); h && inSight(*h, sight_) && !sectionViewIsBlank(h)) {
        sectionView(h, "# ", depth);
      } else if (source) {
        if (auto title = source->titleForHeader(*table, s); title && !trimmed(*title).empty()) line("# " + *title, depth);
      }
      const long rows = table->numberOfRows(s);
      long shown = 0;
      while (next != visible.end() && next->section < s) ++next;
      for (; next != visible.end() && next->section == s; ++next) {
        if (next->row < 0 || next->row >= rows) continue;
        auto cell = table->cellForRow(*next);
        if (!cell) continue;
        if (!inSight(*cell, sight_)) {
          noteCovered(cell);
          ++covered;
          continue;
        }
        ++shown;
        row(table, cell, *next, depth);
      }
      shownRows += shown;
      if (auto f = footerView(*table, s); f && sight_.visible(*f)) {
        sectionView(f, "", depth);
      } else if (source) {
        if (auto footer = source->titleForFooter(*table, s); footer && !footer->empty()) line(*footer, depth);
      }
    }
    const long hidden = table->numberOfRowsInAllSections() - shownRows - covered;
    if (hidden > 0) line("(" + std::to_string(hidden) + " more rows out of view)", depth);
    // An empty list that takes a stroke of its own (to the next state) is stroked as a whole.
    if (shownRows == 0 && !ownGesture(*table).empty()) line(element(Kind::Tappable, "(list)", table), depth);
    if (auto footer = table->tableFooterView()) walk(footer, depth);
    if (auto background = table->backgroundView()) walk(background, depth);
    // What a screen laid on the table beside its rows (an empty list's notice).
    for (const auto& s : table->subviews()) {
      if (std::dynamic_pointer_cast<TableViewCell>(s) || std::dynamic_pointer_cast<RefreshControl>(s)) continue;
      if (s == table->tableHeaderView() || s == table->tableFooterView() || s == table->backgroundView()) continue;
      if (isSectionView(*table, s)) continue;
      walk(s, depth);
    }
  }

  // A section's footer view: the table places it over the footer's rect, beside its rows.
  static std::shared_ptr<View> footerView(const TableView& table, long section) {
    const Rect place = table.rectForFooter(section);
    if (place.height() <= 0) return nullptr;
    for (const auto& v : table.subviews()) {
      if (std::dynamic_pointer_cast<TableViewCell>(v) || v == table.tableHeaderView() || v == table.tableFooterView()) continue;
      if (v->frame() == place && v != table.headerViewForSection(section)) return v;
    }
    return nullptr;
  }

  static bool isSectionView(const TableView& table, const std::shared_ptr<View>& v) {
    for (long s = 0; s < table.numberOfSections(); ++s) {
      if (table.headerViewForSection(s) == v || footerView(table, s) == v) return true;
    }
    return false;
  }

  struct RowText {
    std::string text;
    Rect frame;                   // in the cell
    std::shared_ptr<View> area;   // a tap area of its own inside the row
  };

  // A row is one element labelled by its texts; controls inside it get numbers of their own. A
  // view with a tap of its own inside it (each half of a row of two figures) is an element; the
  // row is one too where a person still touches the row itself (it has swipe actions, or its
  // table selects rows and the areas leave most of it free), its areas numbered beside it.
  void row(const std::shared_ptr<TableView>& table, const std::shared_ptr<TableViewCell>& cell, IndexPath ip, int depth) {
    std::vector<RowText> pieces;
    std::vector<std::shared_ptr<View>> controls;
    collectRow(cell, *cell, pieces, controls);
    const bool areas = std::any_of(pieces.begin(), pieces.end(), [](const RowText& p) { return p.area != nullptr; });
    std::string rowMarks = rowTicked(cell) ? kTicked : "";
    const std::string after = (rowChosen(cell) ? kChosen : "") + std::string(dimmedInTree(cell) ? kDimmed : "");
    std::string text;
    std::vector<std::string> texts;
    for (const auto& p : pieces) {
      if (!p.area) texts.push_back(p.text);
    }
    const bool controlsAct = std::any_of(controls.begin(), controls.end(), [this](const auto& c) { return holdsElements(c, true); });
    if (!areas && controlsAct && joinTexts(texts, "").empty() && table->swipeActions(ip).empty()) {
      // A row that only holds controls (a grid of shortcuts) is tapped on them, never between.
      text = "- " + rowMarks;
    } else if (!areas || rowActsBesideAreas(*table, cell, ip)) {
      texts.clear();
      std::vector<std::shared_ptr<View>> inside;
      for (auto& p : inReadingOrder(std::move(pieces))) {
        if (p.area) inside.push_back(std::move(p.area));
        else texts.push_back(std::move(p.text));
      }
      std::string label = joinTexts(texts, " | ");
      if (label.empty()) label = "(row)";
      text = "- " + element(Kind::Row, rowMarks + label + after, table, ip);
      for (const auto& a : inside) text += " " + areaElement(a);
    } else {
      text = "- " + rowMarks;
      std::string run;
      for (auto& p : inReadingOrder(std::move(pieces))) {
        if (!p.area) {
          run += (run.empty() ? "" : " | ") + p.text;
          continue;
        }
        if (!run.empty()) text += run + " ";
        run.clear();
        text += areaElement(p.area) + " ";
      }
      if (run.empty() && !text.empty() && text.back() == ' ') text.pop_back();
      text += run + after;
    }
    for (const auto& c : controls) {
      if (auto piece = inline_(c); !piece.empty()) text += (text.back() == ' ' ? "" : " ") + piece;
    }
    line(text, depth);
  }

  std::string areaElement(const std::shared_ptr<View>& area) {
    return element(Kind::Tappable, (isTicked(area) ? kTicked : "") + labelOf(area, "view") + marks(area), area);
  }

  void collectRow(const std::shared_ptr<View>& v, const View& cell, std::vector<RowText>& texts,
                  std::vector<std::shared_ptr<View>>& controls) {
    if (!v->isVisibleInTree() || !inSight(*v, sight_)) return;
    if (std::dynamic_pointer_cast<Control>(v) || std::dynamic_pointer_cast<TextView>(v) ||
        std::dynamic_pointer_cast<PickerView>(v) || std::dynamic_pointer_cast<CollectionView>(v) ||
        std::dynamic_pointer_cast<TableView>(v)) {
      controls.push_back(v);
      return;
    }
    if (v.get() != &cell && hasOwnTap(*v) && !holdsElements(v)) {
      texts.push_back({"", v->convertRect(v->bounds(), &cell), v});
      return;
    }
    if (auto list = std::dynamic_pointer_cast<ScrollView>(v); list && scrollsBeyond(*list)) listed(list);
    if (auto t = trimmed(v->displayedText()); !t.empty()) texts.push_back({t, v->convertRect(v->bounds(), &cell), nullptr});
    if (isAnimatingPicture(*v)) texts.push_back({kAnimating, v->convertRect(v->bounds(), &cell), nullptr});
    for (const auto& s : v->subviews()) collectRow(s, cell, texts, controls);
  }

  // A row's texts as a person reads them: line by line from the top, each line from the left,
  // whatever order the cell added its labels in (a detail label made by the cell comes before a
  // title label the screen adds). Texts without a place of their own keep the order of the tree.
  static std::vector<RowText> inReadingOrder(std::vector<RowText> pieces) {
    const bool placed = std::all_of(pieces.begin(), pieces.end(),
                                     [](const RowText& p) { return p.frame.width() > 0 && p.frame.height() > 0; });
    if (placed) {
      std::stable_sort(pieces.begin(), pieces.end(), [](const RowText& a, const RowText& b) { return a.frame.midY() < b.frame.midY(); });
      // A line holds the texts whose middle lies within the height of its first text.
      for (std::size_t first = 0; first < pieces.size();) {
        std::size_t end = first + 1;
        while (end < pieces.size() && pieces[end].frame.midY() <= pieces[first].frame.maxY()) ++end;
        std::stable_sort(pieces.begin() + static_cast<long>(first), pieces.begin() + static_cast<long>(end),
                         [](const RowText& a, const RowText& b) { return a.frame.x() < b.frame.x(); });
        first = end;
      }
    }
    return pieces;
  }

  // An item is one element labelled by its texts; controls inside it (a picture's delete cross)
  // get numbers of their own after it.
  void collectionView(const std::shared_ptr<CollectionView>& collection, int depth) {
    if (out_.list.expired()) out_.list = collection;
    for (const auto& cell : collection->visibleCells()) {
      auto ip = collection->indexPathForCell(*cell);
      if (!ip) continue;
      if (!inSight(*cell, sight_)) {
        noteCovered(cell);
        continue;
      }
      std::vector<RowText> pieces;
      std::vector<std::shared_ptr<View>> controls;
      collectItem(cell, pieces, controls);
      std::vector<std::string> texts;
      for (auto& p : pieces) texts.push_back(std::move(p.text));
      auto label = joinTexts(texts, " ");
      // An item that is only a picture (a template, a background) goes by its picture's name.
      if (label.empty()) label = nameWithoutWords(cell, "item");
      if (label == "(picture)") label = "(item)";
      if (isTicked(cell)) label = kTicked + label;
      std::string text = "- " + element(Kind::Item, label, collection, *ip);
      for (const auto& c : controls) {
        if (auto piece = inline_(c); !piece.empty()) text += " " + piece;
      }
      line(text, depth);
    }
    // What a screen laid on the grid beside its items (a skip button under the choices).
    for (const auto& s : collection->subviews()) {
      if (std::dynamic_pointer_cast<CollectionViewCell>(s) || std::dynamic_pointer_cast<RefreshControl>(s)) continue;
      walk(s, depth);
    }
  }

  void collectItem(const std::shared_ptr<View>& v, std::vector<RowText>& texts, std::vector<std::shared_ptr<View>>& controls,
                   bool cell = true) {
    if (!inSight(*v, sight_)) return;
    if ((std::dynamic_pointer_cast<Control>(v) && isPlainControlOrButton(*v)) || (!cell && hasOwnTap(*v) && !holdsElements(v))) {
      controls.push_back(v);
      return;
    }
    if (auto t = v->displayedText(); !t.empty()) texts.push_back({t, {}, nullptr});
    if (isAnimatingPicture(*v)) texts.push_back({kAnimating, {}, nullptr});
    std::shared_ptr<View> title;
    if (auto b = std::dynamic_pointer_cast<Button>(v)) title = b->titleLabel();
    for (const auto& s : v->subviews()) {
      if (s != title) collectItem(s, texts, controls, false);
    }
  }

  static bool isPlainControlOrButton(const View& v) {
    auto* button = dynamic_cast<const Button*>(&v);
    return (button && button->isUserInteractionEnabled() && button->actionCount(kAllEvents) > 0) || isPlainControl(v);
  }

  void pickerView(const std::shared_ptr<PickerView>& picker, int depth) {
    for (long c = 0; c < picker->numberOfComponents(); ++c) {
      const long selected = picker->selectedRow(c);
      auto title = picker->titleForRow(selected, c).value_or("");
      line(element(Kind::Picker, "picker: " + title + " (" + std::to_string(picker->numberOfRows(c)) + " choices)", picker, {}, c),
           depth);
    }
  }

  // A line chart nobody listens to (the overview's income line) only reads.
  void chart(const std::shared_ptr<View>& view, int depth) {
    if (!chartTakesTouches(view)) return line(view->displayedText(), depth);
    line(element(Kind::Chart, view->displayedText(), view), depth);
  }

  // A date wheel is one element holding its whole value; `pick` turns it to another.
  void datePicker(const std::shared_ptr<DatePicker>& wheel, int depth) {
    if (!wheel->isEnabled()) return line("date: " + dateWheelText(*wheel), depth);
    line(element(Kind::Picker, "date: " + dateWheelText(*wheel), wheel), depth);
  }

  // The wheels an alert or sheet carries in its content (a bank, a region, a quota), which a
  // person turns before pressing its buttons.
  void wheelsIn(const std::shared_ptr<View>& content, int depth) {
    for (const auto& v : findViews<View>(content)) {
      if (!sight_.visible(*v)) continue;
      if (auto picker = std::dynamic_pointer_cast<PickerView>(v)) pickerView(picker, depth);
      else if (auto wheel = std::dynamic_pointer_cast<DatePicker>(v)) datePicker(wheel, depth);
    }
  }

  ScreenText& out_;
  Sight sight_;
};

// Every visible view that takes a touch and was given no number, for the check that keeps every
// control within reach.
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
        if (auto table = std::dynamic_pointer_cast<TableView>(v)) {
          if (auto cell = table->cellForRow(e.indexPath)) carriers_[cell.get()] = &e;
        }
      } else if (e.kind == Kind::Item) {
        if (auto grid = std::dynamic_pointer_cast<CollectionView>(v)) {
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
    const bool untouched = takesTouch(view) && !reached(*view);
    if (untouched) {
      warnings.push_back("unreachable: " + className(*view) + " \"" + joinTexts(textsInSight(view, sight_), " ") + "\" in " + where_);
    }
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) rows(table, warnings);
    // Rows its data source holds that the table never laid out (a list in a view no layout pass
    // reached) are rows no one can see or tap.
    if (auto table = std::dynamic_pointer_cast<TableView>(view); table && table->numberOfRowsInAllSections() == 0) {
      if (const long rows = rowsInSource(*table); rows > 0) {
        warnings.push_back("unreachable: " + className(*view) + " \"" + std::to_string(rows) + " rows, none laid out\" in " + where_);
      }
    }
    // A press or stroke is made on an element, inside one or around one (`longpress`, `hold`, `swipe`).
    if (const auto gesture = ownGesture(*view); !untouched && !gesture.empty() && !reachedAround(view) && !inNumberedRow(*view)) {
      warnings.push_back("unreachable: " + className(*view) + " \"" + joinTexts(textsInSight(view, sight_), " ") + "\" (" + gesture +
                         ") in " + where_);
    }
    // Content beyond a strip's edge, or rows not yet made, are reached by scrolling the list.
    if (auto list = std::dynamic_pointer_cast<ScrollView>(view); list && !std::dynamic_pointer_cast<TextView>(view) &&
                                                                  scrollsBeyond(*list) && !lists_.count(list.get())) {
      warnings.push_back("unreachable: " + className(*view) + " \"" + joinTexts(textsInSight(view, sight_), " ") +
                         "\" content beyond its edge, no list to scroll, in " + where_);
    }
    // A button's, a field's and a picker's insides are theirs.
    if (std::dynamic_pointer_cast<Button>(view) || std::dynamic_pointer_cast<TextField>(view) ||
        std::dynamic_pointer_cast<PickerView>(view) || std::dynamic_pointer_cast<Switch>(view) ||
        std::dynamic_pointer_cast<SegmentedControl>(view)) {
      return;
    }
    for (const auto& s : view->subviews()) check(s, warnings);
  }

  // A chosen state a view in sight draws (its chosen picture, a check mark, its selected state)
  // whose element was printed with neither a tick nor a chosen mark. Where no element can be
  // told to carry it, it is not read and not judged.
  void marks(const std::shared_ptr<View>& root, std::vector<std::string>& warnings) const {
    if (!root) return;
    for (const auto& v : findViews<View>(root)) {
      if (!drawnChosen(*v) || !inSight(*v, sight_)) continue;
      const ScreenElement* carrier = carrierOf(v);
      if (!carrier || carrier->label.rfind(kTicked, 0) == 0 || carrier->label.find(kChosen) != std::string::npos) continue;
      warnings.push_back("unmarked: " + className(*v) + " drawn chosen in [" + std::to_string(carrier->number) + " " + carrier->label +
                         "], printed without a mark, in " + where_);
    }
  }

 private:
  // The element a chosen state belongs to: the nearest around it; else, beside it in its box, the
  // element lying over it (a clear button over a state's words) or the only element there (a
  // chooser's option beside its tick). A row or item that is no element prints its marks on its
  // line, which no element holds.
  const ScreenElement* carrierOf(const std::shared_ptr<View>& view) const {
    for (auto v = view; v; v = v->superview()) {
      if (auto found = carriers_.find(v.get()); found != carriers_.end()) return found->second;
      if (std::dynamic_pointer_cast<TableViewCell>(v) || std::dynamic_pointer_cast<CollectionViewCell>(v)) return nullptr;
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
    if (auto control = std::dynamic_pointer_cast<Control>(view)) {
      if (!control->isEnabled() || std::dynamic_pointer_cast<RefreshControl>(view)) return false;
      if (std::dynamic_pointer_cast<Button>(view)) return control->actionCount(kAllEvents) > 0 || hasOwnTap(*view);
      return std::dynamic_pointer_cast<TextField>(view) || std::dynamic_pointer_cast<Switch>(view) ||
             std::dynamic_pointer_cast<SegmentedControl>(view) || control->actionCount(kAllEvents) > 0;
    }
    if (auto area = std::dynamic_pointer_cast<TextView>(view)) return area->isEditable();
    if (std::dynamic_pointer_cast<PickerView>(view) || std::dynamic_pointer_cast<DatePicker>(view)) return true;
    // A chart inside a row is touched through its row (`touch <row> <n>`).
    if (std::dynamic_pointer_cast<LineChartView>(view) || std::dynamic_pointer_cast<PieChartView>(view)) {
      return chartTakesTouches(view) && !inNumberedRow(*view);
    }
    if (!hasOwnTap(*view)) return false;
    // A tap on a whole panel around numbered things (ending editing) is theirs, and so is one
    // around things a drop-down or a sheet now covers.
    for (const auto& v : findViews<View>(view)) {
      if (v != view && (numbered_.count(v.get()) || sight_.coveredBy(*v))) return false;
    }
    return !std::dynamic_pointer_cast<TableViewCell>(view) || !rowNumbered(*std::static_pointer_cast<TableViewCell>(view));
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
      if (auto cell = std::dynamic_pointer_cast<TableViewCell>(s)) return rowNumbered(*cell);
    }
    return false;
  }

  bool rowNumbered(const TableViewCell& cell) const {
    for (auto s = cell.superview(); s; s = s->superview()) {
      auto table = std::dynamic_pointer_cast<TableView>(s);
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

namespace {

// What the window shows now: the screen read (under an alert, the one it covers), the alert, and
// the views over the screen.
struct Shown {
  std::shared_ptr<ViewController> screen;
  std::shared_ptr<AlertController> alert;
  std::shared_ptr<View> screenView;
  // Overlays other than alerts and action sheets (read by kind), then alert views.
  std::vector<std::shared_ptr<View>> over;
  std::vector<std::shared_ptr<ActionSheet>> sheets;
  std::vector<std::shared_ptr<AlertView>> alerts;
  // Alerts, action sheets, toasts and HUDs lie over the screen without hiding it: it is read with
  // them, as it always was. A sheet over the screen (what's new) and a shade do hide what is under.
  std::vector<const View*> aside;
};

Shown shownNow() {
  Shown shown;
  auto front = frontPresentedController();
  shown.alert = std::dynamic_pointer_cast<AlertController>(front);
  // An alert covers the screen that presented it; both are read.
  shown.screen = front;
  while (std::dynamic_pointer_cast<AlertController>(shown.screen) && shown.screen->presentingViewController()) {
    shown.screen = shown.screen->presentingViewController();
  }
  if (shown.screen && shown.screen != shown.alert && shown.screen->isViewLoaded()) shown.screenView = shown.screen->view();
  for (const auto& overlay : windowOverlays()) {
    const bool alertLike = std::dynamic_pointer_cast<AlertView>(overlay) || std::dynamic_pointer_cast<ActionSheet>(overlay);
    if (alertLike || !actsInTree(overlay)) shown.aside.push_back(overlay.get());
    if (!alertLike) shown.over.push_back(overlay);
  }
  shown.sheets = ActionSheet::visibleActionSheets();
  shown.alerts = AlertView::visibleAlertViews();
  for (const auto& sheet : shown.sheets) shown.aside.push_back(sheet.get());
  for (const auto& alert : shown.alerts) shown.aside.push_back(alert.get());
  if (shown.alert && shown.alert->isViewLoaded()) shown.aside.push_back(shown.alert->view().get());
  return shown;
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
  for (const auto& alert : shown.alerts) checkTree(alert);
  for (const auto& sheet : shown.sheets) checkTree(sheet);
  return warnings;
}

}  // namespace

ScreenText ScreenText::capture(Checks checks) {
  ScreenText out;
  auto window = keyWindow();
  if (!window) {
    out.lines.push_back("(no screen)");
    return out;
  }
  const auto shown = shownNow();
  const Sight sight(*window, shown.screenView.get(), shown.aside, checks == Checks::On);
  if (shown.screenView) Writer(out, sight).walk(shown.screenView, 0);
  // Under an alert, the screen named is the one it covers: the shown screen inside its containers.
  auto named = topViewController();
  if (std::dynamic_pointer_cast<AlertController>(named) && shown.screen) named = shownScreen(shown.screen);
  if (named && out.title.empty()) out.title = named->title();
  if (named && out.title.empty()) out.title = screenName(*named);
  for (const auto& overlay : shown.over) Writer(out, sight).overlay(overlay, 0);
  for (const auto& sheet : shown.sheets) Writer(out, sight).actionSheet(*sheet, 0);
  for (const auto& alert : shown.alerts) Writer(out, sight).alertView(*alert, 0);
  if (shown.alert) Writer(out, sight).alert(*shown.alert, 0);
  if (checks == Checks::On) out.warnings = reachWarnings(out, shown, sight);
  return out;
}

std::vector<std::string> ScreenText::unreached() const {
  auto window = keyWindow();
  if (!window) return {};
  const auto shown = shownNow();
  return reachWarnings(*this, shown, Sight(*window, shown.screenView.get(), shown.aside));
}

std::string ScreenText::text() const {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

const ScreenElement* ScreenText::find(const std::string& numberOrLabel) const {
  int number = 0;
  const auto* end = numberOrLabel.data() + numberOrLabel.size();
  if (auto [p, ec] = std::from_chars(numberOrLabel.data(), end, number); ec == std::errc() && p == end) {
    if (number >= 1 && static_cast<std::size_t>(number) <= elements.size()) return &elements[static_cast<std::size_t>(number) - 1];
    return nullptr;
  }
  for (const auto& e : elements) {
    if (e.label == numberOrLabel) return &e;
  }
  // A field by its placeholder or value, a selected tab or segment without its mark.
  for (const auto& e : elements) {
    if (e.label == "field: (" + numberOrLabel + ")" || e.label == "field: " + numberOrLabel ||
        withoutMarks(e.label) == numberOrLabel) {
      return &e;
    }
  }
  // A row by its title, its first field, when no other row starts so.
  const auto rows = rowsNamed(numberOrLabel);
  return rows.size() == 1 ? rows.front() : nullptr;
}

std::vector<const ScreenElement*> ScreenText::rowsNamed(const std::string& name) const {
  std::vector<const ScreenElement*> out;
  if (name.empty()) return out;
  for (const auto& e : elements) {
    if (e.kind != Kind::Row) continue;
    // The first field that is not a count or a rank (a row may start "1 | 陈小姐 (龙井常客) | ...");
    // a name stands alone or before a note of its own in brackets.
    const auto label = withoutMarks(e.label);
    std::size_t start = 0;
    while (true) {
      auto end = label.find(" | ", start);
      const auto field = label.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const bool count = !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (count && end != std::string::npos && field != name) {
        start = end + 3;
        continue;
      }
      if (field == name || field.compare(0, name.size() + 2, name + " (") == 0) out.push_back(&e);
      break;
    }
  }
  return out;
}

std::shared_ptr<ScrollView> ScreenText::listHolding(const std::string& target) const {
  std::set<const View*> known;
  for (const auto& l : lists) {
    if (auto v = l.lock()) known.insert(v.get());
  }
  auto listAround = [&](std::shared_ptr<View> v) -> std::shared_ptr<ScrollView> {
    for (; v; v = v->superview()) {
      if (known.count(v.get())) return std::static_pointer_cast<ScrollView>(v);
    }
    return nullptr;
  };
  if (const auto* e = find(target)) {
    if (auto list = listAround(e->view.lock())) return list;
  }
  for (const auto& l : lists) {
    auto list = l.lock();
    if (!list) continue;
    for (const auto& v : findViews<View>(list)) {
      if (v->isVisibleInTree() && trimmed(v->displayedText()) == target) return listAround(v);
    }
  }
  return nullptr;
}

std::optional<std::string> ScreenText::ambiguity(const std::string& name) const {
  const auto rows = rowsNamed(name);
  if (rows.size() < 2) return std::nullopt;
  std::vector<std::string> named;
  for (const auto* r : rows) named.push_back(std::to_string(r->number) + " " + r->label);
  return "\"" + name + "\" is ambiguous: rows " + quotedList(named) + " all start so; name one by its number";
}

bool ScreenText::isCovered(const std::string& label) const {
  return std::find(covered.begin(), covered.end(), label) != covered.end();
}

bool ScreenText::contains(const std::string& needle) const {
  for (const auto& l : lines) {
    if (l.find(needle) != std::string::npos) return true;
  }
  return false;
}

std::string ScreenText::summary() const {
  std::vector<std::string> labels;
  for (const auto& e : elements) labels.push_back(std::to_string(e.number) + " " + e.label);
  return (title.empty() ? std::string() : "screen \"" + title + "\"; ") + "elements: " + quotedList(labels);
}

}  // namespace platform::screen
