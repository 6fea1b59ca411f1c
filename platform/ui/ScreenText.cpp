#include "platform/ui/ScreenText.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>
#include <typeinfo>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageContent.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PieChartView.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::screen {
namespace {

using Kind = ScreenElement::Kind;

// After a label: a mark without words on the element (a tab's red dot), and the chosen tab, segment
// or state. Before it: the tick of a ticked row or item (a check mark, a tick picture).
constexpr const char* kMark = " \u2022";
constexpr const char* kChosen = " *";
constexpr const char* kTicked = "\u2713 ";

std::set<std::string>& tickPictureNames() {
  static std::set<std::string> names;
  return names;
}

// A label as a person names it, without the marks the display adds.
std::string withoutMarks(std::string label) {
  const std::string tick = kTicked;
  if (label.size() > tick.size() && label.compare(0, tick.size(), tick) == 0) label.erase(0, tick.size());
  for (const std::string mark : {kChosen, kMark}) {
    if (label.size() > mark.size() && label.compare(label.size() - mark.size(), mark.size(), mark) == 0) {
      label.resize(label.size() - mark.size());
    }
  }
  return label;
}

// A ticked row or item: the cell's check mark, or a tick picture shown anywhere in it.
bool isTicked(const std::shared_ptr<View>& cell) {
  if (auto c = std::dynamic_pointer_cast<TableViewCell>(cell); c && c->accessoryType() == CellAccessory::Checkmark) return true;
  for (const auto& picture : findViews<ImageView>(cell)) {
    if (!picture->isVisibleInTree() || !picture->image()) continue;
    if (tickPictureNames().count(picture->image()->name())) return true;
  }
  return false;
}

// A screen without a title goes by the name it was made under, else its class.
std::string screenName(const ViewController& screen) {
  if (!screen.storyboardIdentifier().empty()) return screen.storyboardIdentifier();
  const char* mangled = typeid(screen).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && readable ? readable.get() : mangled;
  if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

// Screens pad texts with blanks to place them; a reader wants the words.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string joinTexts(const std::vector<std::string>& texts, const char* separator) {
  std::string out;
  for (const auto& raw : texts) {
    const auto t = trimmed(raw);
    if (t.empty()) continue;
    if (!out.empty()) out += separator;
    out += t;
  }
  return out;
}

class Writer {
 public:
  explicit Writer(ScreenText& out) : out_(out) {}

  std::string element(Kind kind, std::string label, const std::shared_ptr<View>& view, IndexPath ip = {}, long index = 0) {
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
  void line(const std::string& raw, int depth) {
    const auto text = trimmed(raw);
    if (text.empty()) return;
    out_.lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + text);
  }

  // Everything under `view` a person sees, depth first.
  void walk(const std::shared_ptr<View>& view, int depth) {
    if (!view || !view->isVisibleInTree()) return;
    if (auto bar = std::dynamic_pointer_cast<NavigationBar>(view)) return navigationBar(*bar, depth);
    if (auto tabs = std::dynamic_pointer_cast<TabBar>(view)) return tabBar(*tabs, depth);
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
    // A plain control that answers a tap (a grid item of a picture and a caption) can be tapped by
    // its texts; it reads as before and takes no number, so the screen's numbers stay as they were.
    if (auto control = std::dynamic_pointer_cast<Control>(view);
        control && control->isEnabled() && control->actionCount(kTouchUpInside) > 0) {
      if (auto texts = visibleTexts(view); !texts.empty()) {
        ScreenElement e;
        e.kind = Kind::Button;
        e.label = joinTexts(texts, " ");
        e.view = view;
        out_.unnumbered.push_back(e);
      }
    }
    // A tap gesture makes the view one element only where nothing inside it is one: a gesture on
    // a whole screen (ending editing, closing a menu) must not swallow the fields and rows in it.
    if (hasOwnTap(*view) && !holdsElements(view)) {
      auto texts = visibleTexts(view);
      if (!texts.empty()) {
        return line(element(Kind::Tappable, joinTexts(texts, " ") + (view->isAccessibilitySelected() ? kChosen : ""), view),
                    depth);
      }
    }
    if (auto label = std::dynamic_pointer_cast<Label>(view)) line(label->text(), depth);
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
    if (alert.isViewLoaded()) wheelsIn(alert.view(), depth + 1);
    std::string buttons;
    for (const auto& a : alert.displayedActions()) {
      buttons += (buttons.empty() ? "" : " ") + element(Kind::AlertButton, a->title(), nullptr);
    }
    line(buttons, depth + 1);
  }

