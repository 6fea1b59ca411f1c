/*
 * Draws one row of the records from either a take or a refund. The two setters fill the texts,
 * pick the cover's tint and keep the model; the card's face is painted later, in layoutSubviews,
 * because the generated pictures need the face's final size. Layout looks at the refund before the
 * take, so at most one of the two models may be set at a time. The cover's colour is remembered in
 * coverColour_ for setSelected to restore.
 */
#include "cards/MZCardRecordCell.h"

#include "cards/MZMemberCardCell.h"
#include "media/UIImage+MZVAddition.h"
#include "ui/MZColorManager.h"

namespace {

// The green of a card with neither a picture nor a colour, also handed along with each picture's
// URL.
const platform::Color kDefaultFace = platform::Color::rgb255(85, 189, 71);

std::shared_ptr<platform::Label> label(double size, platform::Color colour) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(colour);
  return made;
}

}  // namespace

MZCardRecordCell::MZCardRecordCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Default, std::move(reuseIdentifier)) {
  const auto white = platform::Color::whiteColor();
  bgImageView = std::make_shared<platform::ImageView>();
  blackMaskView = std::make_shared<platform::ImageView>();
  lineImageView = std::make_shared<platform::ImageView>();
  titleLabel = label(16, white);
  nameLabel = label(13, white);
  dateLabel = label(12, platform::Color::rgb255(153, 153, 153));
  stateLabel = label(12, platform::Color::rgb255(80, 80, 80));
  stateLabel->setTextAlignment(platform::TextAlignment::Right);
  // The order is the stacking: the cover lies over the picture and under the texts, so it tints
  // the face without dimming the names.
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{
           bgImageView, blackMaskView, titleLabel, nameLabel, lineImageView, dateLabel, stateLabel})
    contentView()->addSubview(part);
}

void MZCardRecordCell::setViewsByBuyLog(const std::shared_ptr<MZCardBuyLogModel>& log) {
  buyModel = log;
  // Cells are reused: a refund left from an earlier row would win in layoutSubviews and paint this
  // take with the wrong look.
  refundModel = nullptr;
  if (!log) return;
  titleLabel->setText(log->name);
  dateLabel->setText(log->take_at);
  nameLabel->setText(log->fans_nickname);
  stateLabel->setText(log->status);
  // Only the strength of the cover is set here; whether a take shows it at all is decided in
  // layoutSubviews.
  blackMaskView->setAlpha(0.1);
  coverColour_ = platform::Color::black();
  blackMaskView->setBackgroundColor(coverColour_);
  // The face is chosen during layout, so a reused cell whose size has not changed must ask for one
  // or it would keep the former row's picture.
  setNeedsLayout();
}

void MZCardRecordCell::setViewsByRefundLog(const std::shared_ptr<MZCardRefundLogModel>& log) {
  refundModel = log;
  buyModel = nullptr;
  if (!log) return;
  titleLabel->setText(log->name);
  dateLabel->setText(log->refund_at);
  nameLabel->setText(log->fans_nickname);
  stateLabel->setText(kRefunded);
  // Strong enough to grey the face out, against 0.1 for a take.
  blackMaskView->setAlpha(0.8);
  coverColour_ = platform::Color::rgb255(158, 158, 158);
  blackMaskView->setBackgroundColor(coverColour_);
  setNeedsLayout();
}

void MZCardRecordCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const auto b = contentView()->bounds();
  // The 38 leaves 8 above the face and 30 below it for the date and state. In a content view 90
  // high the face is 52 high and ends at 60, where the line is drawn; the bottom texts run from 64
  // to 82.
  const platform::Rect face(10, 8, b.width() - 20, b.height() - 38);
  for (const auto& part : {bgImageView, blackMaskView}) MZShapeCardFace(*part, face);
  titleLabel->setFrame(platform::Rect(25, 16, face.width() - 30, 20));
  nameLabel->setFrame(platform::Rect(25, 38, face.width() - 30, 18));
  lineImageView->setFrame(platform::Rect(10, face.height() + 8, face.width(), 0.5));
  dateLabel->setFrame(platform::Rect(15, face.height() + 12, face.width() / 2, 18));
  // The right edge stays 10 inside the face's: at a width of 375 the face spans 10 to 365 and this
  // label ends at 355.
  stateLabel->setFrame(platform::Rect(face.width() / 2, face.height() + 12, face.width() / 2, 18));
  const platform::Size size{face.width(), face.height()};
  const std::optional<MZMemberCardStyleModel>* style = nullptr;
  if (refundModel && refundModel->membercard_style) {
    style = &refundModel->membercard_style;
    const auto& s = **style;
    // A picture goes before a colour, and a colour before the default. A missing URL counts as an
    // empty one, so the optional is dereferenced only when it holds text.
    if (!s.front_img_url.value_or("").empty()) {
      bgImageView->setImageWithURL(*s.front_img_url, imageFromColor(kDefaultFace, size));
    } else if (!s.background_color_value.empty()) {
      bgImageView->setImage(imageFromColor(MZColorManager::getColorFromColorString(s.background_color_value), size));
    } else {
      bgImageView->setImage(imageFromColor(kDefaultFace, size));
    }
    // A refund with a style is covered whichever of the three faces it got.
    blackMaskView->setHidden(false);
    return;
  }
  // A refund without a look falls here too, and shows as a plain default card.
  if (buyModel && buyModel->membercard_style) {
    const auto& s = *buyModel->membercard_style;
    if (!s.front_img_url.value_or("").empty()) {
      bgImageView->setImageWithURL(*s.front_img_url, imageFromColor(kDefaultFace, size));
      blackMaskView->setHidden(false);
      return;
    }
    if (!s.background_color_value.empty()) {
      bgImageView->setImage(imageFromColor(MZColorManager::getColorFromColorString(s.background_color_value), size));
      // A take in a plain colour shows that colour untinted; only a picture gets the faint cover.
      blackMaskView->setHidden(true);
      return;
    }
  }
  // Takes whose style is missing, or has neither picture nor colour, end here.
  bgImageView->setImage(imageFromColor(kDefaultFace, size));
  blackMaskView->setHidden(true);
}

void MZCardRecordCell::setSelected(bool selected, bool animated) {
  // The base goes first, so that the cover's colour set below is the last one applied.
  platform::TableViewCell::setSelected(selected, animated);
  // The cover keeps its own colour under the selection: the phone draws it as a picture of that
  // colour over a black ground, which the picture hides; a black ground alone turned a refund dark.
  blackMaskView->setBackgroundColor(coverColour_);
}
