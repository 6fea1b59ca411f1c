#include "platform/ui/ScreenLegibility.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TabBar.h"

namespace platform::screen {
namespace {

// Below this ratio a text is taken as unreadable (white on white is 1).
constexpr double kLegible = 1.5;

double luminance(Color c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

std::string hex(Color c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.red8(), c.green8(), c.blue8());
  return out;
}

// What lies under a text: the colour of the nearest view around it drawn solid, over the window's
// white; unknown (nothing judged) where a picture may lie under it.
std::optional<Color> colourUnder(const View& text) {
  for (const View* v = &text; v; v = v->superview().get()) {
    if (v->layer().contents()) return std::nullopt;
    if (auto* b = dynamic_cast<const Button*>(v); b && (b->currentBackgroundImage() || b->currentImage())) return std::nullopt;
    // A picture laid earlier beside it, under its middle.
    if (auto parent = v->superview()) {
      const Rect f = v->frame();
      for (const auto& s : parent->subviews()) {
        if (s.get() == v) break;
        auto* picture = dynamic_cast<const ImageView*>(s.get());
        if (picture && !s->isHidden() && picture->shownImage() && s->frame().contains({f.midX(), f.midY()})) return std::nullopt;
      }
    }
    if (const auto c = v->backgroundColor(); c && c->alpha >= 0.5) return c;
  }
  return Color::whiteColor();
}

// The bar drawn after the view that lies over its middle, if any.
const View* barOver(const View& view) {
  const Rect r = view.convertRect(view.bounds(), nullptr);
  const Point middle{r.midX(), r.midY()};
  const View* found = nullptr;
  // Bars are the navigation and tab bars of the containers around the view, laid after its screen.
  for (auto up = view.superview(); up && !found; up = up->superview()) {
    bool past = false;
    for (const auto& s : up->subviews()) {
      if (view.isDescendantOf(*s)) {
        past = true;
        continue;
      }
      if (!past || s->isHidden()) continue;
      if ((std::dynamic_pointer_cast<NavigationBar>(s) || std::dynamic_pointer_cast<TabBar>(s)) &&
          s->convertRect(s->bounds(), nullptr).contains(middle)) {
        found = s.get();
        break;
      }
    }
  }
  return found;
}

}  // namespace

double contrastRatio(Color a, Color b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> unreadableTexts(const std::shared_ptr<View>& root, const reading::Sight& sight,
                                         const std::string& where) {
  std::vector<std::string> out;
  if (!root) return out;
  for (const auto& v : findViews<Label>(root)) {
    const auto text = reading::trimmed(v->text());
    if (text.empty() || !sight.shows(*v)) continue;
    if (const auto* bar = barOver(*v)) {
      out.push_back("hidden: \"" + text + "\" lies under " + reading::className(*bar) + " in " + where);
      continue;
    }
    const auto under = colourUnder(*v);
    if (!under || v->attributedText().size() > 0) continue;
    if (const double ratio = contrastRatio(v->textColor(), *under); ratio < kLegible) {
      char figure[16];
      std::snprintf(figure, sizeof figure, "%.2f", ratio);
      out.push_back("illegible: \"" + text + "\" " + hex(v->textColor()) + " on " + hex(*under) + " (contrast " + figure + ") in " + where);
    }
  }
  return out;
}

}  // namespace platform::screen
