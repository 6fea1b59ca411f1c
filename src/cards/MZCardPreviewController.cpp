/*
 * Shows a member card's face in a background colour that can be tried out before it is kept. On
 * load the card's stored colour is copied into selectedColor, which the face and the embedded
 * colour sheet start from. Taps in the sheet come back through chooseColor and change only
 * selectedColor and the face; saving goes through saveColor, which writes selectedColor into the
 * shared card, tells the opener and leaves the screen.
 */
#include "cards/MZCardPreviewController.h"

#include "cards/MZCardCutImageController.h"
#include "cards/MZMemberInfoView.h"
#include "marketing/screens/MZMarketColorSheets.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZColorManager.h"

std::shared_ptr<MZCardPreviewController> MZCardPreviewController::self() {
  return std::static_pointer_cast<MZCardPreviewController>(shared_from_this());
}

void MZCardPreviewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(std::string("卡片预览"));
  // The card is laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  const auto screen = platform::Screen::main().bounds().size;
  if (memberCard) {
    // A card without a style reads as a default one here; the card itself gets a style only in
    // saveColor.
    const MZMemberCardStyleModel style = memberCard->membercard_style.value_or(MZMemberCardStyleModel{});
    // The pairing is crossed: `value` carries the colour's name and `text` the colour string that
    // is parsed for drawing. saveColor must undo it the same way round.
    selectedColor.value = style.background_color_name;
    selectedColor.text = style.background_color_value;
  }
  // The face keeps the proportions of the card cut: a screen 375 wide gives a face 345 wide, its
  // height scaled from that.
  addMemberInfoView(platform::Rect(15, 15, screen.width - 30, (screen.width - 30) * MZCardCutImageController::kCardHeight /
                                                                   MZCardCutImageController::kCardWidth));
  // The sheet lives in the marketing screens; it is made by its storyboard name, as everywhere.
  auto made = platform::ScreenRegistry::shared().instantiate("Market", MZMarketWXColorSheet::kIdentifier);
  colorSheetController = made ? std::dynamic_pointer_cast<MZMarketWXColorSheet>(*made) : nullptr;
  // Without the sheet the screen still shows the card's face, but offers no colours and no saving.
  if (!colorSheetController) return;
  colorSheetController->useAsMemberCard = true;
  colorSheetController->setColorArray(colorArray);
  colorSheetController->selectedColor = selectedColor.text;
  // The controller holds the sheet and the sheet holds these blocks, so a strong pointer in them
  // would keep both alive for good.
  std::weak_ptr<MZCardPreviewController> weak = self();
  colorSheetController->saveBlock = [weak](bool save) {
    auto me = weak.lock();
    if (me && save) me->saveColor();
  };
  colorSheetController->finishBlock = [weak](const mzMemberOptionItem& item) {
    if (auto me = weak.lock()) me->chooseColor(item);
  };
  // The sheet covers the view, its panel at the bottom, whatever height the navigation gives the view.
  colorSheetController->view()->setFrame(view()->bounds());
  colorSheetController->view()->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  view()->addSubview(colorSheetController->view());
}

void MZCardPreviewController::addMemberInfoView(platform::Rect frame) {
  infoView = std::make_shared<MZMemberInfoView>();
  infoView->setFrame(frame);
  infoView->setMemberCard(memberCard);
  infoView->setBackgroundColor(MZColorManager::getColorFromColorString(selectedColor.text));
  view()->addSubview(infoView);
}

void MZCardPreviewController::chooseColor(const mzMemberOptionItem& item) {
  selectedColor.text = item.text;
  selectedColor.value = item.value;
  // The face is missing until viewDidLoad has made it; the choice is recorded all the same.
  if (infoView) infoView->setBackgroundColor(MZColorManager::getColorFromColorString(selectedColor.text));
}

void MZCardPreviewController::saveColor() {
  if (!memberCard) return;
  // A reference, so that the writes below land in the card and not in a copy.
  auto& style = memberCard->membercard_style;
  if (!style) style = MZMemberCardStyleModel{};
  style->background_color_name = selectedColor.value;
  style->background_color_value = selectedColor.text;
  // The picture's id, its URL and the image held in memory go together, leaving the colour as the
  // card's only look.
  style->front_img_id = 0;
  style->front_img_url = std::string();
  memberCard->bgImage.reset();
  // Runs after the card is written, so the opener redraws from the new colour, and before this
  // screen is left.
  if (backReloadBG) backReloadBG();
  MZCardBackToOpener(*this);
}
