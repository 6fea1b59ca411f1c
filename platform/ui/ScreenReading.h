#pragma once

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// How the text display reads a view: what of it a person sees, the marks a label carries and the
// names of views without words. Shared by the display and its reach check.
namespace platform::screen::reading {

using Kind = ScreenElement::Kind;

// What a finger needs of a view to touch it, and an eye to take it as there: 22 points, or half of
// a smaller side. What a bar, a list's edge or a box that clips leaves less of in view is out of
// view unless its words show; the reading, the touch and the witness all measure by this.
constexpr double kFingertip = 22;
inline bool fingertipShows(double shown, double whole) { return shown >= std::min(kFingertip, whole / 2); }

// A container's bar: the navigation bar, a tab bar or a toolbar. Bars are translucent (what lies
// under them still shows) and cover what a list scrolls under them.
bool isBar(const View& v);

// After a label: a mark without words on the element (a tab's red dot), the chosen tab, segment
// or state, and a row or control drawn greyed out. Before it: the tick of a ticked row or item
// (a check mark, a tick picture), or the empty circle of one that can be ticked and is not.
constexpr const char* kMark = " \u2022";
constexpr const char* kChosen = " *";
constexpr const char* kTicked = "\u2713 ";
constexpr const char* kUnticked = "\u25cb ";
constexpr const char* kDimmed = " (dimmed)";

// What a still picture is not: one playing its frames.
constexpr const char* kAnimating = "(animating)";

// What a person can see and touch of the window, worked out in one pass down its tree: where each
// view lies, what of it shows inside the window and the views around it that clip, and what lies
// over it. A view is covered when, later in the tree and outside its own subtree, an opaque view
// lies over its middle, a shade takes the touches meant for the whole of it (a translucent view
// that takes touches, such as a dimmed sheet, or a clear one that acts on a touch and shows
// nothing, such as the cover that closes a menu), or, inside a list, the navigation or tab bar
// lies over its middle (a row scrolled under the bar). What is covered is not read and does not
// act. A modal view (an alert, an action sheet, a HUD turning its spinner) takes every touch meant
// for what lies under it while it shows: that is still seen (dimmed), so it is read, but it does
// not act (`underModal`).
class Sight {
 public:
  // Everything shown is in sight and nothing is covered (a tree read on its own).
  Sight() = default;
  // The window's views from its subview holding `from` on (what lies behind the screen read is
  // never looked at; null: all of them). A view inside one of the trees `aside` (an alert, a
  // toast) covers only views of the same tree. `checked` false: nothing covers anything; what lies
  // beside the window, outside a box that clips or cut away by a list is out of view all the same,
  // so a print reads alike with its checks and without them.
  // `modal`: views of the window that take every touch meant for what lies under them (an alert
  // controller's view); `modalOutside`: a modal view drawn over the whole window from outside its
  // tree (an alert view, an action sheet), under which every view of the window lies, except those
  // aside. `above`: the windows shown over this one (the edit menu's), whose views lie over every
  // view of it, toasts and alerts too, as views laid over the screen from outside do.
  Sight(const View& window, const View* from, const std::vector<const View*>& aside, bool checked = true,
        const std::vector<const View*>& modal = {}, const View* modalOutside = nullptr,
        const std::vector<const View*>& above = {});

  // Not hidden, not transparent, and the same for every view around it.
  bool visible(const View& view) const;
  // Visible, in the window and the clips around it, and not covered.
  bool shows(const View& view) const;
  // Visible, but cut away past the top or foot of a list that clips it, where scrolling the list
  // up or down brings it into view (a form's foot, a table's footer). What a pager or a sideways
  // strip cuts away beside it is not: its own stroke turns to it.
  bool beyondListEnd(const View& view) const;
  // Whether a point of a view (in the window's coordinates) is drawn and left uncovered: inside
  // the boxes around it that clip, and under no bar, panel or shade laid after it (a chart's
  // figure scrolled under the navigation bar is not).
  bool showsAt(const View& view, Point inWindow) const;
  // What lies over a view that would otherwise show; null when nothing does. A modal view over it
  // counts, unless this sight looks beneath them.
  const View* coveredBy(const View& view) const;
  // The modal view that takes the touches meant for a view which would otherwise show; null when
  // none does.
  const View* underModal(const View& view) const;
  // The same sight, where what a modal view lies over shows (to read it without acting on it).
  Sight beneathModals() const {
    Sight s = *this;
    s.beneath_ = true;
    return s;
  }
  bool checked() const { return data_ && data_->checked; }

