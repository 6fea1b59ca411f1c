/*
 * Lays out a chat text, fits the view's frame to it, draws it and opens its links on touch.
 * setOriginString builds the content and measures it in a very tall box; draw and the touch
 * methods share a second layout, which drawnFrame makes and keeps in ctFrame_. A touch becomes a
 * character index, the index a link range in changingRange with its address in willJumpUrl, and
 * touchEnded acts on the two. Layout y grows upwards and view y downwards, so drawing and hit
 * testing both flip it.
 */
#include "chat/screens/CTView.h"

#include <algorithm>
#include <cmath>

#include "chat/MZQuickReplyService.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"

CTView::CTView() : CTView(platform::Rect()) {}

CTView::CTView(platform::Rect frame) : platform::View(frame) { setUp(); }

void CTView::setUp() {
  setUserInteractionEnabled(true);
  setBackgroundColor(platform::Color::clear());
}

// Runs on each change of parent, so the guard below keeps a second pair of recognisers from being
// added.
void CTView::didMoveToSuperview() {
  platform::View::didMoveToSuperview();
  // The recognisers need the view as a shared object, which it is not yet while it is made.
  if (!gestureRecognizers().empty()) return;
  auto press = std::make_shared<platform::LongPressGestureRecognizer>();
  // Both actions reach the view through the recogniser instead of capturing it, so they hold no
  // reference that would keep the view alive.
  press->addAction([](platform::GestureRecognizer& g) {
    auto view = std::dynamic_pointer_cast<CTView>(g.view());
    if (view && g.state() == platform::GestureRecognizer::State::Began) view->longPressBegan();
  });
  addGestureRecognizer(press);
  // A tap is the finger down and up at one place.
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([](platform::GestureRecognizer& g) {
    auto view = std::dynamic_pointer_cast<CTView>(g.view());
    if (!view) return;
    view->touchBegan(g.locationInView(view.get()));
    view->touchEnded();
  });
  addGestureRecognizer(tap);
}

// The colours are set before the text because setOriginString builds the content with nomalColor
// and urlColor. touchColor is read later, when drawnFrame lays out a highlighted link.
void CTView::setNomalColor(std::optional<platform::Color> nomal, std::optional<platform::Color> url,
                           std::optional<platform::Color> touch, const std::optional<std::string>& text) {
  nomalColor = nomal.value_or(platform::Color::black());
  urlColor = url.value_or(platform::Color::rgb(0, 0, 1));
  touchColor = touch.value_or(platform::Color::redColor());
  setOriginString(text);
}

void CTView::setOriginString(const std::optional<std::string>& text) {
  originalStr = text;
  // The kept layout and the highlighted range hold positions in the old text, so both go before
  // the new text is built.
  ctFrame_.reset();
  changingRange = {};
  if (!text || text->empty()) {
    content = CTDisplayedText{};
    auto f = frame();
    // The height stays as it was. A later text is laid out in the frame's width at that time, so a
    // caller reusing the view sets the width again first.
    f.size.width = 1;
    setFrame(f);
    return;
  }
  content = CTDisplayedText::build(*text, {font, nomalColor, urlColor});
  // Width and height come from one layout: both are measured at the frame's present width.
  const auto layout = measure();
  auto f = frame();
  f.size = {contentWidth(layout), contentHeight(layout)};
  setFrame(f);
}

// Only the frame's width breaks the lines; the box is tall enough that its height does not limit a
// chat text.
platform::TextFrame CTView::measure() const {
  return platform::TextFrame::layout(content.attributed(), font, {frame().width(), kMeasureHeight});
}

double CTView::getContentHeight() { return contentHeight(measure()); }

double CTView::getContentWidth() { return contentWidth(measure()); }

