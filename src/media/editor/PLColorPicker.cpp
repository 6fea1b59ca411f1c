/*
 * Lays a palette of dots over a control's window, tracks the chosen one and hands its colour back
 * on closing. The owner creates the picker, sets the selected colour and selectionBlock, then
 * calls popFromView. A tap on a dot runs select, setSelectedIndex and dismiss in turn, and dismiss
 * calls the block before the fade. Dots are tied to palette positions by their view tags, so tags
 * and the order of colors_ must agree.
 */
#include "media/editor/PLColorPicker.h"

#include <algorithm>
#include <cmath>

#include "media/editor/PLRichTextEditor.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

using platform::Color;
using platform::Rect;

std::shared_ptr<PLColorPicker> PLColorPicker::initWithColors(std::vector<Color> colors) {
  // The constructor is private because other methods call shared_from_this, which needs a
  // shared_ptr that owns the picker.
  std::shared_ptr<PLColorPicker> picker(new PLColorPicker());
  picker->colors_ = std::move(colors);
  picker->setBackgroundColor(Color::clear());
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // Held weakly, since the picker holds the recognizer that holds this action.
  std::weak_ptr<PLColorPicker> weak = picker;
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->dismiss();
  });
  picker->addGestureRecognizer(tap);
  return picker;
}

std::shared_ptr<platform::Window> PLColorPicker::keyWindow() { return platform::Application::shared().keyWindow(); }

std::shared_ptr<platform::View> PLColorPicker::colorPanel() {
  if (!panel_) {
    const double n = static_cast<double>(colors_.size());
    // A gap before each dot and one after the last: six colours give 6 * 30 + 7 * 10 = 250.
    panel_ = std::make_shared<platform::View>(Rect(0, 0, n * kDot + (n + 1) * kGap, kPanelHeight));
    panel_->setBackgroundColor(panelColor());
    for (std::size_t i = 0; i < colors_.size(); ++i) panel_->addSubview(newColorItemWithColorAtIndex(static_cast<std::int64_t>(i)));
  }
  return panel_;
}

std::shared_ptr<platform::ImageView> PLColorPicker::selectionMarkView() {
  if (!mark_) {
    mark_ = std::make_shared<platform::ImageView>(Rect());
    auto image = platform::ImageCodec::named(kMarkImage);
    if (image) mark_->setImage(*image);
  }
  return mark_;
}

std::shared_ptr<platform::ImageView> PLColorPicker::arrowImageView() {
  if (!arrow_) arrow_ = std::make_shared<platform::ImageView>(newArrowImage({kArrowSide, kArrowSide}));
  return arrow_;
}

std::shared_ptr<platform::Image> PLColorPicker::newArrowImage(platform::Size size) {
  const double scale = platform::Screen::main().scale();
  auto image = std::make_shared<platform::Image>(platform::Image::pixelsFor(size.width, scale),
                                                 platform::Image::pixelsFor(size.height, scale), scale);
  const int w = image->pixelWidth();
  const int h = image->pixelHeight();
  // From the top corners to the middle of the bottom edge.
  for (int y = 0; y < h; ++y) {
    // Half the width of the filled row, measured at the row's middle. In an image of 20 by 20
    // pixels it falls from 9.75 in the top row to 0.25 in the bottom one.
    const double half = (w / 2.0) * (1.0 - (y + 0.5) / h);
    for (int x = 0; x < w; ++x) {
      if (std::fabs(x + 0.5 - w / 2.0) <= half) image->setPixel(x, y, panelColor());
    }
  }
  return image;
}

std::shared_ptr<platform::View> PLColorPicker::newColorItemWithColorAtIndex(std::int64_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return nullptr;
  // Dots repeat every 40, so index 2 starts at 10 + 2 * 40 = 90. The top offset of 7 centres a dot
  // of 30 in the panel of 44.
  auto dot = std::make_shared<platform::View>(Rect(kGap + static_cast<double>(index) * (kDot + kGap), 7, kDot, kDot));
  dot->setBackgroundColor(colors_[static_cast<std::size_t>(index)]);
  dot->layer().setCornerRadius(kDot / 2);
  dot->setClipsToBounds(true);
  dot->setTag(tagByIndex(index));
  // A dot shows no words: the reader names it by its colour, as the page is told it.
  platform::accessibility::setLabel(*dot, PLRichTextEditor::hexStringFromColor(colors_[static_cast<std::size_t>(index)]));
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  std::weak_ptr<PLColorPicker> weak = std::static_pointer_cast<PLColorPicker>(shared_from_this());
  std::weak_ptr<platform::View> weakDot = dot;
  tap->addAction([weak, weakDot](platform::GestureRecognizer&) {
    auto self = weak.lock();
    auto item = weakDot.lock();
    if (self && item) self->select(*item);
  });
  dot->addGestureRecognizer(tap);
  return dot;
}

