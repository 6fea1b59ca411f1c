#include "platform/ui/ScreenReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <set>

#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace platform::screen::reading {

namespace {

// The bars are translucent: what lies under them still shows.
bool drawnOpaque(const View& v) {
  if (dynamic_cast<const NavigationBar*>(&v) || dynamic_cast<const TabBar*>(&v)) return false;
  const auto c = v.backgroundColor();
  return v.alpha() >= 0.99 && c && c->alpha >= 0.99 && v.bounds().width() > 0 && v.bounds().height() > 0;
}

bool insideScrollView(const View& v) {
  for (auto s = v.superview(); s; s = s->superview()) {
    if (dynamic_cast<const ScrollView*>(s.get())) return true;
  }
  return false;
}

}  // namespace

std::set<std::string>& tickPictureNames() {
  static std::set<std::string> names;
  return names;
}

// A label as a person names it, without the marks the display adds.
std::string withoutMarks(std::string label) {
  const std::string tick = kTicked;
  if (label.size() > tick.size() && label.compare(0, tick.size(), tick) == 0) label.erase(0, tick.size());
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
  auto* picture = dynamic_cast<const ImageView*>(&view);
  return picture && picture->isAnimating() && !picture->animationImages().empty();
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
  auto lineChart = std::dynamic_pointer_cast<LineChartView>(view);
  return view->takesTouchesInTree() && !(lineChart && !lineChart->delegate());
}

// The screen a container shows (a tab's, a navigation's top), not following presentations.
std::shared_ptr<ViewController> shownScreen(std::shared_ptr<ViewController> c) {
  for (;;) {
    std::shared_ptr<ViewController> inner;
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(c)) inner = tab->selectedViewController();
    else if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) inner = nav->topViewController();
    if (!inner) return c;
    c = std::move(inner);
  }
}

// The views a screen laid in an alert beside the box the alert draws itself.
std::vector<std::shared_ptr<View>> alertContent(AlertController& alert) {
  std::vector<std::shared_ptr<View>> out;
  if (!alert.isViewLoaded()) return out;
  for (const auto& s : alert.view()->subviews()) {
    if (s != alert.alertBox()) out.push_back(s);
  }
  return out;
}

// Pages side by side (a paging list's other tabs) lie beside the window and are not seen; content
// below the window is, where a list scrolls it into view. A view is covered when an opaque view
// in front of it lies over the middle of what of it is in the window (search results over a list).
bool inSight(const View& view, const Sight& sight) {
  const Rect& w = sight.window;
  if (w.width() <= 0) return true;
  const Rect r = view.convertRect(view.bounds(), nullptr);
  if (r.width() > 0 && (r.maxX() <= w.minX() || r.minX() >= w.maxX())) return false;
  if (r.height() > 0 && (r.maxY() <= w.minY() || r.minY() >= w.maxY()) && !insideScrollView(view)) return false;
  // A view that clips to no area shows nothing (a notice strip folded to no height).
  if (view.clipsToBounds() && (r.width() <= 0 || r.height() <= 0)) return false;
  // What of it shows: in the window and inside every view around it that clips.
  Rect shown = r.intersection(w);
  for (auto clip = view.superview(); clip; clip = clip->superview()) {
    if (!clip->clipsToBounds()) continue;
    const Rect c = clip->convertRect(clip->bounds(), nullptr);
    if (c.width() <= 0 || c.height() <= 0) return false;
    if (r.width() > 0 && (r.maxX() <= c.minX() || r.minX() >= c.maxX())) return false;
    shown = shown.intersection(c);
  }
  // Covered where its shown part has its middle (a row half under a tool bar is judged by its
  // half in view); a view with no shown area (content a list scrolls into view) by its own middle.
  const Rect judged = shown.width() > 0 && shown.height() > 0 ? shown : r;
  const Point middle{judged.midX(), judged.midY()};
  const View* v = &view;
  while (v && v != sight.root) {
    auto parent = v->superview();
    if (!parent) break;
    const auto& subs = parent->subviews();
    auto it = std::find_if(subs.begin(), subs.end(), [v](const auto& s) { return s.get() == v; });
    if (it != subs.end()) {
      for (++it; it != subs.end(); ++it) {
        const auto& front = *it;
        if (!front->isVisibleInTree() || !drawnOpaque(*front)) continue;
        if (front->convertRect(front->bounds(), nullptr).contains(middle)) return false;
      }
    }
    v = parent.get();
  }
  return true;
}

// Texts of the views in sight, depth first.
std::vector<std::string> textsInSight(const std::shared_ptr<View>& root, const Sight& sight) {
  std::vector<std::string> out;
  std::function<void(const std::shared_ptr<View>&)> read = [&](const std::shared_ptr<View>& v) {
    if (!v->isVisibleInTree() || !inSight(*v, sight)) return;
    if (auto t = v->displayedText(); !t.empty()) out.push_back(std::move(t));
    // A button's title is its text; its title label says it again.
    std::shared_ptr<View> title;
    if (auto b = std::dynamic_pointer_cast<Button>(v)) title = b->titleLabel();
    for (const auto& s : v->subviews()) {
      if (s != title) read(s);
    }
  };
  read(root);
  return out;
}

// A view out of reach of touches (user interaction off) is no element whatever gestures it holds.
bool hasOwnTap(const View& view) {
  if (!view.isUserInteractionEnabled()) return false;
  for (const auto& g : view.gestureRecognizers()) {
    if (g->isEnabled() && std::dynamic_pointer_cast<TapGestureRecognizer>(g)) return true;
  }
  return false;
}

