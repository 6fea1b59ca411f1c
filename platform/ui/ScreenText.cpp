#include "platform/ui/ScreenText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <utility>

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
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScreenWitness.h"
#include "platform/ui/ScreenTextParts.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::screen {
namespace {

using namespace reading;
using namespace parts;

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
    auto button = kindCast<Button>(s);
    if (!button || !button->isEnabled() || button->actionCount(kAllEvents) == 0 || !visibleTexts(button).empty()) continue;
    const auto under = wordsUnder(s);
    if (std::find(under.begin(), under.end(), label) != under.end()) return true;
  }
  return false;
}

class Writer {
 public:
  // `dimmed`: what it reads lies under a modal view (an alert over another), seen but not acted on.
  Writer(ScreenText& out, Sight sight, bool dimmed = false) : out_(out), sight_(dimmed ? sight.beneathModals() : sight), dim_(dimmed) {}

  std::string element(Kind kind, std::string label, const std::shared_ptr<View>& view, IndexPath ip = {}, long index = 0) {
    label = oneLine(label);
    // Under a modal view an element is read as a person sees it, dimmed, without a number: a
    // command naming it is refused as covered.
    if (dim_) {
      ++dimmed_;
      out_.covered.push_back(withoutMarks(label));
      return "[" + label + "]";
    }
    // Lists inside a view that is one element (a banner's carousel in a tapped area) still scroll.
    if (view && (kind == Kind::Tappable || kind == Kind::Button)) {
      for (const auto& list : findViews<ScrollView>(view)) {
        if (list->isVisibleInTree() && scrollsBeyond(*list) && !kindCast<TextView>(list)) listed(list);
      }
    }
    ScreenElement e;
    e.kind = kind;
    e.label = label;
    e.view = view;
    e.indexPath = ip;
    e.index = index;
    // What a finger at its centre does not reach (the hit test, not the reading's rules) gets no
    // number: a command naming it is refused with the reason.
    if (auto reached = touchReaches(e); !reached) {
      out_.untouched.emplace_back(withoutMarks(label), reached.error().message);
      return "[" + label + "]";
    }
    e.number = static_cast<int>(out_.elements.size()) + 1;
    out_.elements.push_back(e);
    return "[" + std::to_string(e.number) + " " + label + "]";
  }
  // A list `more` can scroll, in reading order.
  void listed(const std::shared_ptr<ScrollView>& list) {
    if (dim_) return;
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
    if (!inSight(*view, sight_)) {
      if (underModalOnly(*view)) return dimmed(view, depth);
      if (sight_.beyondListEnd(*view)) return noteBeyond(view);
      return noteCovered(view);
    }
    if (auto bar = kindCast<NavigationBar>(view)) return navigationBar(*bar, depth);
    if (auto tabs = kindCast<TabBar>(view)) return tabBar(*tabs, depth);
    if (auto foot = kindCast<Toolbar>(view)) return toolbar(*foot, depth);
    if (auto scroll = kindCast<ScrollView>(view); scroll && !kindCast<TextView>(view)) {
      if (scrollsBeyond(*scroll) || kindCast<TableView>(view) || kindCast<CollectionView>(view)) {
        listed(scroll);
      }
    }
    if (auto table = kindCast<TableView>(view)) return tableView(table, depth);
    if (auto collection = kindCast<CollectionView>(view)) return collectionView(collection, depth);
    if (auto picker = kindCast<PickerView>(view)) return pickerView(picker, depth);
    if (auto wheel = kindCast<DatePicker>(view)) return datePicker(wheel, depth);
    if (auto field = kindCast<TextField>(view)) return line(fieldText(field), depth);
    if (auto area = kindCast<TextView>(view)) {
      if (area->isEditable()) return line(element(Kind::TextArea, "text: " + area->text(), area), depth);
      return line(area->text(), depth);
    }
    if (auto sw = kindCast<Switch>(view)) {
      return line(element(Kind::Switch, sw->isOn() ? "switch on" : "switch off", sw), depth);
    }
    if (auto seg = kindCast<SegmentedControl>(view)) {
      std::string text;
      for (long i = 0; i < seg->numberOfSegments(); ++i) {
        const auto label = marksOf(seg, Printed::Segment, i).on(seg->titleForSegment(i));
        text += (text.empty() ? "" : " ") + element(Kind::Segment, label, seg, {}, i);
      }
      return line(text, depth);
    }
    if (auto button = kindCast<Button>(view)) return line(buttonText(button), depth);
    // A chart reads as its labels and values (its touch indicator is no text); a finger touches
    // its points, so it is an element.
    if (kindCast<LineChartView>(view) || kindCast<PieChartView>(view)) return chart(view, depth);
    if (auto* page = dynamic_cast<PageContent*>(view.get())) return webPage(view, *page, depth);
    if (auto spinner = kindCast<ActivityIndicatorView>(view)) {
      if (spinner->isAnimating()) line("(busy)", depth);
      return;
    }
    if (isAnimatingPicture(*view)) line(kAnimating, depth);
    // A plain control that answers a touch (a grid item of a picture and a caption, a button made
    // of a control and its labels) is one element holding its texts.
    if (auto control = kindCast<Control>(view); control && isPlainControl(*control) && !holdsElements(view)) {
      if (!control->isEnabled()) return line("[" + labelOf(view, "control") + " (disabled)]", depth);
      return line(element(Kind::Button, marksOf(view, Printed::Control).on(labelOf(view, "control")), view), depth);
    }
    // A tap gesture makes the view one element only where nothing inside it is one: a gesture on
    // a whole screen (ending editing, closing a menu) must not swallow the fields and rows in it.
    if ((hasOwnTap(*view) || !ownGesture(*view).empty()) && !holdsElements(view)) {
      return line(areaElement(view), depth);
    }
    if (auto label = kindCast<Label>(view); label && !wordsOfAButton(view)) line(label->text(), depth);
    if (auto list = kindCast<ScrollView>(view)) {
      // A form's rows cut away past its list's foot are counted, as a table's are: `more` brings them.
      const long outer = std::exchange(beyond_, 0);
      for (const auto& s : readingOrder(view->subviews())) walk(s, depth);
      outOfView(list, std::exchange(beyond_, outer), depth);
      return;
    }
    for (const auto& s : readingOrder(view->subviews())) walk(s, depth);
  }

