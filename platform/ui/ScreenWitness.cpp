#include "platform/ui/ScreenWitness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>

#include "platform/foundation/Bundle.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/KindCast.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScreenLegibility.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace platform::screen {
namespace {

using reading::className;
using Kind = ScreenElement::Kind;

constexpr double kLegible = kLegibleContrast;
// Words an element printed greyed out draws faint on purpose (a series turned off): a person still
// makes them out above this, not at white on white.
constexpr double kFaint = 1.2;
// The largest a tick or the empty circle it takes the place of is drawn; an avatar is larger.
constexpr double kTickSize = 32;

// A colour as the eye meets it over the window's white.
Color onWhite(Color c) {
  const double a = std::clamp(c.alpha, 0.0, 1.0);
  return {c.red * a + (1 - a), c.green * a + (1 - a), c.blue * a + (1 - a), 1};
}

double contrast(Color a, Color b) { return contrastRatio(onWhite(a), onWhite(b)); }

std::string hex(Color c) {
  c = onWhite(c);
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.red8(), c.green8(), c.blue8());
  return out;
}

// Words without the blanks between them, as the print lays them out again.
std::string squeezed(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') continue;
    // The ideographic space.
    if (c == 0xe3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0x80) {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// A printed line without the numbers of its elements ("[12 (picture)]" reads "[(picture)]"): a
// number is the display's, not words the screen draws, so a figure drawn under a bar is not
// printed by an element that happens to carry it as its number. Elements are numbered in reading
// order, so only the number `next` due is one: an element read under a menu carries none, and
// its own figure ("[356 今日访客]") stays words.
std::string withoutNumbers(const std::string& line, long& next) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    if (line[i] != '[') continue;
    std::size_t j = i + 1;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    if (j > i + 1 && j < line.size() && line[j] == ' ' && line.substr(i + 1, j - i - 1) == std::to_string(next)) {
      ++next;
      i = j;
    }
  }
  return out;
}

enum class Seen { Absent, Illegible, Hidden, Visible };

class Witness {
 public:
  Witness(const ScreenText& screen, const parts::Shown& shown, const reading::Sight& sight, const Window& window, const Drawing& drawing)
      : screen_(screen), sight_(sight), window_(window), drawing_(drawing) {
    printed_ = squeezed(screen.title) + "\n";
    // A line apart from the next: words drawn are not found across two lines.
    long next = 1;
    for (const auto& l : screen.lines) printed_ += squeezed(withoutNumbers(l, next)) + "\n";
    for (const auto& v : findViews<View>(std::const_pointer_cast<View>(window.shared_from_this()))) {
      live_.insert(v.get());
    }
    for (const auto& a : shown.alerts) {
      for (const auto& v : findViews<View>(a)) live_.insert(v.get());
    }
    for (const auto& s : shown.sheets) {
      for (const auto& v : findViews<View>(s)) live_.insert(v.get());
    }
    // The windows shown over the screen's (the edit menu's) are drawn over it and read after it.
    for (const auto& w : shown.above) {
      for (const auto& v : findViews<View>(w)) live_.insert(v.get());
      read_.insert(w.get());
    }
    for (const auto& e : screen.elements) {
      if (auto carrier = carrierOf(e)) carriers_[carrier.get()].push_back(&e);
    }
    if (shown.alert && shown.alert->isViewLoaded()) answers_.insert(shown.alert->view().get());
    // What the print reads: the screen, what lies over it, alerts and sheets. What lies behind the
    // screen read is drawn and covered by it.
    if (shown.screenView) read_.insert(shown.screenView.get());
    for (const auto& v : shown.over) read_.insert(v.get());
    if (shown.screenView) roots_.push_back(shown.screenView);
    for (const auto& v : shown.over) {
      if (!kindCast<const AlertView>(v.get())) roots_.push_back(v);
    }
    for (const auto& a : shown.alerts) read_.insert(a.get());
    for (const auto& sheet : shown.sheets) read_.insert(sheet.get());
    read_.insert(answers_.begin(), answers_.end());
    for (const auto* v : shown.aside) {
      if (!kindCast<const AlertView>(v) && !kindCast<const ActionSheet>(v)) passing_.insert(v);
      else answers_.insert(v);
    }
  }

  std::vector<std::string> run() {
    texts();
    overlapping();
    elementFrames();
    controls();
    lost();
    ticks();
    chosenByColour();
    chosenDrawn();
    chosenUnstated();
    return std::move(out_);
  }

 private:
  // The view an element's frame is: a row's or item's cell, else its own view. Segments, links,
  // pickers and charts are parts of a view shared with others; an alert view's buttons are drawn
  // by the picture, not by a view.
  static std::shared_ptr<View> carrierOf(const ScreenElement& e) {
    auto v = e.view.lock();
    if (!v) return nullptr;
    switch (e.kind) {
      case Kind::Row:
        if (auto table = kindCast<TableView>(v)) return table->cellForRow(e.indexPath);
        return nullptr;
      case Kind::Item:
        if (auto grid = kindCast<CollectionView>(v)) return grid->cellForItem(e.indexPath);
        return nullptr;
      case Kind::Segment:
      case Kind::Link:
      case Kind::Picker:
      case Kind::Chart:
      case Kind::AlertButton:
        return nullptr;
      default:
        return v;
    }
  }

  std::string where() const { return " in " + screen_.title; }

