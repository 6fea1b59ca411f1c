/*
 * Shows one brochure as a row with its title, creation time, number of goods and three buttons.
 * The parts are created with the cell but put into its content view only when the cell first joins
 * a view. The list's owner fills the texts and attaches the button actions; reuse clears those
 * actions, so they must be attached again for each new row.
 */
#include "brochures/MZBrochureCell.h"

#include "ui/MZColorManager.h"

MZBrochureCell::MZBrochureCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      nameLB(std::make_shared<platform::Label>(platform::Rect(15, 12, 290, 22))),
      createTimeLB(std::make_shared<platform::Label>(platform::Rect(15, 38, 200, 18))),
      productNumLb(std::make_shared<platform::Label>(platform::Rect(220, 38, 85, 18))),
      editBtn(std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 76, 106, 44))),
      previewBtn(std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(106, 76, 106, 44))),
      shareBtn(std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(212, 76, 106, 44))) {
  nameLB->setFont(platform::Font::system(16));
  for (const auto& label : {createTimeLB, productNumLb}) label->setFont(platform::Font::system(12));
  // Same order as the buttons in the loop below, which takes the titles by position.
  const char* titles[] = {"编辑", "预览", "分享"};
  int i = 0;
  for (const auto& button : {editBtn, previewBtn, shareBtn}) {
    button->setTitle(std::string(titles[i++]));
    // A custom button draws its title white by default; on the white row it is dark grey.
    button->setTitleColor(platform::Color::rgb255(80, 80, 80));
    button->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(240, 240, 240)),
                               platform::kStateHighlighted);
  }
}

void MZBrochureCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // This can run again whenever the cell is moved, so the name label stands for all six parts:
  // once it has a parent, nothing is added twice.
  if (nameLB->superview()) return;
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{nameLB, createTimeLB, productNumLb,
                                                                                 editBtn, previewBtn, shareBtn})
    contentView()->addSubview(part);
}

void MZBrochureCell::setViewsByBrochureModel(const MZBrochureModel& brochure) {
  nameLB->setText(brochure.title);
  createTimeLB->setText("创建时间：" + brochure.create_time);
  // The count is the size of goods_ids, so a brochure without goods shows 共0件.
  productNumLb->setText("共" + std::to_string(brochure.goods_ids.size()) + "件");
}

void MZBrochureCell::prepareForReuse() {
  platform::TableViewCell::prepareForReuse();
  // Without this, a reused cell would still run the previous brochure's actions next to the new
  // ones.
  for (const auto& button : {editBtn, previewBtn, shareBtn}) button->removeAllActions();
}