// A plain control that acts on a touch (a grid item of a picture and a caption). Buttons, fields,
// switches and segments are read by kind; the pull-to-refresh control answers `refresh`.
bool isPlainControl(const View& view) {
  auto* control = dynamic_cast<const Control*>(&view);
  if (!control || dynamic_cast<const RefreshControl*>(&view)) return false;
  return control->actionCount(kAllEvents) > 0;
}

// The name of a view that shows no words: what it says it is, else the picture it shows.
std::string nameWithoutWords(const std::shared_ptr<View>& view, const char* role) {
  if (!trimmed(accessibility::label(*view)).empty()) return "(" + std::string(role) + " " + trimmed(accessibility::label(*view)) + ")";
  std::shared_ptr<Image> picture;
  if (auto b = std::dynamic_pointer_cast<Button>(view)) picture = b->currentImage() ? b->currentImage() : b->currentBackgroundImage();
  // Or the picture laid on it (a close cross in a picture view of its own).
  for (const auto& v : findViews<ImageView>(view)) {
    if (picture && !picture->name().empty()) break;
    if (v->isVisibleInTree() && v->image() && !v->image()->name().empty()) picture = v->image();
  }
  if (picture && !picture->name().empty()) return "(" + std::string(role) + " " + picture->name() + ")";
  // A tapped picture (an advertisement banner's) goes by what it shows.
  for (const auto& v : findViews<ImageView>(view)) {
    if (!std::dynamic_pointer_cast<Control>(view) && v->isVisibleInTree()) return "(picture)";
  }
  if (std::dynamic_pointer_cast<ImageView>(view)) return "(picture)";
  // A clear control laid over words (a state bar's "更多状态") goes by the words under it.
  if (auto parent = view->superview(); parent && std::dynamic_pointer_cast<Control>(view)) {
    std::vector<std::string> under;
    for (const auto& s : parent->subviews()) {
      if (s == view) break;
      const Rect f = s->frame();
      if (!s->isVisibleInTree() || !view->frame().contains({f.midX(), f.midY()})) continue;
      for (auto& t : visibleTexts(s)) under.push_back(std::move(t));
    }
    if (auto words = joinTexts(under, " "); !words.empty()) return words;
  }
  // A swatch of colour goes by its colour.
  if (auto colour = view->backgroundColor(); colour && colour->alpha > 0.5 && std::dynamic_pointer_cast<Control>(view)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour->red8(), colour->green8(), colour->blue8());
    return "(" + std::string(role) + " " + hex + ")";
  }
  return "(" + std::string(role) + ")";
}

// The chosen one of a row of choices drawn by an underline (a state bar's accent bar under the
// state shown) or by its selected state beside unselected peers.
bool chosenInRow(const std::shared_ptr<View>& view) {
  if (view->isAccessibilitySelected()) return true;
  auto parent = view->superview();
  if (!parent) return false;
  const Rect f = view->frame();
  long peers = 0;
  bool selectedAlone = false;
  if (auto c = std::dynamic_pointer_cast<Control>(view)) selectedAlone = c->isSelected();
  bool underlined = false;
  for (const auto& s : parent->subviews()) {
    if (s == view || !s->isVisibleInTree()) continue;
    const bool peer = (std::dynamic_pointer_cast<Control>(s) != nullptr) == (std::dynamic_pointer_cast<Control>(view) != nullptr) &&
                      (hasOwnTap(*s) == hasOwnTap(*view)) && std::abs(s->frame().y() - f.y()) < 1 && s->frame().width() > 0 &&
                      !s->displayedText().empty() == !view->displayedText().empty();
    if (peer) {
      ++peers;
      if (auto c = std::dynamic_pointer_cast<Control>(s); c && c->isSelected()) selectedAlone = false;
      continue;
    }
    const Rect u = s->frame();
    const auto colour = s->backgroundColor();
    if (s->subviews().empty() && colour && colour->alpha > 0.5 && u.height() > 0 && u.height() <= 4 && u.width() >= f.width() / 3 &&
        u.width() < f.width() * 1.5 && u.midX() >= f.minX() && u.midX() < f.maxX() && std::abs(u.minY() - f.maxY()) <= 6) {
      underlined = true;
    }
  }
  return peers > 0 && (underlined || selectedAlone);
}

// A control ticked by a tick picture lying on it or beside it alone in its own box (the current
// one of a chooser's options, the chosen colour swatch).
bool tickedBeside(const std::shared_ptr<View>& view) {
  auto parent = view->superview();
  if (!parent) return false;
  long controls = 0;
  bool tick = false, onIt = false;
  for (const auto& s : parent->subviews()) {
    if (!s->isVisibleInTree()) continue;
    if (std::dynamic_pointer_cast<Control>(s)) ++controls;
    auto picture = std::dynamic_pointer_cast<ImageView>(s);
    if (!picture || !picture->image() || !tickPictureNames().count(picture->image()->name())) continue;
    tick = true;
    const Rect f = s->frame();
    onIt = onIt || view->frame().contains({f.midX(), f.midY()});
  }
  if (onIt) return true;
  // A row or item carries the tick of its own box.
  for (auto v = parent; v; v = v->superview()) {
    if (std::dynamic_pointer_cast<TableViewCell>(v) || std::dynamic_pointer_cast<CollectionViewCell>(v)) return false;
  }
  return tick && controls == 1;
}

bool dimmedInTree(const std::shared_ptr<View>& root) {
  for (const auto& v : findViews<View>(root)) {
    if (accessibility::isDimmed(*v) && v->isVisibleInTree()) return true;
  }
  return false;
}

}  // namespace platform::screen::reading