  // What a person can scroll to but does not see now (a list's rows below its foot): counted on
  // a line of its own after the list, which `more` scrolls.
  void outOfView(const std::shared_ptr<ScrollView>& list, long hidden, int depth) {
    if (hidden <= 0) return;
    line("(" + std::to_string(hidden) + " more rows out of view)", depth);
    if (!dim_ && !firstBeyond_) firstBeyond_ = list;
  }

  // The first list whose content a person can scroll to, where the screen has no table or grid
  // for `more` to move.
  std::shared_ptr<ScrollView> firstListWithMore() const { return firstBeyond_; }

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
    alertButtons(alert.displayedButtonTitles(), depth + 1);
  }

  // A window shown over the key window (the edit menu's) reads after all it lies over: each of its
  // views on one line, its items side by side as a person sees them.
  void windowOver(const Window& window, int depth) {
    for (const auto& s : window.subviews()) {
      if (!sight_.visible(*s)) continue;
      if (auto text = inline_(s); !text.empty()) line("menu: " + text, depth);
    }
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

  // `boxes`: where the alert views and action sheets shown lie over the window; the words of an
  // overlay (a toast) under one are drawn before it and hidden by it.
  void overlay(const std::shared_ptr<View>& view, int depth, const std::vector<Rect>& boxes = {}) {
    if (!sight_.visible(*view)) return;
    if (holdsElements(view, true)) {
      line("sheet:", depth);
      walk(view, depth + 1);
      return;
    }
    bool busy = false;
    for (const auto& s : findViews<ActivityIndicatorView>(view)) busy = busy || (s->isAnimating() && s->isVisibleInTree());
    const auto texts = joinTexts(textsInSight(view, sight_, boxes), " ");
    if (busy) line("HUD" + (texts.empty() ? std::string() : ": " + texts), depth);
    // A toast fading out is read while its words can be made out, not once they are drawn clear.
    else if (!texts.empty() && wordsLegible(view)) line("toast: " + texts, depth);
  }

 private:
  // What lies under a modal view is read, dimmed: nothing in it is numbered.
  void dimmed(const std::shared_ptr<View>& view, int depth) {
    asDimmed([&] { walk(view, depth); });
  }
  template <class Read>
  void asDimmed(Read read) {
    const Sight keep = sight_;
    sight_ = sight_.beneathModals();
    dim_ = true;
    read();
    sight_ = keep;
    dim_ = false;
  }
  // Seen, but under a modal view that takes its touches.
  bool underModalOnly(const View& view) const {
    return !dim_ && sight_.underModal(view) && inSight(view, sight_.beneathModals());
  }

  // A view a list cuts away past its top or foot is counted among the list's rows out of view
  // where it would show anything: words, or something to act on.
  void noteBeyond(const std::shared_ptr<View>& view) {
    if (!textsShown(view, sight_).empty() || actsInTree(view)) ++beyond_;
    noteOutOfView(view);
  }
  // A command naming what a list cuts away says where it is.
  void noteOutOfView(const std::shared_ptr<View>& view) {
    if (dim_) return;
    for (auto& t : textsShown(view, sight_)) {
      out_.untouched.emplace_back(t, "\"" + t + "\" lies past the end of its list, out of view: `more` scrolls to it");
    }
  }
  bool beyondShows(const std::shared_ptr<View>& view) const {
    return view && sight_.beyondListEnd(*view) && (!textsShown(view, sight_).empty() || actsInTree(view));
  }
  // How many views in a tree the list holding it cuts away, as reading the tree counts them (a list
  // inside counts its own).
  long cutAwayIn(const std::shared_ptr<View>& view) const {
    if (!view) return 0;
    if (beyondShows(view)) return 1;
    if (!inSight(*view, sight_) || kindCast<ScrollView>(view)) return 0;
    long n = 0;
    for (const auto& s : view->subviews()) n += cutAwayIn(s);
    return n;
  }

  // What a person sees but cannot touch for what lies over it is not read; its texts are kept so a
  // command naming it can say why it does not act.
  void noteCovered(const std::shared_ptr<View>& view) {
    if (!sight_.coveredBy(*view)) return;
    for (auto& t : textsShown(view, sight_)) out_.covered.push_back(std::move(t));
  }

  // A navigation bar is read first and a tab bar last, wherever a container put them. Between
  // them, views are read as they are drawn from the top down: one laid after another but wholly
  // above it (a search field and tabs added over a list laid below them) is read first; views side
  // by side or over each other keep the order of the tree.
  static std::vector<std::shared_ptr<View>> readingOrder(const std::vector<std::shared_ptr<View>>& views) {
    auto rank = [](const std::shared_ptr<View>& v) {
      if (kindCast<NavigationBar>(v)) return 0;
      if (kindCast<TabBar>(v) || kindCast<Toolbar>(v)) return 2;
      return 1;
    };
    auto placed = [](const View& v) { return !v.isHidden() && v.frame().width() > 0 && v.frame().height() > 0; };
    std::vector<std::shared_ptr<View>> out;
    for (const auto& v : views) {
      auto at = out.end();
      if (rank(v) == 1 && placed(*v)) {
        at = std::find_if(out.begin(), out.end(), [&](const std::shared_ptr<View>& earlier) {
          return rank(earlier) == 1 && placed(*earlier) && v->frame().maxY() <= earlier->frame().minY();
        });
      }
      out.insert(at, v);
    }
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return out;
  }

  // A view's label: its texts in sight, else its name without words.
  std::string labelOf(const std::shared_ptr<View>& view, const char* role) const {
    auto label = joinTexts(textsInSight(view, sight_), " ");
    return label.empty() ? nameWithoutWords(view, role) : label;
  }

  // Whether anything inside the view (itself too, when asked) would be numbered.
  bool holdsElements(const std::shared_ptr<View>& view, bool itself = false) const {
    ScreenText inner;
    Writer probe(inner, sight_);
    probe.dim_ = dim_;
    if (itself) probe.walk(view, 0);
    else
      for (const auto& s : view->subviews()) probe.walk(s, 0);
    return !inner.elements.empty() || probe.dimmed_ > 0;
  }

  std::string fieldText(const std::shared_ptr<TextField>& field) {
    // An empty field shows its placeholder; one without a placeholder shows an empty box.
    const auto hint = field->placeholder().empty() ? std::string("empty") : field->placeholder();
    std::string shown = field->text().empty() ? "(" + hint + ")" : field->displayedText();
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
    return element(Kind::Button, marksOf(button, Printed::Button).on(title), button);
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

  // A bar's parts left to right, as it lays them out.
  static std::vector<std::shared_ptr<View>> leftToRight(const View& bar) {
    auto parts = bar.subviews();
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a->frame().x() < b->frame().x(); });
    return parts;
  }

  void navigationBar(const NavigationBar& bar, int depth) {
    std::string text;
    for (const auto& s : leftToRight(bar)) {
      if (!sight_.visible(*s)) continue;
      std::string part;
      if (s == bar.titleLabel()) {
        if (!bar.title().empty()) part = "<< " + bar.title() + " >>";
      } else if (auto b = kindCast<Button>(s)) {
        part = buttonText(b, "button");
      } else {
        part = inline_(s);
      }
      if (!part.empty()) text += (text.empty() ? "" : "  ") + part;
    }
    if (out_.title.empty()) out_.title = bar.title();
    line(text, depth);
  }

  // A toolbar is read on one line, as a person sees its items side by side.
  void toolbar(const Toolbar& bar, int depth) {
    std::string text;
    for (const auto& s : leftToRight(bar)) {
      if (auto part = inline_(s); !part.empty()) text += (text.empty() ? "" : "  ") + part;
    }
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
      text += (text.empty() ? "" : " ") + element(Kind::Button, marksOf(b, Printed::Tab).on(title), b);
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
    if (out_.list.expired() && !dim_) out_.list = table;
    // The table's own header, footers and views cut away past its ends count among its rows.
    const long outer = std::exchange(beyond_, 0);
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
        if (underModalOnly(*cell)) {
          ++shown;
          asDimmed([&] { row(table, cell, *next, depth); });
          continue;
        }
        // A row the list cuts away past its end, or down to a strip whose words are all cut away
        // with nothing else in it to act on, is a row out of view: `more` brings it.
        if (sight_.beyondListEnd(*cell) || (inSight(*cell, sight_) && table->swipeActions(*next).empty() && wordsAllCut(cell))) {
          noteOutOfView(cell);
          continue;
        }
        if (!inSight(*cell, sight_) || (table->swipeActions(*next).empty() && wordsAllCovered(cell))) {
          noteCovered(cell);
          ++covered;
          continue;
        }
        ++shown;
        row(table, cell, *next, depth);
      }
      shownRows += shown;
      if (auto f = footerView(*table, s); f && sight_.visible(*f)) {
        if (beyondShows(f)) ++beyond_;
        else sectionView(f, "", depth);
      } else if (source) {
        if (auto footer = source->titleForFooter(*table, s); footer && !footer->empty()) line(*footer, depth);
      }
    }
    long hidden = table->numberOfRowsInAllSections() - shownRows - covered;
    const auto footer = table->tableFooterView();
    // The footer and what lies beside the rows are read after the count: what of them is cut away
    // is counted ahead.
    long cutAway = beyond_ + cutAwayIn(footer);
    for (const auto& s : besideRows(*table)) cutAway += cutAwayIn(s);
    // A row of no height is nowhere to be seen, so it is no row out of view either (its place is
    // looked up in the layout; the data source is not asked).
    for (long s = 0; hidden > 0 && s < table->numberOfSections(); ++s) {
      for (long r = 0, n = table->numberOfRows(s); r < n; ++r) {
        if (table->rectForRow({s, r}).height() <= 0) --hidden;
      }
    }
    // A list whose rows in view are all covered (an inbox under the search laid over it), or that
    // is cut down to its header (the inbox's field while a search lasts), says nothing of the rows
    // beyond: a person sees none of it.
    const auto header = table->tableHeaderView();
    const double room = table->bounds().height() - table->contentInset().top - table->contentInset().bottom;
    const bool headerOnly = shownRows == 0 && header && room <= header->frame().height() + 0.5;
    if ((shownRows == 0 && covered > 0) || headerOnly) hidden = cutAway = 0;
    outOfView(table, std::max(0L, hidden) + cutAway, depth);
    // An empty list that takes a stroke of its own (to the next state) is stroked as a whole.
    if (shownRows == 0 && !ownGesture(*table).empty()) line(element(Kind::Tappable, "(list)", table), depth);
    if (footer) walk(footer, depth);
    if (auto background = table->backgroundView()) walk(background, depth);
    for (const auto& s : besideRows(*table)) walk(s, depth);
    beyond_ = outer;
  }

  // What a screen laid on the table beside its rows (an empty list's notice).
  static std::vector<std::shared_ptr<View>> besideRows(const TableView& table) {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& s : table.subviews()) {
      if (kindCast<TableViewCell>(s) || kindCast<RefreshControl>(s)) continue;
      if (s == table.tableHeaderView() || s == table.tableFooterView() || s == table.backgroundView()) continue;
      if (isSectionView(table, s)) continue;
      out.push_back(s);
    }
    return out;
  }

  // A row in sight whose every word lies under a bar it scrolled under, and that holds nothing else
  // in sight to act on, shows a person a blank strip that names nothing: it is not read, as a row
  // out of view.
  bool wordsAllCovered(const std::shared_ptr<TableViewCell>& cell) const {
    bool covered = false;
    for (const auto& v : findViews<View>(cell)) {
      if (v != cell && inSight(*v, sight_) && (kindCast<Control>(v) || hasOwnTap(*v))) return false;
      if (trimmed(v->displayedText()).empty() || !sight_.visible(*v)) continue;
      if (inSight(*v, sight_)) return false;
      const View* by = sight_.coveredBy(*v);
      covered = covered || (by && isBar(*by));
    }
    return covered;
  }

  // The same for a row a clipping list cuts down to a strip past which all its words lie.
  bool wordsAllCut(const std::shared_ptr<TableViewCell>& cell) const {
    bool cut = false;
    for (const auto& v : findViews<View>(cell)) {
      if (v != cell && inSight(*v, sight_) && (kindCast<Control>(v) || hasOwnTap(*v))) return false;
      if (trimmed(v->displayedText()).empty() || !sight_.visible(*v)) continue;
      if (inSight(*v, sight_)) return false;
      cut = cut || sight_.beyondListEnd(*v);
    }
    return cut;
  }

  // A section's footer view: the table places it over the footer's rect, beside its rows.
  static std::shared_ptr<View> footerView(const TableView& table, long section) {
    const Rect place = table.rectForFooter(section);
    if (place.height() <= 0) return nullptr;
    for (const auto& v : table.subviews()) {
      if (kindCast<TableViewCell>(v) || v == table.tableHeaderView() || v == table.tableFooterView()) continue;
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

  // Set while a row is read when a part of it lies under a cover laid over the row inside it.
  bool rowUnderCover_ = false;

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
    rowUnderCover_ = false;
    collectRow(cell, *cell, pieces, controls);
    const bool areas = std::any_of(pieces.begin(), pieces.end(), [](const RowText& p) { return p.area != nullptr; });
    const auto marks = marksOf(cell, Printed::Row);
    const std::string rowMarks = marks.before(), after = marks.after();
    std::string text;
    std::vector<std::string> texts;
    for (const auto& p : pieces) {
      if (!p.area) texts.push_back(p.text);
    }
    const bool controlsAct = std::any_of(controls.begin(), controls.end(), [this](const auto& c) { return holdsElements(c, true); });
    if (rowUnderCover_) {
      // A cover laid over the row inside it (the one that closes the row's menu) takes the touches
      // meant for the row and what lies under it, which still shows: the row reads without a
      // number, and only what the cover holds acts.
      texts.clear();
      for (auto& p : inReadingOrder(std::move(pieces))) texts.push_back(p.area ? labelOf(p.area, "view") : std::move(p.text));
      text = "- " + rowMarks + joinTexts(texts, " | ") + after;
    } else if (!areas && controlsAct && joinTexts(texts, "").empty() && table->swipeActions(ip).empty()) {
      // A row that only holds controls (a grid of shortcuts) is tapped on them, never between.
      text = "- " + rowMarks;
    } else if (!areas && !table->allowsSelection() && table->swipeActions(ip).empty()) {
      // A table that selects nothing: a tap on its row does nothing, so the row only reads.
      texts.clear();
      for (auto& p : inReadingOrder(std::move(pieces))) texts.push_back(std::move(p.text));
      text = "- " + rowMarks + joinTexts(texts, " | ") + after;
    } else if (!areas || rowActsBesideAreas(*table, cell, ip)) {
      texts.clear();
      std::vector<std::shared_ptr<View>> inside;
      for (auto& p : inReadingOrder(std::move(pieces))) {
        if (p.area) inside.push_back(std::move(p.area));
        else texts.push_back(std::move(p.text));
      }
      std::string label = joinTexts(texts, " | ");
      if (label.empty()) {
        // Under a modal view a row whose words and controls the cover hides shows a sliver of its
        // ground: nothing a person reads or acts on.
        const bool controlsShow = std::any_of(controls.begin(), controls.end(), [this](const auto& c) { return inSight(*c, sight_); });
        if (dim_ && inside.empty() && !controlsShow) return;
        label = "(row)";
      }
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
    return element(Kind::Tappable, marksOf(area, Printed::Area).on(labelOf(area, "view")), area);
  }

  void collectRow(const std::shared_ptr<View>& v, const View& cell, std::vector<RowText>& texts,
                  std::vector<std::shared_ptr<View>>& controls) {
    if (!v->isVisibleInTree()) return;
    if (!inSight(*v, sight_)) {
      if (!underModalOnly(*v)) return;
      rowUnderCover_ = true;
    }
    if (kindCast<Control>(v) || kindCast<TextView>(v) ||
        kindCast<PickerView>(v) || kindCast<CollectionView>(v) ||
        kindCast<TableView>(v)) {
      controls.push_back(v);
      return;
    }
    if (v.get() != &cell && hasOwnTap(*v) && !holdsElements(v)) {
      texts.push_back({"", v->convertRect(v->bounds(), &cell), v});
      return;
    }
    if (auto list = kindCast<ScrollView>(v); list && scrollsBeyond(*list)) listed(list);
    // A bar drawn as a character between two figures (`18人/20次 | 已使用`) is no piece: the pieces
    // are joined by bars already.
    if (auto t = trimmed(v->displayedText()); !t.empty() && t != "|") texts.push_back({t, v->convertRect(v->bounds(), &cell), nullptr});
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
    if (out_.list.expired() && !dim_) out_.list = collection;
    const long outer = std::exchange(beyond_, 0);
    for (const auto& cell : collection->visibleCells()) {
      auto ip = collection->indexPathForCell(*cell);
      if (!ip) continue;
      if (!inSight(*cell, sight_) && !underModalOnly(*cell)) {
        if (sight_.beyondListEnd(*cell)) noteBeyond(cell);
        else noteCovered(cell);
        continue;
      }
      if (underModalOnly(*cell)) {
        asDimmed([&] { item(collection, cell, *ip, depth); });
        continue;
      }
      item(collection, cell, *ip, depth);
    }
    // What a screen laid on the grid beside its items (a skip button under the choices).
    for (const auto& s : collection->subviews()) {
      if (kindCast<CollectionViewCell>(s) || kindCast<RefreshControl>(s)) continue;
      walk(s, depth);
    }
    outOfView(collection, std::exchange(beyond_, outer), depth);
  }

  void item(const std::shared_ptr<CollectionView>& collection, const std::shared_ptr<CollectionViewCell>& cell, IndexPath ip, int depth) {
    {
      std::vector<RowText> pieces;
      std::vector<std::shared_ptr<View>> controls;
      collectItem(cell, pieces, controls);
      std::vector<std::string> texts;
      for (auto& p : pieces) texts.push_back(std::move(p.text));
      auto label = joinTexts(texts, " ");
      // An item that is only a picture (a template, a background) goes by its picture's name.
      if (label.empty()) label = nameWithoutWords(cell, "item");
      if (label == "(picture)") label = "(item)";
      std::string text = "- " + element(Kind::Item, marksOf(cell, Printed::Item).on(label), collection, ip);
      for (const auto& c : controls) {
        if (auto piece = inline_(c); !piece.empty()) text += " " + piece;
      }
      line(text, depth);
    }
  }

  void collectItem(const std::shared_ptr<View>& v, std::vector<RowText>& texts, std::vector<std::shared_ptr<View>>& controls,
                   bool cell = true) {
    if (!inSight(*v, sight_)) return;
    if ((kindCast<Control>(v) && isPlainControlOrButton(*v)) || (!cell && hasOwnTap(*v) && !holdsElements(v))) {
      controls.push_back(v);
      return;
    }
    if (auto t = v->displayedText(); !t.empty()) texts.push_back({t, {}, nullptr});
    if (isAnimatingPicture(*v)) texts.push_back({kAnimating, {}, nullptr});
    std::shared_ptr<View> title;
    if (auto b = kindCast<Button>(v)) title = b->titleLabel();
    for (const auto& s : v->subviews()) {
      if (s != title) collectItem(s, texts, controls, false);
    }
  }

  static bool isPlainControlOrButton(const View& v) {
    auto* button = kindCast<const Button>(&v);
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
    const auto text = chartText(view);
    if (!chartTakesTouches(view)) return line(text, depth);
    line(element(Kind::Chart, text, view), depth);
  }

  // A line chart's scale reads the figures a person sees: one scrolled under a bar or cut away by
  // its list is not read.
  std::string chartText(const std::shared_ptr<View>& view) const {
    auto text = view->displayedText();
    auto chart = kindCast<LineChartView>(view);
    const auto at = text.rfind("; scale:");
    if (!chart || at == std::string::npos) return text;
    std::string scale;
    for (const auto& label : chart->yLabels()) {
      const Rect placed = view->convertRect(label.frame, nullptr);
      if (sight_.showsAt(*view, {placed.midX(), placed.midY()})) scale += " " + label.text;
    }
    return text.substr(0, at) + (scale.empty() ? std::string() : "; scale:" + scale);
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
      if (auto picker = kindCast<PickerView>(v)) pickerView(picker, depth);
      else if (auto wheel = kindCast<DatePicker>(v)) datePicker(wheel, depth);
    }
  }

  ScreenText& out_;
  Sight sight_;
  bool dim_ = false;
  long dimmed_ = 0;  // elements read under a modal view, without numbers
  long beyond_ = 0;  // views the list being read cuts away past its ends
  std::shared_ptr<ScrollView> firstBeyond_;
};

}  // namespace