  void alertView(const AlertView& alert, int depth) {
    line("alert: " + joinTexts({alert.title(), alert.message()}, " / "), depth);
    for (long i = 0; i < 2; ++i) {
      if (auto f = alert.textFieldAtIndex(i)) line(fieldText(f), depth + 1);
    }
    wheelsIn(std::const_pointer_cast<View>(alert.shared_from_this()), depth + 1);
    alertButtons(alert.buttonTitles(), depth + 1);
  }

  void actionSheet(const ActionSheet& sheet, int depth) {
    line("action sheet: " + sheet.title(), depth);
    wheelsIn(std::const_pointer_cast<View>(sheet.shared_from_this()), depth + 1);
    alertButtons(sheet.buttonTitles(), depth + 1);
  }

  void overlay(const std::shared_ptr<View>& view, int depth) {
    if (!view->isVisibleInTree()) return;
    ScreenText inner;
    Writer probe(inner);
    probe.walk(view, 0);
    if (!inner.elements.empty()) {
      line("sheet:", depth);
      walk(view, depth + 1);
      return;
    }
    bool busy = false;
    for (const auto& s : findViews<ActivityIndicatorView>(view)) busy = busy || (s->isAnimating() && s->isVisibleInTree());
    const auto texts = joinTexts(visibleTexts(view), " ");
    if (busy) line("HUD" + (texts.empty() ? std::string() : ": " + texts), depth);
    else if (!texts.empty()) line("toast: " + texts, depth);
  }

 private:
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

  // A view out of reach of touches (user interaction off) is no element whatever gestures it holds.
  static bool hasOwnTap(const View& view) {
    if (!view.isUserInteractionEnabled()) return false;
    for (const auto& g : view.gestureRecognizers()) {
      if (g->isEnabled() && std::dynamic_pointer_cast<TapGestureRecognizer>(g)) return true;
    }
    return false;
  }

  bool holdsElements(const std::shared_ptr<View>& view) {
    ScreenText inner;
    Writer probe(inner);
    for (const auto& s : view->subviews()) probe.walk(s, 0);
    return !inner.elements.empty();
  }

  std::string fieldText(const std::shared_ptr<TextField>& field) {
    std::string shown = field->text().empty() ? "(" + field->placeholder() + ")" : field->displayedText();
    if (!field->isEnabled()) return "field: " + shown;
    return element(Kind::Field, "field: " + shown, field);
  }

  std::string buttonText(const std::shared_ptr<Button>& button) {
    std::string title = trimmed(button->currentTitle());
    if (title.empty()) title = joinTexts(visibleTexts(button), " ");
    if (title.empty()) {
      // A picture button goes by its picture's name, so two of them can be told apart.
      auto picture = button->currentImage() ? button->currentImage() : button->currentBackgroundImage();
      // Or the picture a screen laid on it (a close cross in a picture view of its own).
      for (const auto& v : findViews<ImageView>(button)) {
        if (picture && !picture->name().empty()) break;
        if (v->isVisibleInTree() && v->image() && !v->image()->name().empty()) picture = v->image();
      }
      title = picture && !picture->name().empty() ? "(button " + picture->name() + ")" : "(button)";
    }
    if (!button->isEnabled()) return "[" + title + " (disabled)]";
    return element(Kind::Button, title, button);
  }

  void alertButtons(const std::vector<std::string>& titles, int depth) {
    std::string buttons;
    for (const auto& t : titles) buttons += (buttons.empty() ? "" : " ") + element(Kind::AlertButton, t, nullptr);
    line(buttons, depth);
  }

