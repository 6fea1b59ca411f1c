#include "platform/ui/ScreenPicture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace platform::screen {
namespace {

// An alert or action sheet drawn as an alert controller draws its own: a dimmed window, a box
// with the title and message, what the screen laid in it, then its buttons.
struct Box {
  std::string title, message;
  const View* content;  // the alert or sheet, whose subviews the screen laid
  std::vector<std::string> buttons;
  bool sheet;
};

void drawBox(Canvas& canvas, const Rect& screen, const Box& box) {
  canvas.fillRect(screen, Color::white(0, 0.4));
  const double w = box.sheet ? screen.width() - 20 : 270;
  auto panel = std::make_shared<View>(Rect(0, 0, w, 0));
  panel->setBackgroundColor(Color::white(0.97));
  panel->layer().setCornerRadius(12);
  double y = 16;
  auto addLabel = [&](const std::string& text, const Font& font) {
    if (text.empty()) return;
    auto l = std::make_shared<Label>();
    l->setText(text);
    l->setFont(font);
    l->setNumberOfLines(0);
    l->setTextAlignment(TextAlignment::Center);
    const Size s = l->sizeThatFits({w - 32, 0});
    l->setFrame(Rect(16, y, w - 32, s.height));
    panel->addSubview(l);
    y += s.height + 4;
  };
  addLabel(box.title, Font::boldSystem(17));
  addLabel(box.message, Font::system(13));
  // What the screen laid in it keeps its place, below the words.
  const double contentTop = y;
  double contentBottom = y;
  for (const auto& s : box.content->subviews()) {
    if (!s->isHidden()) contentBottom = std::max(contentBottom, contentTop + s->frame().maxY());
  }
  y = contentBottom + 12;
  const bool sideBySide = !box.sheet && box.buttons.size() == 2;
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    const double bw = sideBySide ? w / 2 : w;
    auto b = std::make_shared<Button>(ButtonType::System, Rect(sideBySide ? bw * static_cast<double>(i) : 0, y, bw, 44));
    b->setTitle(box.buttons[i]);
    b->layoutIfNeeded();
    panel->addSubview(b);
    if (!sideBySide || i + 1 == box.buttons.size()) y += 44;
  }
  const double x = (screen.width() - w) * 0.5;
  const double top = box.sheet ? screen.height() - y - 10 : (screen.height() - y) * 0.5;
  panel->setFrame(Rect(x, top, w, y));
  panel->layoutIfNeeded();
  canvas.save();
  canvas.translate(x, top);
  panel->renderInto(canvas);
  canvas.translate(0, contentTop);
  for (const auto& s : box.content->subviews()) {
    canvas.save();
    canvas.translate(s->frame().x() - s->bounds().x(), s->frame().y() - s->bounds().y());
    s->renderInto(canvas);
    canvas.restore();
  }
  canvas.restore();
}

}  // namespace

std::shared_ptr<Image> screenPicture(const Window& window) {
  auto image = window.renderImage();
  std::vector<Box> boxes;
  // Oldest first, as the newest lies in front: alert views, then action sheets, as a button press
  // finds the one in front.
  for (const auto& a : AlertView::visibleAlertViews()) boxes.push_back({a->title(), a->message(), a.get(), a->buttonTitles(), false});
  for (const auto& s : ActionSheet::visibleActionSheets()) boxes.push_back({s->title(), "", s.get(), s->buttonTitles(), true});
  if (boxes.empty()) return image;
  Canvas canvas(*image);
  const Rect screen = window.bounds();
  for (const auto& box : boxes) drawBox(canvas, screen, box);
  return image;
}

}  // namespace platform::screen
