/*
 * Draws the face of a member card from stacked image layers with a logo and labels on top. The
 * constructor creates the parts once, joining a superview rounds and clips them, layoutSubviews
 * places them from the current bounds, and setMemberCard fills them. useType is read only in
 * setMemberCard, so it must be set before the card; changing it later needs another call.
 */
#include "cards/MZMemberInfoView.h"

#include <cstdio>

#include "account/MZKeyChainController.h"
#include "ui/MZColorManager.h"

namespace {

std::shared_ptr<platform::Label> label(double size) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(platform::Color::whiteColor());
  return made;
}

}  // namespace

MZMemberInfoView::MZMemberInfoView() {
  contentIV = std::make_shared<platform::ImageView>();
  underIV = std::make_shared<platform::ImageView>();
  shadowIV = std::make_shared<platform::ImageView>();
  whiteShadowIV = std::make_shared<platform::ImageView>();
  whiteShadowIV->setBackgroundColor(platform::Color::whiteColor());
  whiteShadowIV->setAlpha(0.1);
  teamLogoIV = std::make_shared<platform::ImageView>();
  teamNameLB = label(14);
  memberNameLB = label(18);
  deadlineLB = label(12);
  priceLB = label(16);
  priceDesLB = label(12);
  priceDesLB->setText("售价");
  // Only timed cards show a price.
  priceLB->setHidden(true);
  priceDesLB->setHidden(true);
  // The order sets the stacking, with later views on top: logo and labels stay above the grey
  // cover. The element type is spelled out because image views and labels have no common type to
  // deduce.
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{
           contentIV, whiteShadowIV, underIV, shadowIV, teamLogoIV, teamNameLB, memberNameLB, deadlineLB, priceDesLB, priceLB})
    addSubview(part);
}

void MZMemberInfoView::willMoveToSuperview(platform::View* superview) {
  if (!superview) return;
  layer().setCornerRadius(5);
  setClipsToBounds(true);
  // Half of the logo's 40-point side, which makes it a circle.
  teamLogoIV->layer().setCornerRadius(20);
  teamLogoIV->setClipsToBounds(true);
  for (const auto& part : {contentIV, shadowIV, whiteShadowIV}) {
    part->layer().setCornerRadius(10);
    part->setClipsToBounds(true);
  }
  setUserInteractionEnabled(false);
}

void MZMemberInfoView::layoutSubviews() {
  const auto b = bounds();
  for (const auto& part : {contentIV, shadowIV, whiteShadowIV, underIV}) part->setFrame(platform::Rect(0, 0, b.width(), b.height()));
  teamLogoIV->setFrame(platform::Rect(15, 15, 40, 40));
  teamNameLB->setFrame(platform::Rect(65, 15, b.width() - 80, 20));
  memberNameLB->setFrame(platform::Rect(65, 37, b.width() - 80, 22));
  deadlineLB->setFrame(platform::Rect(15, b.height() - 30, b.width() / 2, 18));
  // The caption and the price meet without overlap: at width 300 the caption spans 170 to 200 and
  // the price 200 to 290.
  priceDesLB->setFrame(platform::Rect(b.width() - 130, b.height() - 30, 30, 18));
  priceLB->setFrame(platform::Rect(b.width() - 100, b.height() - 32, 90, 20));
}

void MZMemberInfoView::setMemberCard(const std::shared_ptr<MZMemberCardModel>& card) {
  memberCard = card;
  // All backing layers start hidden, so nothing stays from the previous card and each branch shows
  // only what it needs. A useType other than 1 or 2 shows none of them.
  for (const auto& part : {underIV, shadowIV, contentIV, whiteShadowIV}) part->setHidden(true);
  if (!card) return;
  if (useType == 1) {
    contentIV->setHidden(false);
    const auto picture = card->membercard_style ? card->membercard_style->front_img_url.value_or("") : std::string();
    if (!picture.empty()) {
      contentIV->setImageWithURL(picture, MZColorManager::imageForDefaultImage());
      whiteShadowIV->setHidden(false);
    } else {
      contentIV->setImage(nullptr);
      // The fixed green serves only a card with no style at all; a style without a picture uses
      // its own colour.
      const auto colour = card->membercard_style ? card->membercard_style->background_color_value : std::string("#55bd47");
      contentIV->setBackgroundColor(MZColorManager::getColorFromColorString(colour));
    }
    if (card->is_display == 0) {
      underIV->setHidden(false);
      shadowIV->setHidden(false);
      shadowIV->setBackgroundColor(platform::Color::rgb255(158, 158, 158));
      shadowIV->setAlpha(0.8);
    }
  } else if (useType == 2) {
    // Leaves contentIV hidden, so whatever lies behind this view shows through the faint white
    // layer.
    whiteShadowIV->setHidden(false);
  }
  auto session = MZKeyChainController::sharedInstance();
  const auto logo = session->fetchTeamLogo();
  if (logo && !logo->empty()) {
    teamLogoIV->setImageWithURL(*logo, MZColorManager::imageForDefaultImage());
  } else {
    teamLogoIV->setImage(MZColorManager::imageForDefaultImage());
  }
  teamNameLB->setText(session->shopName().value_or(""));
  memberNameLB->setText(card->name);
  // A normal card ends here, before the SKU is read and the price labels are shown.
  if (card->membercard_type == MZMemberCardModel::kNormal) {
    deadlineLB->setText(kUnlimited);
    return;
  }
  const MZMemberCardSkuModel sku = card->membercard_skus.empty() ? MZMemberCardSkuModel{} : card->membercard_skus.front();
  priceDesLB->setHidden(false);
  priceLB->setHidden(false);
  char text[64];
  // Two decimals are forced, so 12.5 reads "¥ 12.50". snprintf cuts longer text to the buffer and
  // still ends it properly.
  std::snprintf(text, sizeof text, "¥ %.2f", sku.price);
  priceLB->setText(text);
  deadlineLB->setText(std::to_string(sku.days) + "天期限");
}