  void navigationBar(const NavigationBar& bar, int depth) {
    // Left to right, as the bar lays its parts out.
    auto parts = bar.subviews();
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a->frame().x() < b->frame().x(); });
    std::string text;
    for (const auto& s : parts) {
      if (!s->isVisibleInTree()) continue;
      std::string part;
      if (s == bar.titleLabel()) {
        if (!bar.title().empty()) part = "<< " + bar.title() + " >>";
      } else if (auto b = std::dynamic_pointer_cast<Button>(s)) {
        part = buttonText(b);
      } else {
        Writer sub(out_);
        const auto first = out_.lines.size();
        sub.walk(s, 0);
        std::vector<std::string> pieces(out_.lines.begin() + static_cast<long>(first), out_.lines.end());
        out_.lines.resize(first);
        part = joinTexts(pieces, " ");
      }
      if (!part.empty()) text += (text.empty() ? "" : "  ") + part;
    }
    if (out_.title.empty()) out_.title = bar.title();
    line(text, depth);
  }

  void tabBar(const TabBar& bar, int depth) {
    std::string text;
    for (const auto& b : bar.buttons()) {
      if (!b->isVisibleInTree()) continue;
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
    long shownRows = 0;
    for (const long s : sections) {
      std::string heading;
      if (auto h = table->headerViewForSection(s); h && h->isVisibleInTree()) heading = joinTexts(visibleTexts(h), " ");
      if (heading.empty() && source) heading = source->titleForHeader(*table, s).value_or("");
      if (!heading.empty()) line("# " + heading, depth);
      const long rows = table->numberOfRows(s);
      long shown = 0;
      while (next != visible.end() && next->section < s) ++next;
      for (; next != visible.end() && next->section == s; ++next) {
        if (next->row < 0 || next->row >= rows) continue;
        auto cell = table->cellForRow(*next);
        if (!cell) continue;
        ++shown;
        row(table, cell, *next, depth);
      }
      shownRows += shown;
      if (source) {
        if (auto footer = source->titleForFooter(*table, s); footer && !footer->empty()) line(*footer, depth);
      }
    }
    const long hidden = table->numberOfRowsInAllSections() - shownRows;
    if (hidden > 0) line("(" + std::to_string(hidden) + " more rows out of view)", depth);
    if (auto footer = table->tableFooterView()) walk(footer, depth);
    if (auto background = table->backgroundView()) walk(background, depth);
  }

  // A row is one element labelled by its texts; controls inside it get numbers of their own.
  void row(const std::shared_ptr<TableView>& table, const std::shared_ptr<TableViewCell>& cell, IndexPath ip, int depth) {
    std::vector<RowText> pieces;
    std::vector<std::shared_ptr<View>> controls;
    collectRow(cell, *cell, pieces, controls);
    std::string label = joinTexts(inReadingOrder(std::move(pieces)), " | ");
    if (label.empty()) label = "(row)";
    if (isTicked(cell)) label = kTicked + label;
    std::string text = "- " + element(Kind::Row, label, table, ip);
    for (const auto& c : controls) {
      const auto first = out_.lines.size();
      walk(c, 0);
      std::vector<std::string> pieces(out_.lines.begin() + static_cast<long>(first), out_.lines.end());
      out_.lines.resize(first);
      text += " " + joinTexts(pieces, " ");
    }
    line(text, depth);
  }

  struct RowText {
    std::string text;
    Rect frame;  // in the cell
  };

  void collectRow(const std::shared_ptr<View>& v, const View& cell, std::vector<RowText>& texts,
                  std::vector<std::shared_ptr<View>>& controls) {
    if (!v->isVisibleInTree()) return;
    if (std::dynamic_pointer_cast<Control>(v) || std::dynamic_pointer_cast<TextView>(v) || std::dynamic_pointer_cast<PickerView>(v)) {
      controls.push_back(v);
      return;
    }
    // A link inside the row with a tap of its own (a quick link of a picture and a caption) reads
    // as part of the row and can be tapped by its texts, taking no number, as a plain grid item.
    if (v.get() != &cell && hasOwnTap(*v) && !holdsElements(v)) {
      if (auto linkTexts = visibleTexts(v); !linkTexts.empty()) {
        ScreenElement e;
        e.kind = Kind::Tappable;
        e.label = joinTexts(linkTexts, " ");
        e.view = v;
        out_.unnumbered.push_back(e);
      }
    }
    if (auto t = trimmed(v->displayedText()); !t.empty()) texts.push_back({t, v->convertRect(v->bounds(), &cell)});
    for (const auto& s : v->subviews()) collectRow(s, cell, texts, controls);
  }

  // A row's texts as a person reads them: line by line from the top, each line from the left,
  // whatever order the cell added its labels in (a detail label made by the cell comes before a
  // title label the screen adds). Texts without a place of their own keep the order of the tree.
  static std::vector<std::string> inReadingOrder(std::vector<RowText> pieces) {
    std::vector<std::string> out;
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
    for (auto& p : pieces) out.push_back(std::move(p.text));
    return out;
  }

  void collectionView(const std::shared_ptr<CollectionView>& collection, int depth) {
    if (out_.list.expired()) out_.list = collection;
    for (const auto& cell : collection->visibleCells()) {
      auto ip = collection->indexPathForCell(*cell);
      if (!ip) continue;
      auto label = joinTexts(visibleTexts(cell), " ");
      if (label.empty()) label = "(item)";
      if (isTicked(cell)) label = kTicked + label;
      line("- " + element(Kind::Item, label, collection, *ip), depth);
    }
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
    auto lineChart = std::dynamic_pointer_cast<LineChartView>(view);
    if (!view->takesTouchesInTree() || (lineChart && !lineChart->delegate())) return line(view->displayedText(), depth);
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
      if (!v->isVisibleInTree()) continue;
      if (auto picker = std::dynamic_pointer_cast<PickerView>(v)) pickerView(picker, depth);
      else if (auto wheel = std::dynamic_pointer_cast<DatePicker>(v)) datePicker(wheel, depth);
    }
  }

  ScreenText& out_;
};

}  // namespace

