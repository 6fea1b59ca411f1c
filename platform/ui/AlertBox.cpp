/*
 * Builds and measures the pieces of an alert or sheet, keeping no state between calls. The
 * vertical position runs through them: makeAlertBox lays the words and reports where they end,
 * layAlertButtons goes on from a given top and reports the final height, and placeAlertBox turns
 * that height into frames on the screen. The caller adds the returned button parts to the box and
 * sets its frame.
 */
#include "platform/ui/AlertBox.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform {

AlertBox makeAlertBox(double width, const std::string& title, const std::string& message, bool sheet) {
  // The box starts with no height, as that is known only once the buttons are laid; 16 is the
  // margin above the first label.
  AlertBox out{std::make_shared<View>(Rect(0, 0, width, 0)), 16};
  out.view->setBackgroundColor(Color::white(0.97));
  out.view->layer().setCornerRadius(12);
  // A sheet's words are small and grey, as they tell what its buttons choose among; an alert's
  // title is its headline.
  const Color words = sheet ? kSheetWordsColour : Color::black();
  auto addLabel = [&](const std::string& text, const Font& font) {
    if (text.empty()) return;
    auto l = std::make_shared<Label>();
    l->setText(text);
    l->setFont(font);
    l->setTextColor(words);
    l->setNumberOfLines(0);
    l->setTextAlignment(TextAlignment::Center);
    const Size s = l->sizeThatFits({width - 32, 0});
    l->setFrame(Rect(16, out.bottom, width - 32, s.height));
    out.view->addSubview(l);
    // A title 20 high at 16 moves the bottom to 40, where the message starts; with both texts
    // empty it stays at 16.
    out.bottom += s.height + 4;
  };
  addLabel(title, Font::boldSystem(sheet ? 13 : 17));
  addLabel(message, Font::system(13));
  return out;
}

double alertBoxWidth(const Rect& screen, bool sheet) { return sheet ? screen.width() - 16 : 270; }

SheetCancelBox makeSheetCancelBox(double width, const std::string& title) {
  // Empty texts borrow just the box's look; the zero height it comes with is replaced on the next
  // line.
  SheetCancelBox out{makeAlertBox(width, "", "", true).view, std::make_shared<Button>(ButtonType::System, Rect(0, 0, width, kAlertButtonHeight))};
  out.view->setFrame(Rect(0, 0, width, kAlertButtonHeight));
  out.button->setTitle(title);
  out.button->titleLabel()->setFont(Font::boldSystem(out.button->titleLabel()->font().pointSize));
  out.view->addSubview(out.button);
  return out;
}

// With three buttons and cancel at 0 the order is 1, 2, 0; an alert of two with cancel at 1 gives
// 1, 0. A cancel index out of range counts as none, leaving the order as it was.
std::vector<std::size_t> shownButtonOrder(std::size_t count, long cancel, bool sheet) {
  std::vector<std::size_t> order;
  const bool cancelFirst = !sheet && count == 2;
  const bool hasCancel = cancel >= 0 && static_cast<std::size_t>(cancel) < count;
  if (hasCancel && cancelFirst) order.push_back(static_cast<std::size_t>(cancel));
  for (std::size_t i = 0; i < count; ++i) {
    if (!hasCancel || i != static_cast<std::size_t>(cancel)) order.push_back(i);
  }
  if (hasCancel && !cancelFirst) order.push_back(static_cast<std::size_t>(cancel));
  return order;
}

namespace {

// Drawn over a button's edge; it takes no touch, so each button keeps its whole room.
std::shared_ptr<View> hairline(const Rect& frame) {
  auto line = std::make_shared<View>(frame);
  line->setBackgroundColor(Color::rgb255(200, 199, 204));
  line->setUserInteractionEnabled(false);
  return line;
}

}  // namespace

// The titles must already be in shown order, and cancelApart is a position in that order.
AlertButtons layAlertButtons(double width, double top, const std::vector<std::string>& titles, bool sheet, long cancelApart) {
  AlertButtons out;
  const bool sideBySide = !sheet && titles.size() == 2;
  const double half = width / 2;
  double y = top;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // The cancel button joins buttons, which keeps them matched to titles by index, but not parts,
    // and y does not advance, so the box's height leaves it out.
    if (sheet && static_cast<long>(i) == cancelApart) {
      auto made = makeSheetCancelBox(width, titles[i]);
      out.cancelBox = made.view;
      out.buttons.push_back(made.button);
      continue;
    }
    const Rect frame = sideBySide ? Rect(half * static_cast<double>(i), y, half, kAlertButtonHeight) : Rect(0, y, width, kAlertButtonHeight);
    auto b = std::make_shared<Button>(ButtonType::System, frame);
    b->setTitle(titles[i]);
    out.parts.push_back(b);
    out.buttons.push_back(b);
    // A hairline above each row parts it from the words or the row above.
    if (!sideBySide || i == 0) out.parts.push_back(hairline(Rect(0, y, width, 0.5)));
    // A pair shares one row, so y moves once, after the second. From a top of 60, a pair ends at
    // 104 and a stack of three at 192.
    if (!sideBySide || i == 1) y += kAlertButtonHeight;
  }
  if (sideBySide) {
    // Drawn over the left button's edge; it takes no touch, so each button keeps its whole half.
    out.parts.push_back(hairline(Rect(half - 0.5, top, 0.5, kAlertButtonHeight)));
  }
  out.bottom = y;
  return out;
}

// On a screen 480 high, a sheet's cancel box starts at 480 - 10 - 44 = 426; the gap of 8 puts the
// main box's foot at 418, so a box 100 high starts at 318.
AlertPlace placeAlertBox(const Rect& screen, double width, double height, bool sheet, bool cancelApart) {
  const double x = (screen.width() - width) * 0.5;
  if (!sheet) return {Rect(x, (screen.height() - height) * 0.5, width, height), Rect()};
  AlertPlace out;
  double bottom = screen.height() - 10;
  if (cancelApart) {
    out.cancelBox = Rect(x, bottom - kAlertButtonHeight, width, kAlertButtonHeight);
    bottom -= kAlertButtonHeight + kSheetCancelGap;
  }
  out.box = Rect(x, bottom - height, width, height);
  return out;
}

}  // namespace platform
