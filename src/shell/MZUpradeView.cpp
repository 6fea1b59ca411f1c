/*
 * Builds and lays out the upgrade prompt and reports which button was tapped. make() creates the
 * views and their actions; the caller then sets the texts, calls viewLayout() to compute the
 * frames from the message and the button count, and calls show(). A tap goes to the delegate
 * first, then to the block with a code, and then usually fades the prompt out. The frame's width
 * is an input to the layout, while its height and vertical place are results of it.
 */
#include "shell/MZUpradeView.h"

#include <cmath>
#include <vector>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

// One state made of both bits, styled alongside the normal state.
constexpr std::uint32_t kHighlightedSelected = platform::kStateHighlighted | platform::kStateSelected;
const platform::Color kRule = platform::Color::rgb255(232, 233, 235);
const platform::Color kButtonGrey = platform::Color::rgb255(85, 85, 85);
const platform::Color kRed = platform::Color::rgb255(255, 80, 80);

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Gives one part more than there are separators: "a;b" gives two, "a;" gives "a" and an empty
// part, and an empty text gives one empty part.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(';'); at != std::string::npos; at = text.find(';', start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

void styleButton(platform::Button& button, const std::optional<std::string>& title, platform::Color color,
                 platform::Font font) {
  for (auto state : {static_cast<std::uint32_t>(platform::kStateNormal), kHighlightedSelected}) {
    button.setTitle(title, state);
    button.setTitleColor(color, state);
  }
  button.titleLabel()->setFont(std::move(font));
  button.setBackgroundColor(platform::Color::clear());
}

double maxY(const platform::Rect& r) { return r.origin.y + r.size.height; }

}  // namespace

std::shared_ptr<MZUpradeView> MZUpradeView::make(platform::Rect frame, long buttons) {
  // The constructor is private, so std::make_shared cannot reach it. build() is a separate step
  // because shared_from_this() does not work until a shared_ptr owns the view.
  std::shared_ptr<MZUpradeView> view(new MZUpradeView(frame));
  view->buttonNum = buttons;
  view->build();
  return view;
}

void MZUpradeView::build() {
  const auto screen = platform::Screen::main().bounds();
  titleLabel->setFont(platform::Font::boldSystem(16));
  titleLabel->setTextColor(platform::Color::black());
  titleLabel->setBackgroundColor(platform::Color::clear());
  titleLabel->setTextAlignment(platform::TextAlignment::Center);
  addSubview(titleLabel);
  topLine->setBackgroundColor(kRule);
  addSubview(topLine);
  scrollView->setFrame({20, 0, frame().size.width, screen.size.height / 2});
  addSubview(scrollView);
  messageLabel->setFont(platform::Font::system(14));
  messageLabel->setTextColor(platform::Color::rgb255(102, 102, 102));
  messageLabel->setBackgroundColor(platform::Color::clear());
  scrollView->addSubview(messageLabel);
  bottomLine->setBackgroundColor(kRule);
  addSubview(bottomLine);

  styleButton(*cancleButton, "下次再说", kButtonGrey, platform::Font::system(16));
  // The middle button gets no words here; a caller that uses three buttons supplies them.
  styleButton(*middleButton, std::nullopt, kButtonGrey, platform::Font::system(16));
  styleButton(*confirmButton, "立即更新", kRed, platform::Font::boldSystem(16));
  // The view owns the buttons and the buttons own these actions, so a strong pointer here would be
  // a cycle that never frees the prompt.
  std::weak_ptr<MZUpradeView> weak = std::static_pointer_cast<MZUpradeView>(shared_from_this());
  cancleButton->addAction(platform::kTouchUpInside, [weak](platform::Control& c) {
    if (auto self = weak.lock()) self->bgClick(c);
  });
  middleButton->addAction(platform::kTouchUpInside, [weak](platform::Control& c) {
    if (auto self = weak.lock()) self->middleBtnClick(c);
  });
  confirmButton->addAction(platform::kTouchUpInside, [weak](platform::Control& c) {
    if (auto self = weak.lock()) self->confirmBtnClick(c);
  });
  for (const auto& button : {cancleButton, middleButton, confirmButton}) {
    // An empty frame marks a button as unplaced, which viewLayout() relies on when it decides what
    // to hide.
    button->setFrame({});
    addSubview(button);
  }
  layer().setCornerRadius(5);
  // Cuts the subviews to the rounded corners too.
  layer().setMasksToBounds(true);
}