  // The last paint drawn over a point after `from`, outside [skipBegin, skipEnd), at least this
  // opaque (half: it hides the point); null when none is. A toast covers nothing: it goes by
  // itself, and the screen under it is read as it is.
  const Drawing::Paint* paintOver(Point point, std::uint32_t from, std::uint32_t skipBegin = 0, std::uint32_t skipEnd = 0,
                                  double alpha = 0.5) const {
    const Drawing::Paint* found = nullptr;
    for (auto i = from; i < drawing_.paints.size(); ++i) {
      if (i >= skipBegin && i < skipEnd) continue;
      const auto& p = drawing_.paints[i];
      if (p.alpha >= alpha && p.area.contains(point) && !passing(p.owner)) found = &p;
    }
    return found;
  }

  bool underToast(Point p, std::uint32_t from) const {
    for (auto i = from; i < drawing_.paints.size(); ++i) {
      const auto& paint = drawing_.paints[i];
      if (paint.alpha >= 0.5 && paint.area.contains(p) && passing(paint.owner)) return true;
    }
    return false;
  }

  static bool insideTabBar(const View& view) {
    for (const View* v = &view; v; v = v->superview().get()) {
      if (kindCast<const TabBar>(v)) return true;
    }
    return false;
  }

  bool inRead(const View& view) const {
    for (const View* v = &view; v; v = v->superview().get()) {
      if (read_.count(v)) return true;
    }
    return false;
  }

  bool inAlert(const View& view) const {
    for (const View* v = &view; v; v = v->superview().get()) {
      if (answers_.count(v)) return true;
    }
    return false;
  }

  bool passing(const View* owner) const {
    if (passing_.empty() || !isLive(owner)) return false;
    for (const View* v = owner; v; v = v->superview().get()) {
      if (passing_.count(v)) return true;
    }
    return false;
  }

  // Seen through something drawn after it (a dimmed shade over the screen under a sheet): seen,
  // not touched, and left to the print to read or not.
  bool dimmed(Point p, std::uint32_t after, const View* owner) const {
    const auto* d = drawn(owner);
    return paintOver(p, after, d ? d->begin : 0, d ? d->end : 0, 0.05) != nullptr;
  }
  bool isLive(const View* v) const { return v && live_.count(v) > 0; }
  const Drawing::Drawn* drawn(const View* v) const {
    auto found = drawing_.views.find(v);
    return found == drawing_.views.end() ? nullptr : &found->second;
  }

  // What a paint belongs to, as a person names it: the bar or alert around it, else its view.
  std::string nameOf(const Drawing::Paint& paint) const {
    if (!isLive(paint.owner)) return "an alert";
    for (const View* v = paint.owner; v; v = v->superview().get()) {
      if (kindCast<const NavigationBar>(v) || kindCast<const TabBar>(v) || kindCast<const AlertView>(v) ||
          kindCast<const ActionSheet>(v)) {
        return className(*v);
      }
    }
    return className(*paint.owner);
  }

  // The paint over a point drawn after a view and outside it.
  const Drawing::Paint* coverOf(const View* owner, Point p, std::uint32_t after) const {
    const auto* d = drawn(owner);
    return paintOver(p, after, d ? d->begin : 0, d ? d->end : 0);
  }

  // Whether a text's characters are drawn, readable against what lay under them and still so in
  // the final picture; `sample` the first character seen, `cover` what hides one, `readable`
  // whether at least half of them are seen (a date with its last digits under a menu is not read).
  Seen seen(const Drawing::Text& t, const Drawing::Glyph** sample, const Drawing::Paint** cover, bool* readable) const {
    *readable = true;
    if (t.glyphs.empty()) return Seen::Absent;
    bool legible = false;
    std::size_t shown = 0;
    for (const auto& g : t.glyphs) {
      if (contrast(g.drawn, underOf(g, t.order)) < kLegible) continue;
      legible = true;
      const Color now = drawing_.at(g.middle);
      const auto* over = coverOf(t.owner, g.middle, t.order);
      // A picture drawn over it that left it its colour is clear there (the middle of a frame).
      if (over && over->picture && now == g.drawn) over = nullptr;
      // A translucent layer over it (a shade that lets touches pass) leaves it seen where it still
      // stands out from its line.
      if (over && !over->picture && over->alpha < 1 && contrast(now, drawing_.at(g.beside)) >= kLegible) over = nullptr;
      // Nothing drawn later over it, and still its own colour or told apart from its line beside it.
      if (!over && (now == g.drawn || contrast(now, drawing_.at(g.beside)) >= kLegible || underToast(g.middle, t.order))) {
        if (!*sample) *sample = &g;
        ++shown;
        continue;
      }
      if (!*cover) *cover = over;
    }
    if (shown > 0) {
      *readable = 2 * shown >= t.glyphs.size();
      return Seen::Visible;
    }
    if (!legible) {
      *sample = &t.glyphs.front();
      return Seen::Illegible;
    }
    return Seen::Hidden;
  }

  // What a character is read against: the colour under its middle, or over a picture, whose
  // pixels vary under it, the mean of what the picture left under its box.
  Color underOf(const Drawing::Glyph& g, std::uint32_t order) const { return overPicture(g.middle, order) ? g.underBox : g.under; }

  // Whether what lies under a point, drawn before `before`, is a picture.
  bool overPicture(Point p, std::uint32_t before) const {
    for (auto i = std::min<std::size_t>(before, drawing_.paints.size()); i-- > 0;) {
      const auto& paint = drawing_.paints[i];
      if (paint.alpha >= 0.5 && paint.area.contains(p)) return paint.picture;
    }
    return false;
  }