 private:
  struct Seen {
    const View* view;
    Rect frame;             // in the window
    Rect clipped;           // what of it is drawn: inside the views around that clip or scroll
    Rect judged;            // the part judged for covering
    std::uint32_t end;      // one past its subtree
    std::uint32_t tree;     // the tree aside it lies in, 0: none
    std::uint32_t parent;   // its superview's index; the window's views: kNone
    std::uint32_t top;      // the index of the window's view it lies in
    bool visible;
    bool out;               // beside the window or clipped away
    bool beyond;            // clipped away past an end of a list that scrolls it into view
    bool leaf;              // shows no views of its own
    bool inScroll;          // lies in a list's content, which scrolls under the bars
    bool unit;              // touched as one (a control, a row, an item, a view showing nothing inside)
    mutable signed char covered = -1;  // -1: not asked yet
    mutable const View* coverer = nullptr;
    mutable signed char modal = -1;    // the same for modal views
    mutable const View* modalCoverer = nullptr;
  };
  static constexpr std::uint32_t kNone = 0xffffffffu;
  struct Cover {
    enum class Kind : unsigned char {
      Opaque,  // covers a view whose middle it hides
      Shade,   // covers only what lies wholly under it
      Bar,     // covers what lies in a list's content under it
      Modal,   // takes the touches of what lies under it, which still shows
    };
    std::uint32_t index;
    Rect area;
    Kind kind;
  };
  struct Data {
    std::unordered_map<const View*, std::uint32_t> index;
    std::vector<Seen> seen;
    std::vector<Cover> covers;  // in tree order
    const View* modalOutside = nullptr;
    bool checked = true;
  };
  struct Down;
  struct Pass;
  const Seen* find(const View& view) const;
  // Whether panels and shades laid after the view lie over the whole of the area.
  bool underPanels(const Seen& seen, const Rect& area) const;
  bool over(const Seen& seen, const Cover& cover) const;
  std::shared_ptr<const Data> data_;
  bool beneath_ = false;
};

// An object's class as its source names it, without the namespaces.
template <class T>
std::string className(const T& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && readable ? readable.get() : mangled;
  if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

// A chosen state drawn as a picture of its own, as the screen set it through the view's state: a
// picture showing its highlighted picture (a tick in place of an empty circle, or a tick that
// shows only when chosen), or a selected button showing the picture it has for that state.
bool drawsChosenPicture(const View& view);
// The same picture view while not chosen, drawing a plain picture of its own in the tick's place
// (an empty circle): what it marks can be ticked. One that draws nothing until chosen says nothing.
bool drawsUnchosenPicture(const View& view);
// A chosen state the screen gives a view, drawn as a picture, a check mark or its selected colour:
// a chosen picture, a cell's check mark, a selected button drawing its title in a colour of its own
// for that state, or a view that says it is the selected one.
bool drawnChosen(const View& view);
// A label as a person names it, without the marks the display adds.
std::string withoutMarks(std::string label);
// A picture playing its frames (a recording's sound waves while it plays) reads so where it lies;
// a picture at rest says nothing.
bool isAnimatingPicture(const View& view);
// A screen without a title goes by the name it was made under, else its class.
std::string screenName(const ViewController& screen);
// Screens pad texts with blanks to place them; a reader wants the words.
std::string trimmed(const std::string& text);
std::string joinTexts(const std::vector<std::string>& texts, const char* separator);
// A chart takes a finger where the tree lets touches through to it and, for a line chart, where a
// screen listens to its points (the overview's income line only reads).
bool chartTakesTouches(const std::shared_ptr<View>& view);
// The screen a container shows (a tab's, a navigation's top), not following presentations.
std::shared_ptr<ViewController> shownScreen(std::shared_ptr<ViewController> c);
// The views a screen laid in an alert: beside the box the alert draws itself, or in it beside its own parts.
std::vector<std::shared_ptr<View>> alertContent(AlertController& alert);
// Pages side by side (a paging list's other tabs) lie beside the window and are not seen; content
// below the window is, where a list scrolls it into view. A covered view is not in sight.
inline bool inSight(const View& view, const Sight& sight) { return sight.shows(view); }
// Texts of the views in sight, depth first.
// `boxes`: the boxes of alert views and action sheets drawn over the window, which hide the words
// of a view whose middle they lie over (a toast's under an alert).
std::vector<std::string> textsInSight(const std::shared_ptr<View>& root, const Sight& sight, const std::vector<Rect>& boxes = {});
// Texts of the views shown, covered or not, depth first (what a covered view would have read).
std::vector<std::string> textsShown(const std::shared_ptr<View>& root, const Sight& sight);
// Whether the words of the labels in a box laid over the screen (a toast) stand out from what is
// drawn under them, the screen's fills and the box's own, as the eye needs (contrast 1.5; words over
// a picture are taken as read): a toast fading out is read while its words do, and no longer once
// they are drawn clear over a pale screen. A box without labels is.
bool wordsLegible(const std::shared_ptr<View>& box);
// The bands of `whole` above, below, left and right of `inner` (those at least a point across).
std::vector<Rect> bandsAround(const Rect& whole, const Rect& inner);
// A busy indicator over the screen (a HUD): a view holding a turning spinner of its own.
bool holdsSpinner(const View& view);
// A view out of reach of touches (user interaction off) is no element whatever gestures it holds.
bool hasOwnTap(const View& view);
// A plain control that acts on a touch (a grid item of a picture and a caption). Buttons, fields,
// switches and segments are read by kind; the pull-to-refresh control answers `refresh`.
bool isPlainControl(const View& view);
// Whether anything in the tree would act on a touch (a control, a tap, a field, a list).
bool actsInTree(const std::shared_ptr<View>& root);
// The name of a view that shows no words: what it says it is, else the picture it shows.
std::string nameWithoutWords(const std::shared_ptr<View>& view, const char* role);
// The views a clear button without words or picture lies over, which it goes by (a state bar's
// "更多状态" slot, whose label says what the button does).
std::vector<std::shared_ptr<View>> wordsUnder(const std::shared_ptr<View>& view);

// What an element is printed as: a plain control, a view with a tap of its own (alone or inside a
// row), a button, a table row, a collection item, a tab, a segment.
enum class Printed { Control, Area, Button, Row, Item, Tab, Segment };
// The marks an element is printed with: a tick before its label, chosen and greyed out after it.
struct Marks {
  bool ticked = false;
  bool tickable = false;  // not ticked, drawn so it can be
  bool chosen = false;
  bool dimmed = false;
  std::string before() const { return ticked ? kTicked : tickable ? kUnticked : ""; }
  std::string after() const { return std::string(chosen ? kChosen : "") + (dimmed ? kDimmed : ""); }
  std::string on(const std::string& label) const { return before() + label + after(); }
};
// The one place that decides whether an element is shown chosen, ticked or greyed out; every road
// that prints an element asks it. `view` is the element's view (a row's or item's cell, a tab's
// button, a segmented control with `segment` the segment's index).
Marks marksOf(const std::shared_ptr<View>& view, Printed as, long segment = 0);
// Whether a printed label carries a tick or a chosen mark.
bool printedMarked(const std::string& label);

}  // namespace platform::screen::reading
