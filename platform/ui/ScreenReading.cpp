#include "platform/ui/ScreenReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <set>

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KindCast.h"
#include "platform/ui/Label.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenLegibility.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

namespace platform::screen::reading {

bool isBar(const View& v) {
  return kindCast<const NavigationBar>(&v) || kindCast<const TabBar>(&v) || kindCast<const Toolbar>(&v);
}

namespace {

bool drawnOpaque(const View& v) {
  if (isBar(v)) return false;
  const auto c = v.backgroundColor();
  return v.alpha() >= 0.99 && c && c->alpha >= 0.99 && v.bounds().width() > 0 && v.bounds().height() > 0;
}

}  // namespace

std::vector<Rect> bandsAround(const Rect& whole, const Rect& inner) {
  const Rect bands[] = {Rect(whole.minX(), whole.minY(), whole.width(), inner.minY() - whole.minY()),
                        Rect(whole.minX(), inner.maxY(), whole.width(), whole.maxY() - inner.maxY()),
                        Rect(whole.minX(), whole.minY(), inner.minX() - whole.minX(), whole.height()),
                        Rect(inner.maxX(), whole.minY(), whole.maxX() - inner.maxX(), whole.height())};
  std::vector<Rect> out;
  for (const auto& band : bands) {
    if (band.width() >= 1 && band.height() >= 1) out.push_back(band);
  }
  return out;
}

namespace {

// What a bar covers: a navigation bar just below the status bar draws its background up behind
// it, so what scrolls into that strip is under the bar too.
Rect barArea(const View& bar, Rect area) {
  if (auto* navigation = kindCast<const NavigationBar>(&bar)) {
    const double above = bar.bounds().y() - navigation->backgroundRect().y();
    area = Rect(area.x(), area.y() - above, area.width(), area.height() + above);
  }
  return area;
}

}  // namespace

bool drawsChosenPicture(const View& view) {
  if (auto* picture = kindCast<const ImageView>(&view)) return picture->isHighlighted() && picture->highlightedImage();
  // A picture for the selected state of its own, not the normal one it falls back to.
  auto* button = kindCast<const Button>(&view);
  return button && button->isSelected() && button->imageForState(kStateSelected) &&
         button->imageForState(kStateSelected) != button->imageForState(kStateNormal);
}

bool drawsUnchosenPicture(const View& view) {
  auto* picture = kindCast<const ImageView>(&view);
  return picture && !picture->isHighlighted() && picture->highlightedImage() && picture->image() &&
         picture->image() != picture->highlightedImage();
}

// Asked of every view of a screen the checks read: each kind is asked for once.
bool drawnChosen(const View& view) {
  if (view.isAccessibilitySelected()) return true;
  if (auto* button = kindCast<const Button>(&view)) {
    // A selected button drawn in a colour of its own for that state (the chosen period), or with a
    // picture of its own for it.
    return button->isSelected() && (button->titleColorForState(kStateSelected) != button->titleColorForState(kStateNormal) ||
                                    drawsChosenPicture(view));
  }
  if (auto* cell = kindCast<const TableViewCell>(&view)) return cell->accessoryType() == CellAccessory::Checkmark;
  return kindCast<const ImageView>(&view) && drawsChosenPicture(view);
}

// A label as a person names it, without the marks the display adds.
std::string withoutMarks(std::string label) {
  for (const std::string tick : {kTicked, kUnticked}) {
    if (label.size() > tick.size() && label.compare(0, tick.size(), tick) == 0) label.erase(0, tick.size());
  }
  for (const std::string mark : {kDimmed, kChosen, kMark}) {
    if (label.size() > mark.size() && label.compare(label.size() - mark.size(), mark.size(), mark) == 0) {
      label.resize(label.size() - mark.size());
    }
  }
  return label;
}

// A picture playing its frames (a recording's sound waves while it plays) reads so where it lies;
// a picture at rest says nothing.
bool isAnimatingPicture(const View& view) {
  auto* picture = kindCast<const ImageView>(&view);
  return picture && picture->isAnimating() && !picture->animationImages().empty();
}

// A chosen picture a person sees: one a list scrolled under the navigation bar shows no choice.
static bool chosenPictureInSight(const View& v) {
  if (!v.isVisibleInTree() || !drawsChosenPicture(v)) return false;
  auto window = v.window();
  if (!window) return true;
  const Rect r = v.convertRect(v.bounds(), nullptr);
  for (auto hit = window->hitTest({r.midX(), r.midY()}); hit; hit = hit->superview()) {
    if (kindCast<const NavigationBar>(hit.get())) return false;
  }
  return true;
}

// A ticked row or item: the cell's check mark, or a chosen picture shown anywhere in it.
static bool isTicked(const std::shared_ptr<View>& cell) {
  if (auto c = kindCast<TableViewCell>(cell); c && c->accessoryType() == CellAccessory::Checkmark) return true;
  for (const auto& v : findViews<View>(cell)) {
    if (chosenPictureInSight(*v)) return true;
  }
  return false;
}

// A screen without a title goes by the name it was made under, else its class.
std::string screenName(const ViewController& screen) {
  if (!screen.storyboardIdentifier().empty()) return screen.storyboardIdentifier();
  return className(screen);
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

// A chart takes a finger where the tree lets touches through to it and, for a line chart, where a
// screen listens to its points (the overview's income line only reads).
bool chartTakesTouches(const std::shared_ptr<View>& view) {
  auto lineChart = kindCast<LineChartView>(view);
  return view->takesTouchesInTree() && !(lineChart && !lineChart->delegate());
}

// The screen a container shows (a tab's, a navigation's top), not following presentations.
std::shared_ptr<ViewController> shownScreen(std::shared_ptr<ViewController> c) {
  for (;;) {
    std::shared_ptr<ViewController> inner;
    if (auto tab = kindCast<TabBarController>(c)) inner = tab->selectedViewController();
    else if (auto nav = kindCast<NavigationController>(c)) inner = nav->topViewController();
    if (!inner) return c;
    c = std::move(inner);
  }
}

// The views a screen laid in an alert (a wheel, the staff levels under "选择权限"), beside the
// box's own title, message, fields and buttons.
std::vector<std::shared_ptr<View>> alertContent(AlertController& alert) {
  std::vector<std::shared_ptr<View>> out;
  if (!alert.isViewLoaded()) return out;
  // Before it shows, what was laid in view() still lies beside the box.
  for (const auto& s : alert.view()->subviews()) {
    if (s != alert.alertBox() && s != alert.cancelBox()) out.push_back(s);
  }
  if (auto box = alert.alertBox()) {
    for (const auto& s : box->subviews()) {
      if (!alert.isOwnPart(*s) && !kindCast<Label>(s) && !kindCast<Button>(s) && !kindCast<TextField>(s)) out.push_back(s);
    }
  }
  return out;
}

namespace {

// A view that takes the touches meant for what lies wholly under it while letting it show: a
// translucent view (a dimmed sheet over the screen, a menu's panel) or a clear one that acts on a
// touch and shows nothing (the cover that closes a menu).
bool drawsNothing(const View& v) {
  const auto c = v.backgroundColor();
  return !c || c->alpha * v.alpha() < 0.05;
}

bool isShade(const View& v) {
  if (isBar(v)) return false;
  if (const auto c = v.backgroundColor(); c && c->alpha * v.alpha() >= 0.05) return true;
  auto* button = kindCast<const Button>(&v);
  const bool acts = hasOwnTap(v) || isPlainControl(v) || (button && button->actionCount(kAllEvents) > 0);
  if (!acts || !v.displayedText().empty()) return false;
  if (button && (!trimmed(button->currentTitle()).empty() || button->currentImage() || button->currentBackgroundImage())) return false;
  for (const auto& s : v.subviews()) {
    if (s->isHidden() || s->alpha() <= 0.01) continue;
    // A button's own title label and picture, empty, show nothing.
    if (auto* label = kindCast<const Label>(s.get()); button && label && label->displayedText().empty()) continue;
    if (auto* picture = kindCast<const ImageView>(s.get()); button && picture && !picture->image()) continue;
    return false;
  }
  return true;
}

// A clear view holding others with a tap of its own, which a finger meets wherever they leave it
// empty.
bool wholly(const Rect& area, const Rect& r) {
  constexpr double slack = 0.5;
  return area.minX() <= r.minX() + slack && area.maxX() >= r.maxX() - slack && area.minY() <= r.minY() + slack &&
         area.maxY() >= r.maxY() - slack;
}

bool closesOnATapOutside(const View& v) {
  if (kindCast<const Control>(&v) || kindCast<const ScrollView>(&v) || kindCast<const TableViewCell>(&v) ||
      kindCast<const CollectionViewCell>(&v) || !hasOwnTap(v) || v.layer().contents()) {
    return false;
  }
  if (const auto c = v.backgroundColor(); c && c->alpha * v.alpha() >= 0.05) return false;
  return std::any_of(v.subviews().begin(), v.subviews().end(), [](const auto& s) { return !s->isHidden() && s->alpha() > 0.01; });
}

// A view laid over the whole of its superview, in front of something there that shows and acts
// (a row's own button under the cover of the row's menu).
bool laidOverItsHost(const View& v) {
  const auto host = v.superview();
  if (!host || !wholly(v.frame(), host->bounds())) return false;
  for (const auto& s : host->subviews()) {
    if (s.get() == &v) return false;
    if (!s->isHidden() && s->alpha() > 0.01 && actsInTree(s)) return true;
  }
  return false;
}

// Whether a view or one inside it shows words whose line has its middle within the area (in the
// window's coordinates): what of them a person reads there.
bool wordsShowWithin(const View& v, const Rect& area) {
  if (v.isHidden() || v.alpha() <= 0.01) return false;
  if (!trimmed(v.displayedText()).empty()) {
    const Rect r = v.convertRect(v.bounds(), nullptr);
    const Point middle{std::clamp(r.midX(), area.minX(), area.maxX() - 0.5), r.midY()};
    if (area.contains(middle)) return true;
  }
  return std::any_of(v.subviews().begin(), v.subviews().end(), [&area](const auto& s) { return wordsShowWithin(*s, area); });
}

// A HUD: a view turning a spinner of its own, which takes every touch where it lies.
bool turnsSpinner(const View& v) {
  for (const auto& s : v.subviews()) {
    auto* spinner = kindCast<const ActivityIndicatorView>(s.get());
    if (spinner && spinner->isAnimating() && !spinner->isHidden()) return true;
  }
  return false;
}

}  // namespace

namespace {

bool holdsWords(const View& v) {
  if (!v.displayedText().empty()) return true;
  return std::any_of(v.subviews().begin(), v.subviews().end(), [](const auto& s) { return !s->isHidden() && holdsWords(*s); });
}

}  // namespace

// What the views around a view hand down to it.
struct Sight::Down {
  Point toWindow;  // added to a point of the superview's coordinates, puts it in the window's
  Rect clip;       // the views around that clip, intersected
  Rect drawn;      // the same with the scroll views around, which draw only inside themselves
  double clipMinX, clipMaxX;
  bool clips, clippedAway, visible, touches, inScroll, scrolls;
  std::uint32_t tree;
  std::uint32_t parent, top;
  Rect listClip;  // the lists around that clip their content, intersected
  bool listClips;
  bool listScrollsDown;  // the innermost list that clips scrolls what it cuts away at its ends into view
  double contentTop, contentBottom;  // how far that list scrolls, in the window's coordinates
};

// One walk down the window's tree; each question it answers of a view has a function of its own.
struct Sight::Pass {
  Data& data;
  const Rect& w;
  bool everywhere;
  const std::vector<const View*>& aside;
  const std::vector<const View*>& modal;

  void visit(const View& v, const Down& down) {
    const auto at = static_cast<std::uint32_t>(data.seen.size());
    data.index.emplace(&v, at);
    Seen seen{};
    seen.view = &v;
    seen.visible = down.visible && !v.isHidden() && v.alpha() > 0.01;
    seen.tree = down.tree;
    seen.parent = down.parent;
    seen.top = down.parent == kNone ? at : down.top;
    if (std::find(aside.begin(), aside.end(), &v) != aside.end()) seen.tree = at + 1;
    const Rect f = v.frame();
    const Rect r(down.toWindow.x + f.x(), down.toWindow.y + f.y(), f.width(), f.height());
    seen.frame = r;
    Down inner = down;
    inner.visible = seen.visible;
    inner.tree = seen.tree;
    inner.parent = at;
    inner.top = seen.top;
    // What is out of view is out of view in every print; only the covering is the checks' own.
    seen.out = !everywhere && outOfView(v, r, down, seen.beyond);
    place(seen, v, r, down);
    handDown(v, r, down, inner);
    if (data.checked) layCover(v, at, seen, inner);
    inner.toWindow = {r.x() - v.bounds().x(), r.y() - v.bounds().y()};
    data.seen.push_back(seen);
    for (const auto& s : v.subviews()) visit(*s, inner);
    data.seen[at].end = static_cast<std::uint32_t>(data.seen.size());
  }

  // Whether a view lies beside the window or outside the boxes around it that clip. `beyond`: it
  // lies past an end of the list that clips it, where scrolling the list brings it.
  bool outOfView(const View& v, const Rect& r, const Down& down, bool& beyond) const {
    if (down.clippedAway) return true;
    if (r.width() > 0 && (r.maxX() <= w.minX() || r.minX() >= w.maxX())) return true;
    // Content below the window is read where a list scrolls it into view.
    if (r.height() > 0 && (r.maxY() <= w.minY() || r.minY() >= w.maxY()) && !down.inScroll) return true;
    // A view that clips to no area shows nothing (a notice strip folded to no height).
    if (v.clipsToBounds() && (r.width() <= 0 || r.height() <= 0)) return true;
    // Nor does a control of no area holding no words, and no finger meets it (a prompt's button
    // left unplaced); one whose words are drawn beside it still reads.
    if (kindCast<const Control>(&v) && (r.width() <= 0 || r.height() <= 0) && !holdsWords(v)) return true;
    if (down.clips && r.width() > 0 && (r.maxX() <= down.clipMinX || r.minX() >= down.clipMaxX)) return true;
    // A list that clips its content (rows scrolled past its top below a strip of the screen's
    // own) shows what it leaves less than a fingertip of in view no more than a bar does, unless
    // any of its words shows, as a person reads them (a drop-down row's subtitle).
    if (down.listClips && r.height() > 0 && r.width() > 0 && (r.minY() < down.listClip.minY() || r.maxY() > down.listClip.maxY())) {
      const double shown = std::max(0.0, std::min(r.maxY(), down.listClip.maxY()) - std::max(r.minY(), down.listClip.minY()));
      // Words of its own are read only where their middle shows, as the check sees them drawn.
      const bool ownWords = !trimmed(v.displayedText()).empty();
      if (ownWords ? !wordsShowWithin(v, down.listClip)
                   : !fingertipShows(shown, r.height()) && !wordsShowWithin(v, down.listClip)) {
        // What lies outside the content (a pull-down above it) comes into view only while pulled.
        beyond = down.listScrollsDown && r.maxY() > down.contentTop && r.minY() < down.contentBottom;
        return true;
      }
    }
    return false;
  }

  // What of a view is drawn, the part judged for covering, and whether it is touched as one.
  void place(Seen& seen, const View& v, const Rect& r, const Down& down) const {
    seen.clipped = down.scrolls ? r.intersection(down.drawn) : r;
    // A page holds blocks of text as a screen holds views: a panel over its foot leaves the rest of
    // it in view, as the blocks above the panel are drawn.
    seen.leaf = !dynamic_cast<const PageContent*>(&v) &&
                std::none_of(v.subviews().begin(), v.subviews().end(), [](const auto& s) { return !s->isHidden() && s->alpha() > 0.01; });
    // Covered where its shown part has its middle (a row half under a tool bar is judged by its
    // half in view); a view with no shown area (content a list scrolls into view) by its own.
    const Rect shown = (down.clips ? r.intersection(down.clip) : r).intersection(w);
    seen.judged = shown.width() > 0 && shown.height() > 0 ? shown : r;
    seen.inScroll = down.inScroll;
    seen.unit = seen.leaf || kindCast<const Control>(&v) || kindCast<const TableViewCell>(&v) ||
                kindCast<const CollectionViewCell>(&v);
  }

  // The clips, lists and touches a view hands down to what it holds.
  static void handDown(const View& v, const Rect& r, const Down& down, Down& inner) {
    inner.touches = down.touches && v.isUserInteractionEnabled();
    inner.inScroll = down.inScroll || kindCast<const ScrollView>(&v) != nullptr;
    if (v.clipsToBounds() || kindCast<const ScrollView>(&v)) {
      inner.drawn = down.scrolls ? down.drawn.intersection(r) : r;
      inner.scrolls = true;
    }
    if (auto* list = kindCast<const ScrollView>(&v); list && v.clipsToBounds()) {
      inner.listClip = down.listClips ? down.listClip.intersection(r) : r;
      inner.listClips = true;
      // A pager's pages and a strip's pictures lie beside it, turned by its own stroke; only what
      // a list scrolling up and down cuts away at its top or foot is brought in by scrolling it.
      const auto inset = list->contentInset();
      inner.listScrollsDown = list->isScrollEnabled() && !list->isPagingEnabled() &&
                              list->contentSize().height + inset.top + inset.bottom > list->bounds().height() + 1;
      inner.contentTop = r.y() - v.bounds().y() - inset.top;
      inner.contentBottom = r.y() - v.bounds().y() + list->contentSize().height + inset.bottom;
    }
    if (v.clipsToBounds()) {
      inner.clip = down.clips ? down.clip.intersection(r) : r;
      inner.clipMinX = down.clips ? std::max(down.clipMinX, r.minX()) : r.minX();
      inner.clipMaxX = down.clips ? std::min(down.clipMaxX, r.maxX()) : r.maxX();
      inner.clippedAway = down.clippedAway || r.width() <= 0 || r.height() <= 0;
      inner.clips = true;
    }
  }

  // What a view covers of the views laid before it, if anything.
  void layCover(const View& v, std::uint32_t at, const Seen& seen, const Down& inner) {
    using K = Cover::Kind;
    if (!seen.visible) return;
    if (std::find(modal.begin(), modal.end(), &v) != modal.end()) {
      // An alert takes every touch of the window, wherever what lies under it is.
      data.covers.push_back({at, Rect(-1e9, -1e9, 2e9, 2e9), K::Modal});
      return;
    }
    if (seen.clipped.isEmpty()) return;
    if (isBar(v)) {
      data.covers.push_back({at, barArea(v, seen.clipped), K::Bar});
    } else if (drawnOpaque(v)) {
      data.covers.push_back({at, seen.clipped, K::Opaque});
    } else if (inner.touches && turnsSpinner(v)) {
      data.covers.push_back({at, seen.clipped, K::Modal});
    } else if (inner.touches && isShade(v) && !holdsSpinner(v)) {
      // A dimmed shade hides what lies under it; a clear one (the cover that closes a menu) draws
      // nothing, so what lies under it still shows: seen, and no finger reaches it.
      data.covers.push_back({at, seen.clipped, drawsNothing(v) ? K::Modal : K::Shade});
    } else if (inner.touches && closesOnATapOutside(v) && (wholly(seen.clipped, w) || laidOverItsHost(v))) {
      // A clear cover that closes what it holds on a tap outside it, laid over the whole window
      // (a drop-down over the screen, bar included; a share panel) or over the whole of the view
      // it was laid in, in front of what that view holds (a row's menu over the row), takes
      // every touch meant for what lies under it, which still shows; what it holds lies over it
      // and is touched.
      data.covers.push_back({at, seen.clipped, K::Modal});
    }
  }
};

Sight::Sight(const View& window, const View* from, const std::vector<const View*>& aside, bool checked,
             const std::vector<const View*>& modal, const View* modalOutside, const std::vector<const View*>& above) {
  auto data = std::make_shared<Data>();
  data->checked = checked;
  data->modalOutside = modalOutside;
  const Rect w = window.bounds();
  Pass pass{*data, w, w.width() <= 0, aside, modal};
  // The window keeps its own coordinates.
  Down top{{-window.bounds().x(), -window.bounds().y()}, {}, {}, 0, 0, false, false, !window.isHidden() && window.alpha() > 0.01,
           window.isUserInteractionEnabled(), false, false, 0, kNone, 0, {}, false, false, 0, 0};
  const View* first = from;
  while (first && first->superview().get() != &window) first = first->superview().get();
  bool reached = first == nullptr;
  for (const auto& s : window.subviews()) {
    reached = reached || s.get() == first;
    if (reached) pass.visit(*s, top);
  }
  // The windows over this one come after all of it, in this window's coordinates.
  for (const View* other : above) {
    Down over = top;
    over.toWindow = {other->frame().x() - other->bounds().x() - window.frame().x() + window.bounds().x(),
                     other->frame().y() - other->bounds().y() - window.frame().y() + window.bounds().y()};
    over.visible = !other->isHidden() && other->alpha() > 0.01;
    over.touches = other->isUserInteractionEnabled();
    for (const auto& s : other->subviews()) pass.visit(*s, over);
  }
  data_ = std::move(data);
}

const Sight::Seen* Sight::find(const View& view) const {
  if (!data_) return nullptr;
  auto it = data_->index.find(&view);
  return it == data_->index.end() ? nullptr : &data_->seen[it->second];
}

// A busy indicator over the screen (a HUD, dimmed or not) takes every touch meant for what it lies
// over for as long as its spinner turns.
bool holdsSpinner(const View& v) {
  if (auto* spinner = kindCast<const ActivityIndicatorView>(&v); spinner && spinner->isAnimating() && !spinner->isHidden()) {
    return true;
  }
  for (const auto& s : v.subviews()) {
    if (holdsSpinner(*s)) return true;
  }
  return false;
}

bool Sight::visible(const View& view) const {
  const auto* seen = find(view);
  return seen ? seen->visible : view.isVisibleInTree();
}

bool Sight::over(const Seen& seen, const Cover& cover) const {
  const auto& front = data_->seen[cover.index];
  const auto at = static_cast<std::uint32_t>(&seen - data_->seen.data());
  const Point middle{seen.judged.midX(), seen.judged.midY()};
  switch (cover.kind) {
    case Cover::Kind::Bar: {
      // A bar lies over the content of a list scrolled under it; what a screen lays beside the bar
      // is laid out around it. What it leaves less than a fingertip of in view (half of it, for a
      // small one) is out of view; a person touches what is left beside the bar.
      if (!seen.inScroll || seen.judged.isEmpty() || !cover.area.intersects(seen.judged)) return false;
      const double above = std::max(0.0, std::min(cover.area.minY(), seen.judged.maxY()) - seen.judged.minY());
      const double below = std::max(0.0, seen.judged.maxY() - std::max(cover.area.maxY(), seen.judged.minY()));
      return !fingertipShows(std::max(above, below), seen.judged.height());
    }
    case Cover::Kind::Modal:
      // As a finger at the middle of what is touched as one (a control, a row) meets it.
      return (!seen.judged.isEmpty() && wholly(cover.area, seen.judged)) || (seen.unit && cover.area.contains(middle));
    default:
      break;
  }
  // A shade covers what lies wholly under it. An opaque view covers a view whose middle it hides
  // where it lies beside it in the same screen (a later sibling of it or of a view around it:
  // search results over a list); nested deeper, or laid over the screen from outside, it covers a
  // view holding others only when it hides the whole of it (the rest of a screen beside a small
  // panel is still seen, and judged view by view).
  // A panel or shade over its middle whose rest lies under other panels and shades laid after it (a
  // row's foot below a drop-down's panel, in the dimmed area under it): a finger meets one of them
  // wherever it shows.
  if ((cover.kind == Cover::Kind::Opaque || cover.kind == Cover::Kind::Shade) && !seen.judged.isEmpty() && cover.area.contains(middle) &&
      underPanels(seen, seen.judged)) {
    return true;
  }
  const bool beside = front.top == seen.top && (front.parent == kNone || front.parent < at);
  const bool whole = (cover.kind == Cover::Kind::Shade || (!seen.leaf && !beside)) && !seen.judged.isEmpty();
  if (whole) return wholly(cover.area, seen.judged);
  if (!cover.area.contains(middle)) return false;
  // A view holding others that a panel beside it leaves more than a fingertip of in view (a form's
  // row half under the bar of its save button) is judged view by view, as a finger touches what
  // of it shows beside the panel.
  if (!seen.leaf && cover.kind == Cover::Kind::Opaque) {
    for (const auto& band : bandsAround(seen.judged, cover.area)) {
      if (fingertipShows(band.height(), seen.judged.height()) && fingertipShows(band.width(), seen.judged.width())) return false;
    }
  }
  return true;
}

bool Sight::underPanels(const Seen& seen, const Rect& area) const {
  // What of the area no panel or shade laid after the view lies over yet.
  std::vector<Rect> left{area};
  for (const auto& panel : data_->covers) {
    if (left.empty()) break;
    const auto& by = data_->seen[panel.index];
    if (panel.index < seen.end || (panel.kind != Cover::Kind::Opaque && panel.kind != Cover::Kind::Shade) || (by.tree != 0 && by.tree != seen.tree)) {
      continue;
    }
    std::vector<Rect> next;
    for (const auto& part : left) {
      const Rect over = part.intersection(panel.area);
      if (over.isEmpty()) {
        next.push_back(part);
        continue;
      }
      // The part above and below the panel, and beside it within its height: apart from each other.
      const Rect bands[] = {Rect(part.minX(), part.minY(), part.width(), over.minY() - part.minY()),
                            Rect(part.minX(), over.maxY(), part.width(), part.maxY() - over.maxY()),
                            Rect(part.minX(), over.minY(), over.minX() - part.minX(), over.height()),
                            Rect(over.maxX(), over.minY(), part.maxX() - over.maxX(), over.height())};
      for (const auto& band : bands) {
        if (band.width() >= 1 && band.height() >= 1) next.push_back(band);
      }
    }
    // Too many pieces to follow: the view is taken as showing.
    if (next.size() > 64) return false;
    left = std::move(next);
  }
  return left.empty();
}

const View* Sight::coveredBy(const View& view) const {
  const auto* seen = find(view);
  if (!seen || !data_->checked || !seen->visible) return nullptr;
  if (seen->covered < 0) {
    seen->covered = 0;
    for (auto it = data_->covers.rbegin(); it != data_->covers.rend() && it->index >= seen->end; ++it) {
      const auto& front = data_->seen[it->index];
      if (it->kind == Cover::Kind::Modal || (front.tree != 0 && front.tree != seen->tree)) continue;
      if (!over(*seen, *it)) continue;
      seen->covered = 1;
      seen->coverer = front.view;
      break;
    }
  }
  if (seen->coverer || beneath_) return seen->coverer;
  return underModal(view);
}

const View* Sight::underModal(const View& view) const {
  const auto* seen = find(view);
  if (!seen || !data_->checked || !seen->visible) return nullptr;
  if (seen->modal < 0) {
    seen->modal = 0;
    // An alert drawn over the window from outside it: everything but the toasts lies under it.
    if (data_->modalOutside && seen->tree == 0) seen->modalCoverer = data_->modalOutside;
    // Toasts lie over every modal view.
    for (auto it = data_->covers.rbegin(); !seen->modalCoverer && seen->tree == 0 && it != data_->covers.rend() && it->index >= seen->end;
         ++it) {
      const auto& front = data_->seen[it->index];
      if (it->kind != Cover::Kind::Modal || front.tree != 0) continue;
      if (over(*seen, *it)) seen->modalCoverer = front.view;
    }
    seen->modal = seen->modalCoverer ? 1 : 0;
  }
  return seen->modalCoverer;
}

bool Sight::showsAt(const View& view, Point p) const {
  const auto* seen = find(view);
  if (!seen) return true;
  if (!seen->clipped.contains(p)) return false;
  for (auto it = data_->covers.rbegin(); it != data_->covers.rend() && it->index >= seen->end; ++it) {
    const auto& front = data_->seen[it->index];
    if (it->kind == Cover::Kind::Modal || (front.tree != 0 && front.tree != seen->tree)) continue;
    if (it->area.contains(p)) return false;
  }
  return true;
}

bool Sight::beyondListEnd(const View& view) const {
  const auto* seen = find(view);
  return seen && seen->visible && seen->out && seen->beyond;
}

bool Sight::shows(const View& view) const {
  const auto* seen = find(view);
  if (!seen) return view.isVisibleInTree();
  if (!seen->visible) return false;
  return !seen->out && !coveredBy(view);
}

// Texts of the views in sight, depth first.
std::vector<std::string> textsInSight(const std::shared_ptr<View>& root, const Sight& sight, const std::vector<Rect>& boxes) {
  std::vector<std::string> out;
  const auto underBox = [&boxes](const View& v) {
    const Rect at = v.convertRect(v.bounds(), nullptr);
    return std::any_of(boxes.begin(), boxes.end(), [&at](const Rect& box) { return box.contains({at.midX(), at.midY()}); });
  };
  std::function<void(const std::shared_ptr<View>&)> read = [&](const std::shared_ptr<View>& v) {
    if (!sight.shows(*v)) return;
    if (auto t = v->displayedText(); !t.empty() && !underBox(*v)) out.push_back(std::move(t));
    // A button's title is its text; its title label says it again.
    std::shared_ptr<View> title;
    if (auto b = kindCast<Button>(v)) title = b->titleLabel();
    for (const auto& s : v->subviews()) {
      if (s != title) read(s);
    }
  };
  read(root);
  return out;
}

std::vector<std::string> textsShown(const std::shared_ptr<View>& root, const Sight& sight) {
  std::vector<std::string> out;
  std::function<void(const std::shared_ptr<View>&)> read = [&](const std::shared_ptr<View>& v) {
    if (!sight.visible(*v)) return;
    if (auto t = trimmed(v->displayedText()); !t.empty()) out.push_back(std::move(t));
    for (const auto& s : v->subviews()) read(s);
  };
  read(root);
  return out;
}

// A view out of reach of touches (user interaction off) is no element whatever gestures it holds.
bool hasOwnTap(const View& view) {
  if (!view.isUserInteractionEnabled()) return false;
  for (const auto& g : view.gestureRecognizers()) {
    if (g->isEnabled() && kindCast<TapGestureRecognizer>(g)) return true;
  }
  return false;
}

// A plain control that acts on a touch (a grid item of a picture and a caption). Buttons, fields,
// switches and segments are read by kind; the pull-to-refresh control answers `refresh`.
bool isPlainControl(const View& view) {
  auto* control = kindCast<const Control>(&view);
  if (!control || kindCast<const RefreshControl>(&view)) return false;
  return control->actionCount(kAllEvents) > 0;
}

bool actsInTree(const std::shared_ptr<View>& root) {
  for (const auto& v : findViews<View>(root)) {
    if (!v->isUserInteractionEnabled()) continue;
    if (hasOwnTap(*v) || isPlainControl(*v) || kindCast<TextField>(v) || kindCast<TableView>(v) ||
        kindCast<CollectionView>(v)) {
      return true;
    }
    if (auto b = kindCast<Button>(v); b && b->actionCount(kAllEvents) > 0) return true;
  }
  return false;
}

// The name of a view that shows no words: what it says it is, else the picture it shows.
std::string nameWithoutWords(const std::shared_ptr<View>& view, const char* role) {
  if (!trimmed(accessibility::label(*view)).empty()) return "(" + std::string(role) + " " + trimmed(accessibility::label(*view)) + ")";
  std::shared_ptr<Image> picture;
  if (auto b = kindCast<Button>(view)) picture = b->currentImage() ? b->currentImage() : b->currentBackgroundImage();
  // Or the picture laid on it (a close cross in a picture view of its own).
  for (const auto& v : findViews<ImageView>(view)) {
    if (picture && !picture->name().empty()) break;
    if (v->isVisibleInTree() && v->shownImage() && !v->shownImage()->name().empty()) picture = v->shownImage();
  }
  if (picture && !picture->name().empty()) return "(" + std::string(role) + " " + picture->name() + ")";
  // A tapped picture (an advertisement banner's) goes by what it shows.
  for (const auto& v : findViews<ImageView>(view)) {
    if (!kindCast<Control>(view) && v->isVisibleInTree()) return "(picture)";
  }
  if (kindCast<ImageView>(view)) return "(picture)";
  // A clear control laid over words (a state bar's "更多状态") goes by the words under it; one laid
  // over things that act (the cover that closes a menu over the screen) is a shade.
  if (auto parent = view->superview(); parent && kindCast<Control>(view)) {
    std::vector<std::string> under;
    for (const auto& s : parent->subviews()) {
      if (s == view) break;
      const Rect f = s->frame();
      if (!s->isVisibleInTree() || !view->frame().contains({f.midX(), f.midY()})) continue;
      if (actsInTree(s)) return "(shade)";
      for (auto& t : visibleTexts(s)) under.push_back(std::move(t));
    }
    if (auto words = joinTexts(under, " "); !words.empty()) return words;
  }
  // A swatch of colour goes by its colour.
  if (auto colour = view->backgroundColor(); colour && colour->alpha > 0.5 && kindCast<Control>(view)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour->red8(), colour->green8(), colour->blue8());
    return "(" + std::string(role) + " " + hex + ")";
  }
  return "(" + std::string(role) + ")";
}

// The chosen one of a row of choices, as its screen states it: the view says it is the selected
// one, or it is a selected control beside unselected peers. What is drawn (an accent bar under one
// alone) is the witness's to compare with this, never a reason to print a mark.
static bool chosenInRow(const std::shared_ptr<View>& view) {
  if (view->isAccessibilitySelected()) return true;
  auto control = kindCast<Control>(view);
  auto parent = view->superview();
  if (!control || !control->isSelected() || !parent) return false;
  const Rect f = view->frame();
  long peers = 0;
  for (const auto& s : parent->subviews()) {
    if (s == view || !s->isVisibleInTree()) continue;
    auto peer = kindCast<Control>(s);
    if (!peer || hasOwnTap(*s) != hasOwnTap(*view) || std::abs(s->frame().y() - f.y()) >= 1 || s->frame().width() <= 0 ||
        s->displayedText().empty() != view->displayedText().empty()) {
      continue;
    }
    if (peer->isSelected()) return false;
    ++peers;
  }
  return peers > 0;
}

// A control ticked by its own chosen picture, one laid in it (a level's mark inside its button), or
// a chosen picture lying on it or beside it alone in its own box (the current one of a chooser's
// options, the chosen colour swatch).
static bool tickedBeside(const std::shared_ptr<View>& view) {
  if (drawsChosenPicture(*view)) return true;
  for (const auto& v : findViews<ImageView>(view)) {
    if (chosenPictureInSight(*v)) return true;
  }
  auto parent = view->superview();
  if (!parent) return false;
  long controls = 0;
  bool tick = false, onIt = false;
  for (const auto& s : parent->subviews()) {
    if (!s->isVisibleInTree()) continue;
    if (kindCast<Control>(s)) ++controls;
    auto picture = kindCast<ImageView>(s);
    if (!picture || !drawsChosenPicture(*picture)) continue;
    tick = true;
    const Rect f = s->frame();
    onIt = onIt || view->frame().contains({f.midX(), f.midY()});
  }
  if (onIt) return true;
  // A row or item carries the tick of its own box.
  for (auto v = parent; v; v = v->superview()) {
    if (kindCast<TableViewCell>(v) || kindCast<CollectionViewCell>(v)) return false;
  }
  return tick && controls == 1;
}

static bool dimmedInTree(const std::shared_ptr<View>& root) {
  for (const auto& v : findViews<View>(root)) {
    if (accessibility::isDimmed(*v) && v->isVisibleInTree()) return true;
  }
  return false;
}

// A picture of the row's own, not one inside a tap area of the row (the chosen picture of a
// strip, in sight or scrolled away), which marks that area.
template <class Draws>
static bool rowDraws(const std::shared_ptr<TableViewCell>& cell, Draws draws) {
  for (const auto& picture : findViews<View>(cell)) {
    if (!picture->isVisibleInTree() || !draws(*picture)) continue;
    bool inArea = false;
    for (auto v = std::static_pointer_cast<View>(picture); v && v != cell; v = v->superview()) inArea = inArea || hasOwnTap(*v);
    if (!inArea) return true;
  }
  return false;
}

// A ticked row: a check mark, or a tick of its own.
static bool rowTicked(const std::shared_ptr<TableViewCell>& cell) {
  if (!isTicked(cell)) return false;
  if (cell->accessoryType() == CellAccessory::Checkmark) return true;
  return rowDraws(cell, drawsChosenPicture);
}

// An item that can be ticked and is not: the empty circle in its tick's place.
static bool untickedInTree(const std::shared_ptr<View>& root) {
  for (const auto& v : findViews<View>(root)) {
    if (v->isVisibleInTree() && drawsUnchosenPicture(*v)) return true;
  }
  return false;
}

// A row drawn as the chosen one: a view of its own shows its selected state (the chosen
// account's mark); a list inside the row marks its own items.
static bool rowChosen(const std::shared_ptr<View>& v) {
  if (!v->isVisibleInTree()) return false;
  if (v->isAccessibilitySelected()) return true;
  // A list inside the row marks its own items, and a control its own element (the outlet's type
  // buttons in their row).
  for (const auto& s : v->subviews()) {
    if (!kindCast<ScrollView>(s) && !kindCast<Control>(s) && rowChosen(s)) return true;
  }
  return false;
}

std::vector<std::shared_ptr<View>> wordsUnder(const std::shared_ptr<View>& view) {
  std::vector<std::shared_ptr<View>> under;
  auto button = kindCast<Button>(view);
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

Marks marksOf(const std::shared_ptr<View>& view, Printed as, long segment) {
  Marks m;
  switch (as) {
    case Printed::Segment:
      if (auto seg = kindCast<SegmentedControl>(view)) m.chosen = segment == seg->selectedSegmentIndex();
      return m;
    case Printed::Tab:
      if (auto tab = kindCast<Control>(view)) m.chosen = tab->isSelected();
      return m;
    case Printed::Item:
      m.ticked = isTicked(view);
      m.tickable = !m.ticked && untickedInTree(view);
      return m;
    case Printed::Row:
      if (auto cell = kindCast<TableViewCell>(view)) {
        m.ticked = rowTicked(cell);
        m.tickable = !m.ticked && rowDraws(cell, drawsUnchosenPicture);
      }
      m.chosen = rowChosen(view);
      m.dimmed = dimmedInTree(view);
      return m;
    case Printed::Button: {
      m.ticked = tickedBeside(view);
      // Words it goes by that are drawn as the chosen state (a state chosen from the more menu) mark it.
      const auto under = wordsUnder(view);
      m.chosen = chosenInRow(view) || std::any_of(under.begin(), under.end(), [](const auto& v) { return v->isAccessibilitySelected(); });
      break;
    }
    case Printed::Area:
      // A tick picture laid on it (the chosen background's) ticks it as it ticks a row.
      m.ticked = isTicked(view);
      m.chosen = chosenInRow(view);
      break;
    case Printed::Control:
      m.chosen = chosenInRow(view);
      break;
  }
  m.dimmed = accessibility::isDimmed(*view);
  return m;
}

bool wordsLegible(const std::shared_ptr<View>& box) {
  auto over = [](Color under, Color c, double alpha) {
    const double a = std::clamp(alpha, 0.0, 1.0);
    return Color{c.red * a + under.red * (1 - a), c.green * a + under.green * (1 - a), c.blue * a + under.blue * (1 - a), 1};
  };
  auto top = box;
  while (auto up = top->superview()) top = up;
  bool labels = false;
  for (const auto& label : findViews<Label>(box)) {
    if (!label->isVisibleInTree() || trimmed(label->text()).empty()) continue;
    labels = true;
    const Rect placed = label->convertRect(label->bounds(), nullptr);
    // Words can be made out where any part of them can: a few places along the line.
    for (const double along : {0.1, 0.3, 0.5, 0.7, 0.9}) {
      const Point at{placed.minX() + placed.width() * along, placed.midY()};
      // What is drawn under the words there before them, in drawing order from the window down (the
      // screen shows through a clear fill), over white; words over a picture are taken as read.
      Color under = Color::whiteColor();
      bool overPicture = false;
      double wordsAlpha = 1;
      std::function<bool(const std::shared_ptr<View>&, double)> paint = [&](const std::shared_ptr<View>& v, double alpha) {
        if (v->isHidden()) return false;
        alpha *= v->alpha();
        if (v->convertRect(v->bounds(), nullptr).contains(at)) {
          if (auto fill = v->backgroundColor()) under = over(under, *fill, fill->alpha * alpha);
          auto* picture = kindCast<const ImageView>(v.get());
          if (v != label && ((picture && picture->image()) || v->layer().contents())) overPicture = true;
        }
        if (v == label) {
          wordsAlpha = alpha;
          return true;
        }
        for (const auto& s : v->subviews()) {
          if (paint(s, alpha)) return true;
        }
        return false;
      };
      paint(top, 1);
      if (overPicture) return true;
      const Color words = over(under, label->textColor(), label->textColor().alpha * wordsAlpha);
      if (contrastRatio(words, under) >= kLegibleContrast) return true;
    }
  }
  return !labels;
}

bool printedMarked(const std::string& label) {
  return label.rfind(kTicked, 0) == 0 || label.find(kChosen) != std::string::npos;
}

}  // namespace platform::screen::reading