// The result is a height, in spite of the name. With a width of 100 and a line height of 17, text
// measuring 80 gives 17 + 2 = 19, text measuring 200 gives two lines and 36, and text measuring
// 250 gives three lines and 53. The width must be positive, because it divides the measure.
double MZUpradeView::getWidth(const std::string& text, const platform::Font& font, double width) {
  const auto measured = platform::FontMetrics::size(text, font);
  const auto lines = static_cast<long long>(std::floor(measured.width / width));
  if (lines == 0) return measured.height + 2;
  const auto whole = static_cast<long long>(measured.width);
  const auto wrap = static_cast<long long>(width);
  // A width below 1 becomes 0 as an integer, and the test keeps it out of the remainder.
  const long long count = lines + (wrap != 0 && whole % wrap != 0 ? 1 : 0);
  return measured.height * static_cast<double>(count) + 2;
}

// Call after the message and buttonNum are set, since both are read here and changing them later
// moves nothing by itself.
void MZUpradeView::viewLayout() {
  const auto screen = platform::Screen::main().bounds();
  const double w = frame().size.width;
  titleLabel->setFrame({20, 5, w - 40, 40});
  const std::string text = message.value_or(std::string());
  double height = 0;
  // Parts are measured one by one because each starts on a new line; measuring the whole text at
  // once would miss those breaks. The label's font must already be set.
  for (const auto& part : splitLines(text)) height += getWidth(part, messageLabel->font(), w - 40);
  topLine->setFrame({20, maxY(titleLabel->frame()) + 5, w - 40, 0.5});
  float buttonTop = 0;
  if (!text.empty()) {
    const double half = screen.size.height / 2;
    // On a screen 667 high half is 333.5: a message of 300 is shown whole, while one of 400 gets a
    // window of 323.5 and scrolls, as the content size keeps the full height.
    const double visible = height > half ? half - 10 : height;
    scrollView->setHidden(false);
    messageLabel->setHidden(false);
    scrollView->setFrame({20, maxY(titleLabel->frame()) + 10, w - 40, visible});
    scrollView->setContentSize({w - 40, height});
    messageLabel->setFrame({0, 0, w - 40, height});
    // Zero means no limit on the number of lines.
    messageLabel->setNumberOfLines(0);
    messageLabel->setText(replaceAll(text, ";", "\n"));
    bottomLine->setFrame({20, maxY(scrollView->frame()) + 10, w - 40, 0.5});
    buttonTop = static_cast<float>(maxY(scrollView->frame()) + 20);
  } else {
    scrollView->setHidden(true);
    messageLabel->setHidden(true);
    // Without a message the title grows to 50: it ends at 55, the rule lies at 60 and the buttons
    // start at 70.
    titleLabel->setFrame({20, 5, w - 40, 50});
    topLine->setFrame({20, maxY(titleLabel->frame()) + 5, w - 40, 0.5});
    buttonTop = static_cast<float>(maxY(titleLabel->frame()) + 15);
  }
  const double b = buttonTop;
  if (buttonNum == 3) {
    // Four gaps of 20 are taken off first. A prompt 300 wide gives buttons of about 73.3 at 20,
    // 113.3 and 206.7, the last ending at 280.
    const double width = static_cast<float>((w - 80) / 3);
    cancleButton->setFrame({20, b, width, 30});
    middleButton->setFrame({width + 40, b, width, 30});
    confirmButton->setFrame({2 * width + 60, b, width, 30});
  } else if (buttonNum == 2) {
    // With a width of 300 both buttons are 110 wide, at 20 and 170, leaving 40 between them.
    cancleButton->setFrame({20, b, w / 2 - 40, 30});
    confirmButton->setFrame({w / 2 + 20, b, w / 2 - 40, 30});
  } else if (buttonNum == 1) {
    // Centred: with a width of 300 the button is 110 wide and starts at 150 - 55 = 95.
    confirmButton->setFrame({w / 2 - (w / 2 - 40) / 2, b, w / 2 - 40, 30});
    titleLabel->setFrame({10, 5, w - 20, 50});
    topLine->setFrame({10, maxY(titleLabel->frame()) + 5, w - 20, 0.5});
    confirmButton->titleLabel()->setFont(platform::Font::boldSystem(screen.size.width == 320 ? 14 : 16));
  }
  // A button left unplaced keeps its empty frame and is not seen: its words would otherwise still
  // be drawn, half cut, at the prompt's corner.
  for (const auto& button : {cancleButton, middleButton, confirmButton}) {
    button->setHidden(button->frame().size.width <= 0 || button->frame().size.height <= 0);
  }
  // The confirm button is placed for one, two and three buttons alike, so its lower edge sets the
  // prompt's height. With that edge at 100 on a screen 667 high, the prompt is 110 high and starts
  // at 333.5 - 60 = 273.5.
  const double bottom = maxY(confirmButton->frame());
  setFrame({frame().origin.x, screen.size.height / 2 - (bottom + 20) / 2, w, bottom + 10});
  setBackgroundColor(platform::Color::whiteColor());
}