ScreenText ScreenText::capture(Checks checks) {
  ScreenText out;
  auto window = keyWindow();
  if (!window) {
    out.lines.push_back("(no screen)");
    return out;
  }
  const auto shown = shownNow();
  const Sight sight = sightOf(*window, shown, checks != Checks::Off);
  if (shown.screenView) {
    Writer screen(out, sight);
    screen.walk(shown.screenView, 0);
    // Without a table or grid, `more` moves the first list that has rows out of view (a form).
    if (out.list.expired()) out.list = screen.firstListWithMore();
  }
  // Under an alert, the screen named is the one it covers: the shown screen inside its containers.
  auto named = topViewController();
  if (kindCast<AlertController>(named) && shown.screen) named = shownScreen(shown.screen);
  if (named && out.title.empty()) out.title = named->title();
  if (named && out.title.empty()) out.title = screenName(*named);
  const auto boxes = alertBoxAreas(*window);
  for (const auto& overlay : shown.over) Writer(out, sight).overlay(overlay, 0, boxes);
  // Under an alert controller, or behind the newest, the other alerts and sheets are seen dimmed.
  const bool checked = checks != Checks::Off;
  for (const auto& sheet : shown.sheets) Writer(out, sight, checked && sheet.get() != shown.front).actionSheet(*sheet, 0);
  for (const auto& alert : shown.alerts) Writer(out, sight, checked && alert.get() != shown.front).alertView(*alert, 0);
  if (shown.alert) Writer(out, sight).alert(*shown.alert, 0);
  for (const auto& w : shown.above) Writer(out, sight).windowOver(*w, 0);
  if (checks != Checks::Off) {
    out.warnings = reachWarnings(out, shown, sight);
  }
  if (checks == Checks::Compared) {
    // The print against the picture of the same screen, drawn for it.
    Drawing drawing;
    screenPicture(*window, &drawing);
    for (auto& w : witnessWarnings(out, shown, sight, *window, drawing)) out.warnings.push_back(std::move(w));
  }
  return out;
}

}  // namespace platform::screen
