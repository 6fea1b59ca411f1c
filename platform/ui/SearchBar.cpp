#include "platform/foundation/Bundle.h"
#include "platform/ui/SearchBar.h"

#include "platform/ui/SearchDisplayController.h"

namespace platform {

void SearchBar::ensureParts() {
  if (attached_ || weak_from_this().expired()) return;
  attached_ = true;
  addSubview(container_);
  container_->addSubview(background_);
  container_->addSubview(field_);
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(shared_from_this()));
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