// Also stores realHeight, which drawing needs, so it must run before drawnFrame. The last line's
// origin is measured from the box's bottom: at y 999960.4 with descent 3.8 the height is 1000001 -
// 999960 + 3 = 44. A taller frame keeps its height, and without lines realHeight stays unchanged.
double CTView::contentHeight(const platform::TextFrame& layout) {
  if (layout.lines().empty()) return std::trunc(frame().height());
  const auto& last = layout.lines().back();
  realHeight = kMeasureHeight + 1 - std::trunc(last.origin.y) + std::trunc(last.descent);
  return std::trunc(std::max(realHeight, frame().height()));
}

// A single line narrows the view to the sum of its run widths, capped at the present width.
// Several lines, or none, keep that width.
double CTView::contentWidth(const platform::TextFrame& layout) const {
  if (layout.lines().size() != 1) return frame().width();
  double width = 0;
  for (const auto& run : layout.lines().front().runs) width += run.width;
  return std::min(width, frame().width());
}

// Lays out on first need and keeps the result for later touches. The highlight colour is part of
// the layout, so whatever changes changingRange must also reset ctFrame_.
const platform::TextFrame& CTView::drawnFrame() const {
  if (!ctFrame_) {
    ctFrame_ = platform::TextFrame::layout(content.attributed(changingRange, touchColor), font,
                                           {frame().width(), realHeight + kDrawExtra});
  }
  return *ctFrame_;
}

void CTView::draw(platform::Canvas& canvas) const {
  platform::View::draw(canvas);
  if (!originalStr || originalStr->empty()) return;
  // Each drawing lays out anew, so a width, font or touch colour changed since the last layout
  // takes effect.
  ctFrame_.reset();
  const auto& layout = drawnFrame();
  const auto b = bounds();
  const double boxHeight = realHeight + kDrawExtra;
  // The box is vertically centred on the text's height; its y grows upwards.
  const double top = b.y() + (b.height() - realHeight) / 2;
  // With bounds 60 high from y 0 and realHeight 44, top is 8 and the box is 54 high, so a baseline
  // at box y 40 lands at view y 8 + 54 - 40 = 22.
  auto viewY = [&](double boxY) { return top + boxHeight - boxY; };
  for (const auto& line : layout.lines()) {
    const double baseline = viewY(line.origin.y);
    for (const auto& run : line.runs) {
      const double x = b.x() + line.origin.x + run.x;
      if (run.placeholder) {
        auto name = run.attributes.find("imageName");
        if (name == run.attributes.end()) continue;
        auto picture = platform::ImageCodec::named(name->second);
        if (!picture) continue;
        // The picture's lower edge lies 2 points under the line's descent: with the baseline at
        // view y 22 and a descent of 4 it is at 28, and the picture spans 10 to 28.
        const double bottom = viewY(line.origin.y - line.descent - 2);
        canvas.drawImage(**picture, platform::Rect(x, bottom - CTDisplayedText::kPictureWidth, CTDisplayedText::kPictureWidth,
                                                   CTDisplayedText::kPictureWidth));
        continue;
      }
      // The laid-out run points back by index to the attributed run that holds its font, colour
      // and underline.
      const auto& source = layout.text().at(run.runIndex);
      const auto& runFont = source.font ? *source.font : font;
      const auto color = source.color.value_or(nomalColor);
      const std::string text =
          content.utf8({run.location, run.length});
      canvas.drawText(text, platform::Rect(x, baseline - platform::TextFrame::ascent(runFont), run.width,
                                           platform::TextFrame::ascent(runFont) + platform::TextFrame::descent(runFont)),
                      runFont, color);
      if (source.underline) canvas.fillRect(platform::Rect(x, baseline + 1, run.width, 1), color);
    }
  }
}