// Asking for an item builds the panel if need be. An index outside the palette, such as -1,
// matches no tag and gives null.
std::shared_ptr<platform::View> PLColorPicker::itemAtIndex(std::int64_t index) {
  for (const auto& sub : colorPanel()->subviews()) {
    if (sub->tag() == tagByIndex(index)) return sub;
  }
  return nullptr;
}

// One mark view serves all dots. Unmarking takes it away only when it sits on this very item, so
// clearing an unmarked dot changes nothing.
void PLColorPicker::changeItem(const std::shared_ptr<platform::View>& item, bool marked) {
  if (!item) return;
  auto mark = selectionMarkView();
  if (marked) {
    // Two thirds of the dot, centred: a dot of 30 gets a mark of 20 at an offset of 5.
    const double side = item->frame().width() * 2 / 3;
    mark->setFrame(Rect((item->frame().width() - side) / 2, (item->frame().height() - side) / 2, side, side));
    item->addSubview(mark);
  } else if (mark->superview().get() == item.get()) {
    mark->removeFromSuperview();
  }
}

void PLColorPicker::setSelectedColorIndex(std::int64_t index) {
  // The old dot must be unmarked while selectedIndex_ still names it. An index outside the palette
  // is stored as well, but marks nothing.
  changeItem(itemAtIndex(selectedIndex_), false);
  selectedIndex_ = index;
  if (index >= 0 && static_cast<std::size_t>(index) < colors_.size()) changeItem(itemAtIndex(index), true);
}

void PLColorPicker::setSelectedIndex(std::int64_t index, bool dismissAfter) {
  setSelectedColorIndex(index);
  if (dismissAfter) dismiss();
}

void PLColorPicker::setSelectedColor(std::optional<Color> colour) {
  // An empty colour does not return here, so on a new picker it still replaces the initial index 0
  // with -1 and no dot is marked.
  if (colour && selectedColor_ && *colour == *selectedColor_) return;
  selectedColor_ = colour;
  std::int64_t found = -1;
  for (std::size_t i = 0; colour && i < colors_.size(); ++i) {
    if (colors_[i] == *colour) {
      found = static_cast<std::int64_t>(i);
      break;
    }
  }
  setSelectedColorIndex(found);
}

void PLColorPicker::select(const platform::View& dot) {
  const auto index = indexByTag(dot.tag());
  if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return;
  // Set directly and not through setSelectedColor, which would mark the first of two equal colours
  // instead of the tapped dot. It has to precede the next call, whose dismiss passes
  // selectedColor_ to the owner.
  selectedColor_ = colors_[static_cast<std::size_t>(index)];
  setSelectedIndex(index, true);
}

void PLColorPicker::popFromView(const std::shared_ptr<platform::View>& anchor) {
  if (!anchor) return;
  std::shared_ptr<platform::Window> window;
  for (const auto& candidate : platform::Application::shared().windows()) {
    if (candidate && anchor->isDescendantOf(*candidate)) {
      window = candidate;
      break;
    }
  }
  if (!window) return;
  setFrame(window->bounds());
  // The picker joins the window before the conversion below, which maps the anchor's frame into
  // the picker's own coordinates.
  window->addSubview(shared_from_this());
  const auto superview = anchor->superview();
  const Rect r = superview ? superview->convertRect(anchor->frame(), this) : anchor->frame();
  const double middle = r.x() + r.width() * 0.5;
  auto panel = colorPanel();
  const double width = panel->frame().width();
  // Centred over the anchor but at least 10 from the left edge. With the anchor's middle at 100
  // and a width of 250 the sum gives -25, so the panel starts at 10 while the arrow stays at 100.
  // The gap below the panel equals the arrow's height, so the arrow's tip meets the anchor's top.
  panel->setFrame(Rect(std::max(middle - width * 0.5, kGap), r.y() - kPanelHeight - kGap, width, kPanelHeight));
  addSubview(panel);
  arrowImageView()->setFrame(Rect(middle - kArrowSide / 2, panel->frame().maxY(), kArrowSide, kArrowSide));
  addSubview(arrowImageView());
  if (selectedIndex_ >= 0) changeItem(itemAtIndex(selectedIndex_), true);
  setAlpha(0);
  View::animate(kShowDuration, [this] { setAlpha(1); });
}

void PLColorPicker::dismiss() {
  // The owner hears once, however many taps arrive while the picker fades.
  if (closing_) return;
  // Not cleared again: a picker serves one showing, and a new one is made for the next.
  closing_ = true;
  if (selectionBlock) selectionBlock(selectedColor_);
  std::weak_ptr<View> weak = shared_from_this();
  View::animate(
      kHideDuration, [this] { setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}
