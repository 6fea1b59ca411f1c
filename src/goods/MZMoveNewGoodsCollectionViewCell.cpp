/*
 * Builds and lays out the two cells of the picture grid, one showing a picture and one for adding
 * another. Both create their subviews lazily in build(), which the setters and layoutSubviews call
 * first, so either may come first after construction. Touches travel from a button or recognizer
 * through a weak reference to the cell and on to its weakly held delegate. Frames are set only in
 * layoutSubviews, from the current bounds.
 */
#include "goods/MZMoveNewGoodsCollectionViewCell.h"

#include "goods/MZGoodsLook.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Accessibility.h"

MZMoveNewGoodsCollectionViewCell::MZMoveNewGoodsCollectionViewCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {}

// Kept out of the constructor because shared_from_this needs a cell already owned by a shared_ptr.
void MZMoveNewGoodsCollectionViewCell::build() {
  // Setters and every layout pass come through here, and without this guard each would add another
  // set of subviews and actions.
  if (built_) return;
  built_ = true;
  auto content = contentView();
  imageView = std::make_shared<platform::ImageView>();
  imageView->setContentMode(platform::ContentMode::ScaleAspectFill);
  imageView->setClipsToBounds(true);
  imageView->layer().setBorderWidth(0.5);
  imageView->layer().setBorderColor(platform::Color::rgb255(0xD9, 0xD9, 0xD9));
  content->addSubview(imageView);

  frontCover = std::make_shared<platform::Label>();
  frontCover->setText(kCoverText);
  frontCover->setFont(platform::Font::boldSystem(13));
  frontCover->setTextAlignment(platform::TextAlignment::Center);
  frontCover->setTextColor(platform::Color::whiteColor());
  frontCover->setBackgroundColor(platform::Color::rgb255(0x66, 0x66, 0x66, 0.5));
  // The mark stays hidden until setFrontCoverHidden(false) is called.
  frontCover->setHidden(true);
  // As a child of the picture view, the mark is placed in that view's coordinates and clipped to
  // it.
  imageView->addSubview(frontCover);

  closeBtn = std::make_shared<platform::Button>();
  closeBtn->setBackgroundImage(MZGoodsLook::picture("icon_closepic"));
  platform::accessibility::setLabel(*closeBtn, "删除");
  std::weak_ptr<MZMoveNewGoodsCollectionViewCell> weak =
      std::static_pointer_cast<MZMoveNewGoodsCollectionViewCell>(shared_from_this());
  closeBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    auto self = weak.lock();
    if (!self) return;
    // The index path is read at the moment of the touch, so the delegate gets the last value given
    // to setIndexPath. Without a living delegate the touch does nothing.
    if (auto d = self->delegate_.lock()) d->moveNewGoodsCollectionViewCellDidSelectCloseBtnAt(*self, self->indexPath_);
  });
  // Added after the picture so that it lies on top where the two overlap at the corner.
  content->addSubview(closeBtn);

  tapPress = std::make_shared<platform::TapGestureRecognizer>();
  tapPress->addAction([weak](platform::GestureRecognizer&) {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate_.lock()) d->moveNewGoodsCollectionViewCellDidSelectCellItemAt(*self, self->indexPath_);
  });
  content->addGestureRecognizer(tapPress);
}

// An 80 by 80 cell gets a 70 by 70 picture at (5, 5), a mark from about 46.7 down to 70 inside it,
// and a close button at (60, 0).
void MZMoveNewGoodsCollectionViewCell::layoutSubviews() {
  platform::CollectionViewCell::layoutSubviews();
  build();
  const double w = bounds().width(), h = bounds().height();
  imageView->setFrame(platform::Rect(5, 5, w - 10, h - 10));
  // The picture's width also sets the mark's vertical split, which gives the bottom third when the
  // picture is square.
  const double x = imageView->bounds().width();
  frontCover->setFrame(platform::Rect(0, 2 * x / 3, x, x - 2 * x / 3));
  closeBtn->setFrame(platform::Rect(w - 20, 0, 20, 20));
}

void MZMoveNewGoodsCollectionViewCell::setImage(const std::shared_ptr<platform::Image>& image) {
  build();
  imageView->setImage(image);
}

void MZMoveNewGoodsCollectionViewCell::setFrontCoverHidden(bool hidden) {
  build();
  if (frontCover->isHidden() != hidden) frontCover->setHidden(hidden);
}

MZMoveNewGoodsSpecialAddCollectionViewCell::MZMoveNewGoodsSpecialAddCollectionViewCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {}

void MZMoveNewGoodsSpecialAddCollectionViewCell::build() {
  // Same one-time guard as in the picture cell.
  if (built_) return;
  built_ = true;
  auto content = contentView();
  addBtn = std::make_shared<platform::Button>();
  auto picture = MZGoodsLook::picture("icon_addpic");
  addBtn->setBackgroundImage(picture, platform::kStateNormal);
  // The same picture serves both states, so a press does not change the look of the button.
  addBtn->setBackgroundImage(picture, platform::kStateHighlighted);
  platform::accessibility::setLabel(*addBtn, "添加图片");
  std::weak_ptr<MZMoveNewGoodsSpecialAddCollectionViewCell> weak =
      std::static_pointer_cast<MZMoveNewGoodsSpecialAddCollectionViewCell>(shared_from_this());
  addBtn->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate_.lock())
      d->moveNewGoodsSpecialAddCollectionViewCellDidSelectWith(*self, static_cast<platform::Button&>(sender));
  });
  content->addSubview(addBtn);
  // Both labels lie over the button, so they take no touches themselves and let a tap on the words
  // reach it.
  for (auto* label : {&desAddLbl, &desPicLbl}) {
    *label = std::make_shared<platform::Label>();
    (*label)->setTextAlignment(platform::TextAlignment::Center);
    (*label)->setFont(platform::Font::named("Helvetica", 12));
    (*label)->setTextColor(platform::Color::rgb255(0x99, 0x99, 0x99));
    (*label)->setUserInteractionEnabled(false);
    content->addSubview(*label);
  }
  desAddLbl->setText(kAddText);
  desPicLbl->setText(kMainText);
}

void MZMoveNewGoodsSpecialAddCollectionViewCell::layoutSubviews() {
  platform::CollectionViewCell::layoutSubviews();
  build();
  const double w = bounds().width(), h = bounds().height();
  addBtn->setFrame(platform::Rect(5, 5, w - 10, h - 10));
  // The two lines sit around the middle with a gap of 4. With a height of 80 and a line height of
  // 14, the first spans 24 to 38 and the second 42 to 56.
  const double th = platform::FontMetrics::lineHeight(platform::Font::system(12));
  desAddLbl->setFrame(platform::Rect(0, h / 2 - th - 2, w, th));
  desPicLbl->setFrame(platform::Rect(0, h / 2 + 2, w, th));
}

void MZMoveNewGoodsSpecialAddCollectionViewCell::setDesTextWithDataSourceCount(std::size_t count) {
  build();
  // Call this again whenever the number of pictures changes, as the cell keeps no count of its
  // own.
  desPicLbl->setText(count == 0 ? kMainText : kDetailText);
}