// Takes the first line whose baseline plus the tolerance reaches down to the touch. With baselines
// at 20 and 40, a touch at y 27 passes the first line (27 > 25) and takes the second. No upper
// limit is tested, so a touch above the first line counts as on it.
long CTView::characterIndexAt(platform::Point at) {
  if (!originalStr || originalStr->empty()) return -1;
  const auto& layout = drawnFrame();
  const double boxHeight = layout.box().height;
  for (const auto& line : layout.lines()) {
    if (line.origin.x > at.x) continue;
    if (at.y > boxHeight - line.origin.y + kTouchTolerance) continue;
    return static_cast<long>(layout.indexNearest(line, at.x - line.origin.x)) - 1;
  }
  return -1;
}

void CTView::unhighlight() {
  if (changingRange.empty()) return;
  changingRange = {};
  ctFrame_.reset();
}

// The anchor goes first because its address is htmlUrl and not the words on show; a plain link's
// address is its own displayed text. An index of -1 lies in no range and changes nothing.
void CTView::tryHighlight(long index) {
  if (content.htmlRange.contains(index)) {
    changingRange = content.htmlRange;
    willJumpUrl = content.htmlUrl;
  } else {
    for (const auto& r : content.urlRangeArr) {
      if (r.end() <= content.text.size() && r.contains(index)) {
        changingRange = r;
        willJumpUrl = content.utf8(r);
        break;
      }
    }
  }
  if (!changingRange.empty()) ctFrame_.reset();
}

void CTView::touchBegan(platform::Point at) {
  willJumpUrl.clear();
  tryHighlight(characterIndexAt(at));
}

void CTView::touchMoved(platform::Point at) {
  const auto index = characterIndexAt(at);
  // Inside the same link the highlight, its layout and willJumpUrl all stay valid. Leaving it
  // clears them, so a finger lifted beside the links opens nothing.
  if (!changingRange.empty() && changingRange.contains(index)) return;
  unhighlight();
  willJumpUrl.clear();
  tryHighlight(index);
}

// unhighlight empties the range but leaves willJumpUrl, so the address can still be read after it.
void CTView::touchEnded() {
  if (changingRange.empty()) return;
  unhighlight();
  std::string url = willJumpUrl;
  if (url.find("http://") == std::string::npos && url.find("https://") == std::string::npos) url = "http://" + url;
  if (urlJumpBlock) {
    urlJumpBlock(url);
  } else {
    platform::Application::shared().openURL(url);
  }
}

void CTView::touchesCancelled() { unhighlight(); }

void CTView::longPressBegan() {
  becomeFirstResponder();
  // Drops a link under the finger, so that a touchEnded following the long press finds no range
  // and opens nothing.
  unhighlight();
  auto& menu = platform::MenuController::shared();
  // The shared menu can outlive this view, so its items hold it weakly and do nothing once it is
  // gone.
  std::weak_ptr<CTView> weak = std::static_pointer_cast<CTView>(shared_from_this());
  // No report item: the platform has no call for it, and a menu must not claim a report that
  // was never sent.
  menu.setMenuItems({{kCopyItem,
                      [weak] {
                        if (auto self = weak.lock()) self->copy();
                      }},
                     {kQuickReplyItem, [weak] {
                        if (auto self = weak.lock()) self->quickReply();
                      }}});
  menu.setTargetRect(frame(), superview());
  menu.setMenuVisible(true, true);
}

// Copies the original text, with its emoticon codes and anchor tags, not the displayed form.
void CTView::copy() { platform::Pasteboard::general().setString(originalStr); }

void CTView::quickReply() {
  // The callback captures nothing of the view, so the result is shown even if the view has gone by
  // then.
  MZQuickReplyService::addReply(originalStr, {[](platform::Result<void> added) {
                                                if (added) {
                                                  MZServiceEnvironment::showToast(kQuickReplyAdded);
                                                } else {
                                                  MZErrorToast::show(added.error());
                                                }
                                              },
                                              "quick reply from a chat text"});
}

std::string CTView::displayedText() const {
  if (!originalStr || originalStr->empty()) return {};
  return content.utf8({0, content.text.size()});
}
