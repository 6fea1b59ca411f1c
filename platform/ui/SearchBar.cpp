/*
 * Builds a search bar's parts, lays them out, and passes what happens in the field outward. The
 * parts are hooked up on first use through ensureParts, because that needs a shared pointer to the
 * bar. Typing, the start of editing and cancel go to the bar's delegate first and then to the
 * search display controller, if there is one; the field's other reports go to the delegate alone.
 * Layout reads showsCancel_, so changing it is followed by a layout pass.
 */
#include "platform/foundation/Bundle.h"
#include "platform/ui/SearchBar.h"

#include <algorithm>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/SearchDisplayController.h"

namespace platform {
namespace {

// The magnifier glass: a ring and its handle, in the system's grey strokes.
class SearchGlass : public View {
 public:
  SearchGlass() : View(Rect(0, 0, SearchField::kGlassSize, SearchField::kGlassSize)) {
    setUserInteractionEnabled(false);  // a finger on the glass is on the field
  }
  void draw(Canvas& canvas) const override {
    const Color grey = Color::rgb255(142, 142, 147);
    const double s = bounds().width();
    canvas.strokeCircle({s * 0.4, s * 0.4}, s * 0.3, 1.5, grey);
    // On the diagonal the ring's edge lies at 0.4 + 0.3 * 0.707, about 0.61 of the size, so a
    // handle starting at 0.62 meets it.
    canvas.strokePolyline({{s * 0.62, s * 0.62}, {s * 0.93, s * 0.93}}, 1.5, grey);
  }
};

}  // namespace

SearchField::SearchField(Rect frame) : TextField(frame) {
  setLeftView(std::make_shared<SearchGlass>());
  setLeftViewMode(ViewMode::Always);
}

Rect SearchField::leftViewRect() const {
  const Rect b = bounds();
  const double y = (b.height() - kGlassSize) * 0.5;
  if (isEditing() || !text().empty()) return Rect(kGlassInset, y, kGlassSize, kGlassSize);
  // In a field 304 wide with words 50 wide, the group is 14 + 6 + 50 = 70 and the glass starts at
  // 117. Words too wide for the field would push the start below kGlassInset, so that is the least
  // it can be.
  const double words = FontMetrics::width(placeholder(), font());
  const double group = kGlassSize + (placeholder().empty() ? 0 : kGlassGap + words);
  return Rect(std::max(kGlassInset, (b.width() - group) * 0.5), y, kGlassSize, kGlassSize);
}

Rect SearchField::textRect() const {
  const Rect b = bounds();
  const double left = leftViewRect().maxX() + kGlassGap;
  // Without a right view, a zero-width rect stands in so that its x marks the right limit. A limit
  // left of the words' start gives width 0, not a negative one.
  const Rect r = showsRightView() ? rightViewRect() : Rect(b.width() - kGlassInset, 0, 0, 0);
  return Rect(left, 0, std::max(0.0, r.x() - left), b.height());
}

void SearchBar::ensureParts() {
  // While no shared_ptr owns the bar, as during construction, this does nothing and a later call
  // does the work. attached_ is set before anything else because the layout at the end comes back
  // into this method.
  if (attached_ || weak_from_this().expired()) return;
  attached_ = true;
  addSubview(container_);
  container_->addSubview(background_);
  container_->addSubview(field_);
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(shared_from_this()));
  // The bar owns the field and the button, so a strong pointer in their actions would form a cycle
  // and the bar would never be freed.
  std::weak_ptr<View> weakSelf = weak_from_this();
  field_->addAction(kEditingChanged, [weakSelf](Control& c) {
    auto self = std::static_pointer_cast<SearchBar>(weakSelf.lock());
    if (!self) return;
    const std::string text = static_cast<TextField&>(c).text();
    if (auto d = self->delegate()) d->searchBarTextDidChange(*self, text);
    if (auto sdc = self->controller_.lock()) sdc->barTextDidChange(text);
  });
  cancel_->setTitle(Bundle::localizedString(kCancelTitle));
  cancel_->addAction(kTouchUpInside, [weakSelf](Control&) {
    if (auto self = std::static_pointer_cast<SearchBar>(weakSelf.lock())) self->tapCancel();
  });
  setNeedsLayout();
  layoutIfNeeded();
}

std::shared_ptr<TextField> SearchBar::textField() {
  ensureParts();
  return field_;
}

void SearchBar::setShowsCancelButton(bool s, bool) {
  ensureParts();
  showsCancel_ = s;
  if (s && !cancel_->superview()) container_->addSubview(cancel_);
  if (!s) cancel_->removeFromSuperview();
  setNeedsLayout();
  layoutIfNeeded();
}

bool SearchBar::tapCancel() {
  // Holds the bar to the end, since a callback may drop the last outside pointer to it. The
  // delegate runs before barCancel, which empties the text of an active search.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
  if (auto sdc = controller_.lock()) sdc->barCancel();
  return true;
}

void SearchBar::layoutSubviews() {
  ensureParts();
  const Rect b = bounds();
  container_->setFrame(Rect(0, 0, b.width(), b.height()));
  background_->setFrame(container_->bounds());
  // In a 320 by 44 bar the field spans 8 to 312, so it is 304 wide. A cancel button 50 wide sits
  // at 262, which moves the limit to 254 and leaves the field 246.
  double right = b.width() - 8;
  if (showsCancel_) {
    cancel_->sizeToFit();
    const Rect f = cancel_->frame();
    cancel_->setFrame(Rect(b.width() - 8 - f.width(), (b.height() - f.height()) * 0.5, f.width(), f.height()));
    right = cancel_->frame().x() - 8;
  }
  field_->setFrame(Rect(8, (b.height() - 28) * 0.5, std::max(0.0, right - 8), 28));
}

bool SearchBar::textFieldShouldBeginEditing(TextField&) {
  // Having no delegate counts as consent.
  auto d = delegate();
  return !d || d->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&) {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
  if (auto sdc = controller_.lock()) sdc->barDidBeginEditing();
}

void SearchBar::textFieldDidEndEditing(TextField&) {
  if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

bool SearchBar::textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->searchBarShouldChangeText(*this, range, replacement);
}

bool SearchBar::textFieldShouldReturn(TextField&) {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
  return true;
}

}  // namespace platform