  bool printed(const std::string& text) const {
    const auto s = squeezed(text);
    return s.empty() || printed_.find(s) != std::string::npos;
  }

  // A figure of a chart's scale is printed where the chart's own line reads it (a figure alike
  // elsewhere, a day's takings, does not print it); other words wherever they are printed.
  bool printedBy(const Drawing::Text& t) const {
    const auto* chart = kindCast<const LineChartView>(t.owner);
    if (!chart) return printed(t.text);
    const auto read = std::find_if(screen_.elements.begin(), screen_.elements.end(),
                                   [&t](const ScreenElement& e) { return e.kind == Kind::Chart && e.view.lock().get() == t.owner; });
    const auto figures = chart->yLabels();
    if (read == screen_.elements.end() ||
        std::none_of(figures.begin(), figures.end(), [&t](const auto& f) { return f.text == t.text; })) {
      return printed(t.text);
    }
    const auto& label = read->label;
    const auto at = label.rfind("; scale:");
    return at != std::string::npos && (label.substr(at + 8) + " ").find(" " + t.text + " ") != std::string::npos;
  }

  bool middleInWindow(const View& v) const {
    const Rect r = v.convertRect(v.bounds(), nullptr);
    return window_.bounds().contains({r.midX(), r.midY()});
  }

  // Every text drawn: one printed must be readable where it is drawn; one readable must be printed.
  void texts() {
    for (const auto& t : drawing_.texts) {
      if (squeezed(t.text).empty() || !isLive(t.owner)) continue;
      const auto words = reading::trimmed(t.text);
      const Drawing::Glyph* sample = nullptr;
      const Drawing::Paint* cover = nullptr;
      bool readable = true;
      const Seen s = seen(t, &sample, &cover, &readable);
      const bool inSight = inRead(*t.owner) && sight_.shows(*t.owner) && !sight_.underModal(*t.owner);
      if (s == Seen::Visible) {
        if (readable && !printed(t.text) && !dimmed(sample->middle, t.order, t.owner)) {
          out_.push_back("unprinted: \"" + words + "\" drawn by " + className(*t.owner) + where());
        }
        continue;
      }
      if (!inSight || !printedBy(t)) continue;
      if (s == Seen::Illegible) {
        // Words greyed out on purpose (a series turned off) are read faint, as the print says.
        const Color under = underOf(*sample, t.order);
        if ((inDimmedElement(*t.owner) || inDisabledControl(*t.owner)) && contrast(sample->drawn, under) >= kFaint) continue;
        char figure[16];
        std::snprintf(figure, sizeof figure, "%.2f", contrast(sample->drawn, under));
        out_.push_back("illegible: \"" + words + "\" " + hex(sample->drawn) + " on " + hex(under) + " (contrast " + figure + ")" + where());
      } else if (s == Seen::Hidden && cover) {
        // Only what a paint drawn later hides: a stroke or a character over it leaves it judged by
        // its line, which may differ from its own background.
        out_.push_back("hidden: \"" + words + "\" lies under " + nameOf(*cover) + where());
      } else if (middleInWindow(*t.owner)) {
        out_.push_back("hidden: \"" + words + "\" is not drawn where it is read, outside the box around it" + where());
      }
    }
  }

  // Inside an element printed greyed out.
  // A control switched off is drawn faint on purpose, and the print says "(disabled)".
  static bool inDisabledControl(const View& view) {
    for (const View* v = &view; v; v = v->superview().get()) {
      if (const auto* control = kindCast<const Control>(v); control && !control->isEnabled()) return true;
    }
    return false;
  }

  bool inDimmedElement(const View& view) const {
    for (const View* v = &view; v; v = v->superview().get()) {
      if (auto found = carriers_.find(v); found != carriers_.end()) return found->second.front()->label.find(reading::kDimmed) != std::string::npos;
    }
    return false;
  }

  // A numbered element must show where it is read: inside the boxes around it and not under what
  // is drawn after it.
  void elementFrames() {
    const Rect picture = drawing_.bounds();
    for (const auto& [view, elements] : carriers_) {
      const auto* d = drawn(view);
      if (!d) continue;
      const auto& e = *elements.front();
      const std::string name = "[" + std::to_string(e.number) + " " + e.label + "]";
      const Rect area = d->area.intersection(picture);
      if (area.isEmpty()) {
        if (middleInWindow(*view)) out_.push_back("hidden: " + name + " is drawn outside the box it is read in" + where());
        continue;
      }
      if (const auto* over = coverOfElement({area.midX(), area.midY()}, d->end, area)) {
        // A finger meets the part left beside what lies over its middle (a row half under a panel
        // or a bar), as a tap does: hidden only when that is covered too.
        if (const auto beside = partBeside(area, over->area); beside && !coverOfElement({beside->midX(), beside->midY()}, d->end, area)) {
          continue;
        }
        // Under a translucent layer, seen while its words are.
        if (!over->picture && over->alpha < 1 && wordsSeenIn(*view)) continue;
        out_.push_back("hidden: " + name + " lies under " + nameOf(*over) + where());
      }
    }
  }

  bool wordsSeenIn(const View& v) const {
    for (const auto& t : drawing_.texts) {
      if (!isLive(t.owner) || (t.owner != &v && !t.owner->isDescendantOf(v))) continue;
      const Drawing::Glyph* sample = nullptr;
      const Drawing::Paint* cover = nullptr;
      bool readable = true;
      if (seen(t, &sample, &cover, &readable) == Seen::Visible && readable) return true;
    }
    return false;
  }

