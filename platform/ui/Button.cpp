#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/graphics/FontMetrics.h"

namespace platform {

template <class T>
std::optional<T> Button::lookup(const std::map<std::uint32_t, T>& m, std::uint32_t state) {
  if (auto it = m.find(state); it != m.end()) return it->second;
  // Highlighted or disabled over selected falls back to selected, then to normal.
  if (state & kStateSelected) {
    if (auto it = m.find(kStateSelected); it != m.end()) return it->second;
  }
  if (auto it = m.find(kStateNormal); it != m.end()) return it->second;
  return std::nullopt;
}

void Button::ensureParts() {
  if (partsAttached_ || weak_from_this().expired()) return;
  partsAttached_ = true;
  titleLabel_->setFont(Font::system(type_ == ButtonType::System ? 15 : 18));
  addSubview(imageView_);
  addSubview(titleLabel_);
}

void Button::layoutParts() {
  ensureParts();
  // Read from inside a layout pass (a subclass placing its parts), the parts are as that pass
  // leaves them.
  if (isLayingOut()) return;
  refresh();
  // Callers read the parts' frames right away, so lay out now; and a caller that then changes a
  // part (a bolder font for the title) has it placed again by the next pass, as on the phone.
  layoutNow();
  setNeedsLayout();
}

std::shared_ptr<Label> Button::titleLabel() {
  layoutParts();
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  layoutParts();
  return imageView_;
}

void Button::setTitle(std::optional<std::string> title, std::uint32_t state) {
  if (title) titles_[state] = std::move(*title);
  else titles_.erase(state);
  refresh();
}

std::optional<std::string> Button::titleForState(std::uint32_t state) const {
  if (auto a = lookup(attributedTitles_, state)) return plainText(*a);
  return lookup(titles_, state);
}

void Button::setAttributedTitle(std::optional<AttributedText> title, std::uint32_t state) {
  if (title) attributedTitles_[state] = std::move(*title);
  else attributedTitles_.erase(state);
  refresh();
}

void Button::setTitleColor(std::optional<Color> color, std::uint32_t state) {
  if (color) titleColors_[state] = *color;
  else titleColors_.erase(state);
  refresh();
}

std::optional<Color> Button::titleColorForState(std::uint32_t state) const { return lookup(titleColors_, state); }

void Button::setImage(std::shared_ptr<Image> image, std::uint32_t state) {
  if (image) images_[state] = std::move(image);
  else images_.erase(state);
  refresh();
}

std::shared_ptr<Image> Button::imageForState(std::uint32_t state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, std::uint32_t state) {
  if (image) backgrounds_[state] = std::move(image);
  else backgrounds_.erase(state);
}

std::shared_ptr<Image> Button::backgroundImageForState(std::uint32_t state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }

Color Button::currentTitleColor() const {
  if (auto c = titleColorForState(state())) return *c;
  if (type_ == ButtonType::System) {
    const Color tint = tintColor().value_or(Color::systemBlue());
    return isEnabled() ? tint : Color::white(0.5, 0.5);
  }
  return Color::whiteColor();
}

void Button::setEnabled(bool e) {
  Control::setEnabled(e);
  refresh();
}

void Button::setSelected(bool s) {
  Control::setSelected(s);
  refresh();
}

void Button::setHighlighted(bool h) {
  Control::setHighlighted(h);
  refresh();
}

void Button::refresh() {
  ensureParts();
  if (auto a = lookup(attributedTitles_, state())) titleLabel_->setAttributedText(*a);
  else titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  setNeedsLayout();
  // A shown button is placed again at once, as the phone's layout pass would before the next
  // frame: nothing else lays out a button that keeps its size (a done button retitled "确定(2)").
  if (!isLayingOut() && window()) layoutNow();
}

Size Button::sizeThatFits(Size) const {
  const auto title = currentTitle();
  const Size ts = title.empty() ? Size{0, 0} : FontMetrics::size(title, titleLabel_->font());
  const auto img = currentImage();
  const Size is = img ? img->size() : Size{0, 0};
  return {ts.width + is.width + contentInsets_.left + contentInsets_.right,
          std::max(ts.height, is.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::layoutSubviews() {
  ensureParts();
  const Rect content = bounds().inset(contentInsets_);
  const auto img = currentImage();
  const Size is = img ? img->size() : Size{0, 0};
  const auto title = titleLabel_->text();
  Size ts = title.empty() ? Size{0, 0} : titleLabel_->sizeThatFits({0, 0});
  ts.width = std::min(ts.width, std::max(0.0, content.width() - is.width));
  const double total = is.width + ts.width;
  double x = content.x() + (content.width() - total) * 0.5;
  if (alignment_ == HorizontalAlignment::Left || alignment_ == HorizontalAlignment::Fill) x = content.x();
  if (alignment_ == HorizontalAlignment::Right) x = content.maxX() - total;
  // Each part aligned on its own across the content's height, then moved by its insets.
  auto placed = [&](double left, Size size, const EdgeInsets& i) {
    double dx = (i.left - i.right) * 0.5;
    if (alignment_ == HorizontalAlignment::Left || alignment_ == HorizontalAlignment::Fill) dx = i.left;
    if (alignment_ == HorizontalAlignment::Right) dx = -i.right;
    double y = content.midY() - size.height * 0.5, dy = (i.top - i.bottom) * 0.5;
    if (verticalAlignment_ == VerticalAlignment::Top || verticalAlignment_ == VerticalAlignment::Fill) y = content.y(), dy = i.top;
    if (verticalAlignment_ == VerticalAlignment::Bottom) y = content.maxY() - size.height, dy = -i.bottom;
    return Rect(left + dx, y + dy, size.width, size.height);
  };
  imageView_->setFrame(placed(x, is, imageInsets_));
  titleLabel_->setFrame(placed(x + is.width, ts, titleInsets_));
}

void Button::draw(Canvas& canvas) const {
  if (auto bg = currentBackgroundImage()) canvas.drawImage(*bg, bounds());
}

}  // namespace platform
