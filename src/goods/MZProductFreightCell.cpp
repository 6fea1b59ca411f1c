/*
 * Builds and fills one row that serves both a uniform fee and a freight template. The views and
 * their tap handlers are created once in make, placed again on each layout pass, and filled from a
 * model that may change as the row is reused. A tap on the wide select button runs the caller's
 * block first and then copies the button's resulting state to the check mark, so the caller
 * decides whether the row ends up chosen.
 */
#include "goods/MZProductFreightCell.h"

#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "platform/ui/Accessibility.h"

std::shared_ptr<MZProductFreightCell> MZProductFreightCell::make() {
  auto cell = std::make_shared<MZProductFreightCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 45));
  cell->titleLable = std::make_shared<platform::Label>();
  cell->titleLable->setFont(platform::Font::system(14));
  cell->titleLable->setTextColor(MZGoodsLook::darkText());
  cell->titleLable->setText(MZFreightModel::kUniformFeeName);
  cell->detailLable = std::make_shared<platform::Label>();
  cell->detailLable->setFont(platform::Font::system(14));
  cell->detailLable->setTextColor(MZGoodsLook::greyText());
  cell->detailLable->setTextAlignment(platform::TextAlignment::Right);
  // Stands only until setViewsByModel fills in a fee or use count.
  cell->detailLable->setText("10");
  cell->selectBackgroundBtn = std::make_shared<platform::Button>();
  cell->selectBackgroundBtn->setImage(MZGoodsLook::picture("red_check_mark"), platform::kStateSelected);
  // The mark shows only on the entry in force: the reader names it so, not by its picture.
  platform::accessibility::setLabel(*cell->selectBackgroundBtn, "已选");
  cell->accessoryBtn = std::make_shared<platform::Button>();
  cell->accessoryBtn->titleLabel()->setFont(platform::Font::system(14));
  platform::accessibility::setLabel(*cell->accessoryBtn, "详情");
  // The accessory is the part of the row the select button leaves free: a tap there opens the
  // entry, as a tap on the row does.
  std::weak_ptr<MZProductFreightCell> weakCell = cell;
  cell->accessoryBtn->addAction(platform::kTouchUpInside, [weakCell](platform::Control&) {
    if (auto self = weakCell.lock(); self && self->accessoryBlock) self->accessoryBlock();
  });
  cell->selectBtn = std::make_shared<platform::Button>();
  // Held weakly because the cell owns the button and the button keeps this action; a shared
  // pointer here would form a cycle and the cell would never be freed.
  std::weak_ptr<MZProductFreightCell> weak = cell;
  cell->selectBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->selectBtnAction();
  });
  auto content = cell->contentView();
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
           cell->titleLable, cell->detailLable, cell->selectBackgroundBtn, cell->accessoryBtn, cell->selectBtn}) {
    content->addSubview(view);
  }
  cell->setNeedsLayout();
  return cell;
}

void MZProductFreightCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // For a 320 by 45 row the mark sits at x 15, y 12.5, the select button spans 0 to 280, the
  // accessory 280 to 310 and the detail text 155 to 275, so the two tap areas meet without
  // overlapping.
  selectBackgroundBtn->setFrame(platform::Rect(15, (h - 20) / 2, 20, 20));
  accessoryBtn->setFrame(platform::Rect(w - 10 - 30, (h - 20) / 2, 30, 20));
  selectBtn->setFrame(platform::Rect(0, 0, w - 40, h));
  titleLable->setFrame(platform::Rect(45, (h - 30) / 2, 100, 30));
  detailLable->setFrame(platform::Rect(155, (h - 30) / 2, w - 40 - 5 - 155, 30));
}

void MZProductFreightCell::setViewsByModel(const std::shared_ptr<MZFreightModel>& model) {
  freightModel = model;
  // A null model is stored, but the views keep what they showed before.
  if (!model) return;
  titleLable->setText(model->name);
  if (model->isTemplate()) {
    accessoryBtn->setImage(MZGoodsLook::picture("product_freight_information"));
    // Both branches set title and image, since a reused cell may still carry those of the other
    // kind.
    accessoryBtn->setTitle(std::string());
    detailLable->setText(model->use_count != 0 ? "已被" + std::to_string(model->use_count) + "个商品使用" : "未被商品使用");
  } else {
    detailLable->setText(MZMoney::textFromFen(model->post_fee.value_or(0)));
    accessoryBtn->setTitle(std::string("详情"));
    accessoryBtn->setTitleColor(platform::Color::rgb255(0, 102, 255));
    accessoryBtn->setImage(nullptr);
  }
}

void MZProductFreightCell::selectBtnAction() {
  if (selectBtnBlock) selectBtnBlock(*selectBtn);
  setChosen(selectBtn->isSelected());
}

void MZProductFreightCell::setChosen(bool chosen) {
  selectBtn->setSelected(chosen);
  selectBackgroundBtn->setSelected(chosen);
  selectBackgroundBtn->setHidden(!chosen);
}
