#pragma once

#include <memory>

#include "cards/MZMemberCardModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A card's face: its picture or colour, the shop's logo and name, the card's name and its term.
// `useType` 1 is the card detail (a delisted card lies under a grey cover), 2 the crop screen.
class MZMemberInfoView : public platform::View {
 public:
  static constexpr const char* kNibName = "MZMemberInfoView";
  static constexpr const char* kUnlimited = "有效期：无限制";

  MZMemberInfoView();
  void willMoveToSuperview(platform::View* superview) override;
  void layoutSubviews() override;
  void setMemberCard(const std::shared_ptr<MZMemberCardModel>& card);

  std::shared_ptr<MZMemberCardModel> memberCard;
  long useType = 0;
  std::shared_ptr<platform::ImageView> contentIV, teamLogoIV, shadowIV, underIV, whiteShadowIV;
  std::shared_ptr<platform::Label> teamNameLB, memberNameLB, deadlineLB, priceLB, priceDesLB;
};