  bool numbered(const View& v) const {
    for (const View* up = &v; up; up = up->superview().get()) {
      if (carriers_.count(up)) return true;
    }
    for (const auto& e : screen_.elements) {
      if (e.view.lock().get() == &v) return true;
    }
    return false;
  }

  // The middle of a view's part in the picture when nothing drawn later hides it.
  std::optional<Point> showing(const View& v) const {
    const auto* d = drawn(&v);
    if (!d) return std::nullopt;
    const Rect area = d->area.intersection(drawing_.bounds());
    if (area.isEmpty()) return std::nullopt;
    const Point middle{area.midX(), area.midY()};
    if (coverOfElement(middle, d->end, area)) return std::nullopt;
    return middle;
  }

  // The paint drawn over a point of an element after it, leaving out the element's own mark: a
  // tick laid on the control it marks (a chosen colour swatch) within its frame.
  const Drawing::Paint* coverOfElement(Point point, std::uint32_t from, Rect area) const {
    const Drawing::Paint* found = nullptr;
    for (auto i = from; i < drawing_.paints.size(); ++i) {
      const auto& p = drawing_.paints[i];
      if (p.alpha < 0.5 || !p.area.contains(point) || passing(p.owner)) continue;
      const bool within = p.area.minX() >= area.minX() - 0.5 && p.area.maxX() <= area.maxX() + 0.5 && p.area.minY() >= area.minY() - 0.5 &&
                          p.area.maxY() <= area.maxY() + 0.5;
      const bool mark = within && statedTick(p);
      found = mark ? found : &p;
    }
    return found;
  }

  // A control drawn in the picture that a touch would act on, left without a number.
  void controls() {
    for (const auto& [view, d] : drawing_.views) {
      if (!isLive(view)) continue;
      const auto* control = kindCast<const Control>(view);
      if (!control || !control->isEnabled() || !view->takesTouchesInTree() || !view->isVisibleInTree()) continue;
      const bool acts = kindCast<const TextField>(view) || kindCast<const Switch>(view) ||
                        kindCast<const SegmentedControl>(view) || control->actionCount(kAllEvents) > 0;
      // A list's pull-down answers `refresh`.
      if (!acts || kindCast<const RefreshControl>(view) || numbered(*view) || sight_.underModal(*view) || inAlert(*view)) continue;
      if (cutToASliver(*view, d)) continue;
      const auto middle = showing(*view);
      if (!middle || dimmed(*middle, d.end, view)) continue;
      // A control a view laid over it takes the touch from (a clear one too) takes no touch; one
      // a finger meets no view over (it lies outside the view around it) is a control lost.
      const auto hit = hitTestScreen(*middle);
      if (hit && !hit->isDescendantOf(*view) && !view->isDescendantOf(*hit)) continue;
      const auto self = std::const_pointer_cast<View>(view->shared_from_this());
      // A button's title is both its own and its label's: each words once.
      auto words = reading::textsShown(self, reading::Sight());
      words.erase(std::unique(words.begin(), words.end()), words.end());
      out_.push_back("unprinted: " + className(*view) + " \"" + reading::joinTexts(words, " ") + "\" takes a touch but has no number" +
                     where());
    }
  }

  // Whether a control is out of view for what a box clips it to: less than a fingertip of its
  // height (the foot of a row scrolled past its list's top), none of its words drawn, as what a bar
  // leaves so little of. Inside a list that clips, so is one in a view the list cuts so (a row
  // whose top shows at the list's foot, its button's top with it): the row is out of view whole,
  // as it is read.
  bool cutToASliver(const View& control, const Drawing::Drawn& d) const {
    const auto sliver = [this](const View& v, const Rect& area) {
      const Rect whole = v.convertRect(v.bounds(), nullptr);
      return area.height() < whole.height() - 0.5 && !reading::fingertipShows(area.height(), whole.height()) && !wordsDrawn(v);
    };
    if (sliver(control, d.area)) return true;
    bool cut = false;
    for (const View* v = control.superview().get(); v; v = v->superview().get()) {
      if (const auto* list = kindCast<const ScrollView>(v); list && list->clipsToBounds()) return cut;
      const auto* around = drawn(v);
      cut = cut || (around && sliver(*v, around->area));
    }
    return false;
  }

  // Whether a view takes a touch and acts on it: an enabled control with an action (a field, a
  // switch, a segmented control), or a view with a tap, a press-and-hold or a stroke of its own.
  static bool acts(const View& v) {
    if (!v.isVisibleInTree() || !v.takesTouchesInTree()) return false;
    if (const auto* control = kindCast<const Control>(&v)) {
      if (!control->isEnabled() || kindCast<const RefreshControl>(&v)) return false;
      if (kindCast<const TextField>(&v) || kindCast<const Switch>(&v) || kindCast<const SegmentedControl>(&v) ||
          control->actionCount(kAllEvents) > 0) {
        return true;
      }
    }
    return reading::hasOwnTap(v) || !parts::ownGesture(v).empty();
  }

  // Whether scrolling the lists around a view can bring part of it into the window. A list brings
  // anything in its content (its insets included) into its own bounds, whether a finger or the
  // screen scrolls it (a pager turned by its tabs); a box that clips keeps what lies outside it
  // out of sight.
  bool scrollBrings(const View& view) const {
    Rect r = view.frame();
    for (auto up = view.superview(); up; up = up->superview()) {
      const Rect b = up->bounds();
      if (up.get() == &window_) return !r.intersection(b).isEmpty();
      if (const auto* list = kindCast<const ScrollView>(up.get())) {
        const auto in = list->contentInset();
        const Size size = list->contentSize();
        const Rect content(-in.left, -in.top, std::max(size.width, b.width()) + in.left + in.right,
                           std::max(size.height, b.height()) + in.top + in.bottom);
        if (r.intersection(content).isEmpty()) return false;
        r = b;
      } else if (up->clipsToBounds()) {
        r = r.intersection(b);
        if (r.isEmpty()) return false;
      }
      const Rect f = up->frame();
      r = Rect(r.x() - b.x() + f.x(), r.y() - b.y() + f.y(), r.width(), r.height());
    }
    // Not in the window at all.
    return true;
  }

