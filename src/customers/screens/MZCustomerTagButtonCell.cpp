/*
 * Builds a tag chip and keeps its colours in step with two inputs, the chip type and the selected
 * state. Each of the two setters stores its value and then runs the same look step, so they may be
 * called in either order. The factory adds the tap handler on top; a chip built with the
 * constructor alone has none.
 */
#include "customers/screens/MZCustomerTagButtonCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

const platform::Color kRed = platform::Color::rgb255(255, 80, 80);

struct Look {
  platform::Color border;
  platform::Color text;
  platform::Color background;
};

// The same selected flag reads differently per type: a marked type 0 chip is filled red with white
// text, while a selected type 1 chip stays white and only its border and text turn red.
std::optional<Look> lookOf(unsigned type, bool selected) {
  const auto white = platform::Color::whiteColor();
  if (type == MZCustomerTagButtonCell::kSelectedTagsChip) return selected ? Look{kRed, white, kRed} : Look{kRed, kRed, white};
  if (type == MZCustomerTagButtonCell::kAllTagsChip) {
    return selected ? Look{kRed, kRed, white}
                    : Look{platform::Color::rgb255(204, 204, 204), platform::Color::rgb255(102, 102, 102), platform::Color::rgb255(243, 244, 245)};
  }
  return std::nullopt;  // another type keeps the colours it has
}

}  // namespace

MZCustomerTagButtonCell::MZCustomerTagButtonCell(platform::Rect frame) : tagLbl(std::make_shared<MZCustomerTagLabel>()) {
  setFrame(frame);
  tagLbl->setFont(platform::Font::system(14));
  tagLbl->setTextAlignment(platform::TextAlignment::Center);
  // Half of the 25 points the flow layout gives a chip, so its ends are half circles.
  tagLbl->layer().setCornerRadius(12.5);
  tagLbl->layer().setBorderWidth(0.5);
  tagLbl->setClipsToBounds(true);
  tagLbl->setFrame(platform::Rect(0, 0, frame.width(), frame.height()));
  addSubview(tagLbl);
  applyLook();
}

std::shared_ptr<MZCustomerTagButtonCell> MZCustomerTagButtonCell::make(platform::Rect frame, unsigned type, const std::string& text,
                                                                       bool selected, std::function<void()> tapped) {
  auto chip = std::make_shared<MZCustomerTagButtonCell>(frame);
  chip->setTagButtonType(type);
  chip->setText(text);
  chip->setSelected(selected);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The recognizer's action owns the callback from here on; an empty one makes the tap do nothing.
  tap->addAction([tapped = std::move(tapped)](platform::GestureRecognizer&) {
    if (tapped) tapped();
  });
  chip->addGestureRecognizer(tap);
  return chip;
}

void MZCustomerTagButtonCell::setText(const std::string& text) { tagLbl->setText(text); }

void MZCustomerTagButtonCell::setSelected(bool selected) {
  // The base call comes first, because applyLook reads the new state back through isSelected().
  platform::CollectionViewCell::setSelected(selected);
  // The text display marks the chosen chip as it marks a chosen segment.
  setAccessibilitySelected(selected);
  applyLook();
}

void MZCustomerTagButtonCell::setTagButtonType(unsigned type) {
  tagButtonType = type;
  applyLook();
}

void MZCustomerTagButtonCell::layoutSubviews() {
  platform::CollectionViewCell::layoutSubviews();
  // The label does not follow the chip by itself, so a chip given a new frame stretches it here.
  tagLbl->setFrame(bounds());
}

void MZCustomerTagButtonCell::applyLook() {
  const auto look = lookOf(tagButtonType, isSelected());
  if (!look) return;
  // Only what differs is set.
  if (tagLbl->layer().borderColor() != look->border) tagLbl->layer().setBorderColor(look->border);
  if (tagLbl->textColor() != look->text) tagLbl->setTextColor(look->text);
  if (tagLbl->backgroundColor() != look->background) tagLbl->setBackgroundColor(look->background);
}
