/*
 * Builds, fills and lays out one row of the card list. The constructor creates the views once;
 * setViewsByCard then writes a card's texts into them and asks for a layout, and layoutSubviews
 * places the views and chooses the face picture. That choice waits for the layout because the
 * plain colour pictures are made at the size of the face, so the card is kept in theCard for
 * layoutSubviews to read. The grey cover is the exception, switched as soon as the card is set.
 */
#include "cards/MZMemberCardCell.h"

#include <cstdio>

#include "media/UIImage+MZVAddition.h"
#include "platform/ui/Layer.h"
#include "ui/MZColorManager.h"

namespace {

const platform::Color kDefaultFace = platform::Color::rgb255(85, 189, 71);

std::shared_ptr<platform::Label> label(double size, platform::Color colour) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(colour);
  return made;
}

}  // namespace

MZMemberCardCell::MZMemberCardCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Default, std::move(reuseIdentifier)) {
  const auto white = platform::Color::whiteColor();
  bgImageView = std::make_shared<platform::ImageView>();
  blackMaskView = std::make_shared<platform::ImageView>();
  blackMaskView->setAlpha(0.1);
  grayMaskView = std::make_shared<platform::ImageView>();
  grayMaskView->setBackgroundColor(platform::Color::rgb255(158, 158, 158));
  grayMaskView->setAlpha(0.8);
  grayMaskView->setHidden(true);
  lineImageView = std::make_shared<platform::ImageView>();
  titleLabel = label(16, white);
  dateLabel = label(12, white);
  nameLabel = label(12, white);
  stateLabel = label(12, platform::Color::rgb255(80, 80, 80));
  auto content = contentView();
  // Later subviews lie above earlier ones, so this order is the stacking: the covers dim the face,
  // while the labels added after them stay readable on a delisted card.
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{
           bgImageView, blackMaskView, grayMaskView, titleLabel, dateLabel, nameLabel, lineImageView, stateLabel})
    content->addSubview(part);
}

std::string MZMemberCardCell::kindText(const MZMemberCardModel& card) {
  if (card.membercard_type == MZMemberCardModel::kNormal) return "普通卡";
  if (card.membercard_type == MZMemberCardModel::kTimed) return card.is_display != 0 ? "计时卡" : "计时卡/已下架";
  return "";
}

std::string MZMemberCardCell::benefitText(const MZMemberCardModel& card) {
  char discount[64];
  // One decimal is kept, so a value of 8.5 gives "购物享受8.5折". The text is formatted even without a
  // discount, but returned only where hasDiscount() holds.
  std::snprintf(discount, sizeof discount, "购物享受%0.1f折", card.discountValue());
  const bool postage = card.is_postage_free == 1;
  if (postage && card.hasDiscount()) return std::string("包邮/") + discount;
  if (postage) return "包邮";
  if (card.hasDiscount()) return discount;
  return "未设置权益";
}

void MZMemberCardCell::setViewsByCard(const std::shared_ptr<MZMemberCardModel>& card) {
  theCard = card;
  if (!card) return;
  titleLabel->setText(card->name);
  dateLabel->setText(kindText(*card));
  nameLabel->setText("已有" + std::to_string(card->member_amount) + "人");
  stateLabel->setText(benefitText(*card));
  // Set both ways, since a reused row may still carry the cover of a delisted card.
  grayMaskView->setHidden(!isDelisted(*card));
  setNeedsLayout();
}

void MZShapeCardFace(platform::View& view, platform::Rect face) {
  view.setFrame(face);
  // A mask is placed in the view's own coordinates, hence the origin 0,0 instead of that of the
  // face. It doesn't follow the view's size, so a new one is made on each call.
  auto shape = std::make_shared<platform::Layer>(platform::Rect(0, 0, face.width(), face.height()));
  shape->setCornerRadius(8);
  shape->setMaskedCorners(platform::kCornerTopLeft | platform::kCornerTopRight);
  view.layer().setMask(shape);
  view.setClipsToBounds(true);
}

void MZMemberCardCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const auto bounds = contentView()->bounds();
  const double width = bounds.width() - 20;
  // With a content height of 90 the face is 60 high and spans 10 to 70; the name sits at 50, the
  // line at 70 and the benefits from 72 to 90.
  const double faceHeight = bounds.height() - 30;
  const platform::Rect face(10, 10, width, faceHeight);
  for (const auto& layer : {bgImageView, blackMaskView, grayMaskView}) MZShapeCardFace(*layer, face);
  titleLabel->setFrame(platform::Rect(25, 20, width - 30, 20));
  dateLabel->setFrame(platform::Rect(25, 42, width - 30, 16));
  nameLabel->setFrame(platform::Rect(25, faceHeight - 10, width - 30, 16));
  lineImageView->setFrame(platform::Rect(10, faceHeight + 10, width, 0.5));
  stateLabel->setFrame(platform::Rect(15, faceHeight + 12, width, 18));
  const platform::Size size{face.width(), face.height()};
  blackMaskView->setImage(imageFromColor(platform::Color::black(), size));
  if (!theCard) return;
  // The face is chosen in order: no style gives the default colour, then a picture address wins
  // over a background colour, and a style with neither shows no picture. Each branch also sets the
  // black mask's visibility, because the row may have shown another kind of card before.
  if (!theCard->membercard_style) {
    bgImageView->setImage(imageFromColor(kDefaultFace, size));
    blackMaskView->setHidden(true);
    return;
  }
  const auto& style = *theCard->membercard_style;
  if (!style.front_img_url.value_or("").empty()) {
    bgImageView->setImageWithURL(*style.front_img_url, imageFromColor(kDefaultFace, size));
    blackMaskView->setHidden(false);
  } else if (!style.background_color_value.empty()) {
    bgImageView->setImage(imageFromColor(MZColorManager::getColorFromColorString(style.background_color_value), size));
    blackMaskView->setHidden(true);
  } else {
    bgImageView->setImage(nullptr);
    blackMaskView->setHidden(false);
  }
}