  // A view the screen made to act that lies outside the window, where no scroll brings it: the
  // display leaves it out and the picture does not draw it, so both agree it is not there, and
  // what it does is lost to a person. One of no size is not judged (it is laid out later).
  void lost() {
    for (const auto& root : roots_) {
      for (const auto& v : findViews<View>(root)) {
        const Rect f = v->frame();
        if (f.width() <= 0 || f.height() <= 0 || !acts(*v) || numbered(*v) || scrollBrings(*v)) continue;
        auto words = reading::textsShown(v, reading::Sight());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        out_.push_back("lost: " + className(*v) + " \"" + reading::joinTexts(words, " ") +
                       "\" acts but lies outside the window, where no scroll brings it" + where());
      }
    }
  }

  // Whether anything drawn after a text and outside its view, a toast's box too, hides a point of
  // it: a toast's words over the screen's are read on the box that dims them.
  bool paintedOver(Point point, const View* owner, std::uint32_t from) const {
    const auto* d = drawn(owner);
    for (auto i = from; i < drawing_.paints.size(); ++i) {
      if (d && i >= d->begin && i < d->end) continue;
      const auto& p = drawing_.paints[i];
      if (p.alpha >= 0.5 && p.area.contains(point)) return true;
    }
    return false;
  }

  // Characters of two texts drawn over each other: the print reads two clean lines where the
  // picture shows both garbled. A character counts where nothing drawn after it hides it and
  // it shares at least a quarter of the smaller box with the other's.
  void overlapping() {
    struct Placed {
      const Drawing::Text* text;
      Rect bounds;
      std::vector<const Drawing::Glyph*> glyphs;
    };
    std::vector<Placed> placed;
    for (const auto& t : drawing_.texts) {
      if (squeezed(t.text).empty() || !isLive(t.owner) || !inRead(*t.owner) || sight_.underModal(*t.owner)) continue;
      Placed p{&t, Rect(), {}};
      for (const auto& g : t.glyphs) {
        if (g.box.isEmpty() || paintedOver(g.middle, t.owner, t.order)) continue;
        if (p.glyphs.empty()) {
          p.bounds = g.box;
        } else {
          const double x0 = std::min(p.bounds.minX(), g.box.minX()), y0 = std::min(p.bounds.minY(), g.box.minY());
          p.bounds = Rect(x0, y0, std::max(p.bounds.maxX(), g.box.maxX()) - x0, std::max(p.bounds.maxY(), g.box.maxY()) - y0);
        }
        p.glyphs.push_back(&g);
      }
      if (!p.glyphs.empty()) placed.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const auto& a = placed[i];
        const auto& b = placed[j];
        if (a.text->owner == b.text->owner || a.bounds.intersection(b.bounds).isEmpty()) continue;
        // The same words laid twice in one place read as once.
        if (a.text->text == b.text->text && std::abs(a.glyphs.front()->middle.x - b.glyphs.front()->middle.x) < 1 &&
            std::abs(a.glyphs.front()->middle.y - b.glyphs.front()->middle.y) < 1) {
          continue;
        }
        const bool garbled = std::any_of(a.glyphs.begin(), a.glyphs.end(), [&b](const Drawing::Glyph* g) {
          return std::any_of(b.glyphs.begin(), b.glyphs.end(), [g](const Drawing::Glyph* h) {
            const Rect both = g->box.intersection(h->box);
            const double smaller = std::min(g->box.width() * g->box.height(), h->box.width() * h->box.height());
            return !both.isEmpty() && both.width() * both.height() * 4 >= smaller;
          });
        });
        if (!garbled) continue;
        out_.push_back("overlapping: \"" + reading::trimmed(a.text->text) + "\" and \"" + reading::trimmed(b.text->text) +
                       "\" are drawn over each other" + where());
      }
    }
  }

  // A picture a view draws for the chosen state its screen gave it (a picture view showing its
  // highlighted picture, a selected button its own picture for that state): a tick is known by
  // what the view states, never by what its file is called.
  bool statedTick(const Drawing::Paint& p) const {
    if (!p.picture || !isLive(p.owner)) return false;
    if (reading::drawsChosenPicture(*p.owner)) return true;
    const auto up = p.owner->superview();
    return up && kindCast<const Button>(up.get()) && reading::drawsChosenPicture(*up);
  }

  // Whether a view or one inside it drew a character in the picture.
  bool wordsDrawn(const View& v) const {
    return std::any_of(drawing_.texts.begin(), drawing_.texts.end(), [&live = live_, &v](const Drawing::Text& t) {
      return !t.glyphs.empty() && t.owner && (t.owner == &v || (live.count(t.owner) > 0 && t.owner->isDescendantOf(v)));
    });
  }

  // The elements whose frames hold a point, the smallest first.
  std::vector<const ScreenElement*> elementsAt(Point p) const {
    const ScreenElement* best = nullptr;
    const std::vector<const ScreenElement*>* group = nullptr;
    double bestArea = 0;
    for (const auto& [view, elements] : carriers_) {
      const auto* d = drawn(view);
      if (!d || !d->area.contains(p)) continue;
      const double area = d->area.width() * d->area.height();
      if (!best || area < bestArea) {
        best = elements.front();
        group = &elements;
        bestArea = area;
      }
    }
    return group ? *group : std::vector<const ScreenElement*>{};
  }

  static bool marked(const ScreenElement& e) { return reading::printedMarked(e.label); }
  // Told apart from its peers in the print: chosen, ticked or greyed out.
  static bool toldApart(const ScreenElement& e) { return marked(e) || e.label.find(reading::kDimmed) != std::string::npos; }

  // Whether a tick is drawn and seen inside a view: a tick picture, or a cell's check mark.
  bool tickIn(const View& v) const {
    const auto* d = drawn(&v);
    if (!d) return false;
    if (auto* cell = kindCast<const TableViewCell>(&v); cell && cell->accessoryType() == CellAccessory::Checkmark) return true;
    for (auto i = d->begin; i < d->end; ++i) {
      const auto& p = drawing_.paints[i];
      if (!statedTick(p)) continue;
      if (!coverOf(p.owner, {p.area.midX(), p.area.midY()}, i + 1)) return true;
    }
    return false;
  }

  // Whether a tick is drawn after a view, within its frame and uncovered: its mark laid on it.
  bool tickLaidOn(const View& v) const {
    const auto* d = drawn(&v);
    if (!d) return false;
    for (auto i = d->end; i < drawing_.paints.size(); ++i) {
      const auto& p = drawing_.paints[i];
      if (!statedTick(p)) continue;
      const Point middle{p.area.midX(), p.area.midY()};
      if (d->area.contains(middle) && !paintOver(middle, i + 1)) return true;
    }
    return false;
  }

  // Whether every tick a view states lies unseen: its middle cut away by a box around it that
  // clips, or under what is drawn after it (a row a list shows only the foot of, its tick past the
  // list's top or under the list's floating header). No one sees it there, so it is not asked to
  // be drawn. What a clip leaves of a view is judged as a finger's touch judges it, by the boxes
  // around it that clip.
  bool ticksUnseen(const View& view) const {
    bool stated = false;
    for (const auto& v : findViews<View>(std::const_pointer_cast<View>(view.shared_from_this()))) {
      if (!v->isVisibleInTree() || !reading::drawsChosenPicture(*v)) continue;
      const auto* d = drawn(v.get());
      if (!d) return false;
      const Rect whole = v->convertRect(v->bounds(), nullptr);
      const Point middle{whole.midX(), whole.midY()};
      if (d->area.contains(middle) && !paintOver(middle, d->end)) return false;
      stated = true;
    }
    return stated;
  }

  // A tick drawn must be printed on the element it lies in; a tick printed must be drawn, unless it
  // lies unseen.
  void ticks() {
    for (std::uint32_t i = 0; i < drawing_.paints.size(); ++i) {
      const auto& p = drawing_.paints[i];
      if (!statedTick(p) || sight_.underModal(*p.owner)) continue;
      const Point middle{p.area.midX(), p.area.midY()};
      if (!drawing_.bounds().contains(middle) || paintOver(middle, i + 1)) continue;
      // A tab bar marks its chosen tab by its own rule.
      if (insideTabBar(*p.owner)) continue;
      const auto around = elementsAt(middle);
      if (around.empty()) continue;
      if (std::any_of(around.begin(), around.end(), [](const ScreenElement* e) { return marked(*e); })) continue;
      const auto& e = *around.front();
      out_.push_back("unprinted: tick \"" + p.pictureName + "\" drawn in [" + std::to_string(e.number) + " " + e.label +
                     "], printed without a mark" + where());
    }
    for (const auto& [view, elements] : carriers_) {
      const auto& e = *elements.front();
      if (e.label.rfind(reading::kTicked, 0) != 0 || !showing(*view)) continue;
      bool drawnTick = tickIn(*view) || tickLaidOn(*view);
      for (const auto& v : findViews<View>(std::const_pointer_cast<View>(view->shared_from_this()))) {
        drawnTick = drawnTick || tickIn(*v);
      }
      if (!drawnTick) {
        if (ticksUnseen(*view)) continue;
        out_.push_back("mismarked: [" + std::to_string(e.number) + " " + e.label + "] printed ticked where no tick is drawn" + where());
        continue;
      }
      // A tick stated and drawn as its peers' pictures (the empty circle set highlighted) shows
      // nothing chosen.
      const auto mine = smallPictures(*view);
      if (mine.empty()) continue;
      for (const auto& [other, peer] : peersOf(e)) {
        if (marked(*peer) || smallPictures(*other) != mine || !showing(*other)) continue;
        out_.push_back("mismarked: [" + std::to_string(e.number) + " " + e.label + "] printed ticked where it is drawn as [" +
                       std::to_string(peer->number) + " " + peer->label + "]" + where());
        break;
      }
    }
  }

  // The colour of the first readable character a view or what lies in it draws.
  std::optional<Color> textColour(const View& v) const {
    const auto* d = drawn(&v);
    if (!d) return std::nullopt;
    for (const auto& t : drawing_.texts) {
      if (t.order < d->begin || t.order > d->end || t.glyphs.empty() || !t.owner) continue;
      if (t.owner != &v && !(isLive(t.owner) && t.owner->isDescendantOf(v))) continue;
      return onWhite(t.glyphs.front().drawn);
    }
    return std::nullopt;
  }

  // Buttons alike, as alternatives look: the same size, side by side in one row or one column of
  // one view; `row` tells a row from a column.
  struct Alike {
    bool row;
    std::vector<std::pair<const View*, const ScreenElement*>> peers;
  };

  std::vector<Alike> buttonsAlike() const {
    using Group = std::tuple<const View*, long, long, long, bool>;
    std::map<Group, std::vector<std::pair<const View*, const ScreenElement*>>> groups;
    for (const auto& [view, elements] : carriers_) {
      const auto& e = *elements.front();
      if ((e.kind != Kind::Button && e.kind != Kind::Tappable) || !view->superview()) continue;
      const Rect f = view->frame();
      const long w = std::lround(f.width()), h = std::lround(f.height());
      groups[{view->superview().get(), w, h, std::lround(f.y()), true}].push_back({view, &e});
      groups[{view->superview().get(), w, h, std::lround(f.x()), false}].push_back({view, &e});
    }
    std::vector<Alike> out;
    for (auto& [group, peers] : groups) out.push_back({std::get<4>(group), std::move(peers)});
    return out;
  }

  // Among three or more buttons alike, one whose words are drawn in a colour of its own is in a
  // state of its own (the chosen period, a series turned off); the print must tell it apart. Buttons
  // alike that hold a cancel are a panel's actions, as an alert's are: a colour among them is the
  // action's role (the one the panel urges), the same on every showing, and no state.
  void chosenByColour() {
    const auto cancel = squeezed(Bundle::localizedString("Cancel"));
    for (const auto& alike : buttonsAlike()) {
      std::vector<std::pair<const ScreenElement*, Color>> peers;
      for (const auto& [view, e] : alike.peers) {
        if (const auto colour = textColour(*view)) peers.push_back({e, *colour});
      }
      if (peers.size() < 3) continue;
      if (std::any_of(peers.begin(), peers.end(), [&](const auto& p) { return squeezed(p.first->label) == cancel; })) continue;
      std::map<std::uint32_t, std::vector<const ScreenElement*>> byColour;
      auto key = [](Color c) { return (std::uint32_t(c.red8()) << 16) | (std::uint32_t(c.green8()) << 8) | c.blue8(); };
      for (const auto& [e, c] : peers) byColour[key(c)].push_back(e);
      if (byColour.size() != 2) continue;
      const auto odd = byColour.begin()->second.size() == 1 ? byColour.begin() : std::next(byColour.begin());
      const auto rest = odd == byColour.begin() ? std::next(byColour.begin()) : byColour.begin();
      if (odd->second.size() != 1 || rest->second.size() < 2) continue;
      const auto& e = *odd->second.front();
      if (std::any_of(peers.begin(), peers.end(), [](const auto& peer) { return toldApart(*peer.first); })) continue;
      char colours[64];
      std::snprintf(colours, sizeof colours, "#%06x beside its peers in #%06x", odd->first, rest->first);
      out_.push_back("colour-only: [" + std::to_string(e.number) + " " + e.label + "] drawn in " + colours + ", printed without a mark" +
                     where());
    }
  }

  using Peers = std::vector<std::pair<const View*, const ScreenElement*>>;
  // Alternatives drawn alike: the rows of one list, the items of one grid, buttons alike.
  std::vector<Peers> peerGroups() const {
    std::vector<Peers> groups;
    std::map<const View*, std::size_t> lists;
    for (const auto& [view, elements] : carriers_) {
      const auto& e = *elements.front();
      if (e.kind != Kind::Row && e.kind != Kind::Item) continue;
      const auto [at, made] = lists.emplace(e.view.lock().get(), groups.size());
      if (made) groups.emplace_back();
      groups[at->second].push_back({view, &e});
    }
    for (auto& a : buttonsAlike()) groups.push_back(std::move(a.peers));
    return groups;
  }

  // The peers an element is drawn among, itself left out.
  Peers peersOf(const ScreenElement& e) const {
    Peers out;
    for (const auto& group : peerGroups()) {
      if (std::none_of(group.begin(), group.end(), [&e](const auto& p) { return p.second == &e; })) continue;
      for (const auto& p : group) {
        if (p.second != &e) out.push_back(p);
      }
    }
    return out;
  }

  // The cross-check of a chosen state the screen did not state, by what is drawn: of peers alike
  // (rows of one list, items of one grid, buttons alike), one drawing a small picture of its own
  // where the others share another (a tick in place of their empty circles), or one with a bar
  // under it alone among buttons in a row (a state's accent bar), printed with no peer told apart.
  void chosenUnstated() {
    const auto groups = peerGroups();
    const auto alike = buttonsAlike();
    std::set<int> named;
    auto unmarked = [&](const ScreenElement& e, const std::string& how) {
      if (!named.insert(e.number).second) return;
      out_.push_back("unmarked: [" + std::to_string(e.number) + " " + e.label + "] " + how + ", printed without a mark" + where());
    };
    for (const auto& peers : groups) {
      if (peers.size() < 3 || std::any_of(peers.begin(), peers.end(), [](const auto& p) { return toldApart(*p.second); })) continue;
      std::map<std::vector<std::string>, std::vector<const ScreenElement*>> byPictures;
      for (const auto& [view, e] : peers) {
        if (showing(*view)) byPictures[smallPictures(*view)].push_back(e);
      }
      if (byPictures.size() != 2) continue;
      const auto odd = byPictures.begin()->second.size() == 1 ? byPictures.begin() : std::next(byPictures.begin());
      const auto rest = odd == byPictures.begin() ? std::next(byPictures.begin()) : byPictures.begin();
      if (odd->second.size() != 1 || rest->second.size() < 2 || odd->first.empty() || odd->first.size() != rest->first.size()) continue;
      unmarked(*odd->second.front(), "drawn with picture \"" + odd->first.front() + "\" where its peers draw \"" + rest->first.front() + "\"");
    }
    for (const auto& a : alike) {
      if (!a.row || a.peers.size() < 2 || std::any_of(a.peers.begin(), a.peers.end(), [](const auto& p) { return toldApart(*p.second); })) {
        continue;
      }
      const ScreenElement* underlined = nullptr;
      long count = 0;
      for (const auto& [view, e] : a.peers) {
        const auto look = lookOf(*view);
        if (look && std::get<3>(*look) && showing(*view)) {
          underlined = e;
          ++count;
        }
      }
      if (count == 1) unmarked(*underlined, "drawn with a bar under it alone among its peers");
    }
  }

  // The pictures no larger than a tick that a view draws uncovered, by name in drawing order.
  std::vector<std::string> smallPictures(const View& v) const {
    std::vector<std::string> out;
    const auto* d = drawn(&v);
    if (!d) return out;
    for (auto i = d->begin; i < d->end; ++i) {
      const auto& p = drawing_.paints[i];
      if (!p.picture || p.area.width() > kTickSize || p.area.height() > kTickSize) continue;
      if (!coverOf(p.owner, {p.area.midX(), p.area.midY()}, i + 1)) out.push_back(p.pictureName);
    }
    return out;
  }

  // How an element is drawn, as far as a chosen state shows: its words' colour and what lies under
  // them, the pictures drawn in it, and a bar drawn under it apart from it (a state's accent bar).
  using Look = std::tuple<std::uint32_t, std::uint32_t, std::set<std::string>, bool>;
  std::optional<Look> lookOf(const View& v) const {
    const auto* d = drawn(&v);
    if (!d) return std::nullopt;
    auto key = [](Color c) {
      c = onWhite(c);
      return (std::uint32_t(c.red8()) << 16) | (std::uint32_t(c.green8()) << 8) | c.blue8();
    };
    std::uint32_t words = 0, under = 0;
    for (const auto& t : drawing_.texts) {
      if (t.order < d->begin || t.order > d->end || t.glyphs.empty() || !t.owner) continue;
      if (t.owner != &v && !(isLive(t.owner) && t.owner->isDescendantOf(v))) continue;
      words = key(t.glyphs.front().drawn);
      under = key(t.glyphs.front().under);
      break;
    }
    std::set<std::string> pictures;
    bool underlined = false;
    for (std::uint32_t i = 0; i < drawing_.paints.size(); ++i) {
      const auto& p = drawing_.paints[i];
      if (i >= d->begin && i < d->end) {
        if (p.picture) pictures.insert(p.pictureName);
        continue;
      }
      if (p.picture || p.alpha < 0.5 || p.area.height() <= 0 || p.area.height() > 4) continue;
      // One hidden by what is drawn later (a rule of the screen under a presented one) is no bar.
      if (paintOver({p.area.midX(), p.area.midY()}, i + 1)) continue;
      // A bar of about its width (a rule across the whole row is no state's).
      underlined = underlined || (p.area.midX() >= d->area.minX() && p.area.midX() < d->area.maxX() &&
                                  p.area.width() >= d->area.width() / 3 && p.area.width() < d->area.width() * 1.5 &&
                                  std::abs(p.area.minY() - d->area.maxY()) <= 6);
    }
    return Look{words, under, std::move(pictures), underlined};
  }

  // A chosen mark printed on one of buttons alike (one size, in one row or column of one view) must
  // be drawn: an element printed chosen that is drawn as a peer printed without the mark shows
  // nothing chosen (a state the screen set and never drew).
  void chosenDrawn() {
    std::set<int> named;
    for (const auto& alike : buttonsAlike()) {
      for (const auto& [view, e] : alike.peers) {
        if (insideTabBar(*view) || e->label.find(reading::kChosen) == std::string::npos || named.count(e->number)) continue;
        const auto look = lookOf(*view);
        if (!look || !showing(*view)) continue;
        for (const auto& [other, peer] : alike.peers) {
          if (peer == e || marked(*peer) || lookOf(*other) != look) continue;
          named.insert(e->number);
          out_.push_back("mismarked: [" + std::to_string(e->number) + " " + e->label + "] printed chosen where it is drawn as [" +
                         std::to_string(peer->number) + " " + peer->label + "]" + where());
          break;
        }
      }
    }
  }

  const ScreenText& screen_;
  const reading::Sight& sight_;
  const Window& window_;
  const Drawing& drawing_;
  std::string printed_;
  std::unordered_set<const View*> live_;
  std::unordered_set<const View*> passing_;  // toasts: over the screen, hiding nothing
  std::unordered_set<const View*> answers_;  // alerts and sheets, whose buttons the print reads as theirs
  std::unordered_set<const View*> read_;     // the trees the print reads
  std::vector<std::shared_ptr<View>> roots_;  // the screen and what lies over it, in the window
  std::map<const View*, std::vector<const ScreenElement*>> carriers_;
  std::vector<std::string> out_;
};

}  // namespace

std::vector<std::string> witnessWarnings(const ScreenText& screen, const parts::Shown& shown, const reading::Sight& sight,
                                         const Window& window, const Drawing& drawing) {
  return Witness(screen, shown, sight, window, drawing).run();
}

}  // namespace platform::screen