ScreenText ScreenText::capture() {
  ScreenText out;
  Writer writer(out);
  auto window = keyWindow();
  if (!window) {
    out.lines.push_back("(no screen)");
    return out;
  }
  auto front = frontPresentedController();
  auto alertController = std::dynamic_pointer_cast<AlertController>(front);
  // An alert covers the screen that presented it; both are read.
  auto screenController = front;
  while (std::dynamic_pointer_cast<AlertController>(screenController) && screenController->presentingViewController()) {
    screenController = screenController->presentingViewController();
  }
  if (screenController && screenController != alertController) {
    if (screenController->isViewLoaded()) writer.walk(screenController->view(), 0);
  }
  if (auto top = topViewController(); top && !std::dynamic_pointer_cast<AlertController>(top) && out.title.empty()) {
    out.title = top->title();
  }
  if (auto top = topViewController(); top && out.title.empty()) {
    out.title = screenName(std::dynamic_pointer_cast<AlertController>(top) && screenController ? *screenController : *top);
  }
  for (const auto& overlay : windowOverlays()) {
    if (std::dynamic_pointer_cast<AlertView>(overlay) || std::dynamic_pointer_cast<ActionSheet>(overlay)) continue;
    writer.overlay(overlay, 0);
  }
  for (const auto& sheet : ActionSheet::visibleActionSheets()) writer.actionSheet(*sheet, 0);
  for (const auto& alert : AlertView::visibleAlertViews()) writer.alertView(*alert, 0);
  if (alertController) writer.alert(*alertController, 0);
  return out;
}

void ScreenText::setTickPictures(std::vector<std::string> names) {
  tickPictureNames() = std::set<std::string>(names.begin(), names.end());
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
  for (const auto& e : unnumbered) {
    if (e.label == numberOrLabel) return &e;
  }
  return nullptr;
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