void MZUpradeView::show() {
  auto window = platform::Application::shared().keyWindow();
  if (!control) {
    control = std::make_shared<platform::Control>(platform::Screen::main().bounds());
    control->setBackgroundColor(platform::Color::rgb(0, 0, 0, 0.4));
    std::weak_ptr<MZUpradeView> weak = std::static_pointer_cast<MZUpradeView>(shared_from_this());
    // A tap on the dimmed area takes the same path as the cancel button.
    control->addAction(platform::kTouchUpInside, [weak](platform::Control& c) {
      if (auto self = weak.lock()) self->bgClick(c);
    });
    if (window && !control->superview()) window->addSubview(control);
  }
  // Added after the dimming control so that the prompt lies above it and receives its own taps.
  if (window) window->addSubview(shared_from_this());
}

void MZUpradeView::hide() {
  std::weak_ptr<MZUpradeView> weak = std::static_pointer_cast<MZUpradeView>(shared_from_this());
  platform::View::animate(0.4, [weak] {
    if (auto self = weak.lock()) {
      self->setAlpha(0);
      if (self->control) self->control->setAlpha(0);
    }
  }, [weak](bool) {
    // The views leave the window only once the fade is over; removing them earlier would cut it
    // short.
    if (auto self = weak.lock()) self->removeViews();
  });
}

void MZUpradeView::removeViews() {
  removeFromSuperview();
  if (control) control->removeFromSuperview();
}

void MZUpradeView::confirmBtnClick(platform::Control& sender) {
  // The delegate is held weakly and may be gone; the block is told either way.
  if (auto d = delegate.lock()) d->confirmBtnClick(sender);
  if (block) block(kUpdateCode);
  hide();
}

void MZUpradeView::bgClick(platform::Control& sender) {
  if (auto d = delegate.lock()) d->cancleBtnClick(sender);
  if (block) block(kLaterCode);
  // With a single button the prompt stays up, although the delegate and the block have been told.
  // Only the dimmed area leads here then, as the cancel button is not placed.
  if (buttonNum > 1) hide();
}

void MZUpradeView::middleBtnClick(platform::Control& sender) {
  if (auto d = delegate.lock()) d->middleBtnClick(sender);
  if (block) block(kMiddleCode);
  hide();
}
