/*
 * Builds and fills the row of a goods list, with the picture on the left and the texts beside it.
 * The constructor sets up the parts that stay fixed, while `layoutSubviews` works out again each
 * frame that depends on the content's width. `fill` sends an item through the single setters, so a
 * reused row has its old values overwritten. The tick is kept in `checked_` and handed to
 * `checkMark_` on a change of tick or of edit mode.
 */
#include "goods/lists/screens/MZGoodCell.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"

namespace {

using platform::Rect;

constexpr double kPicture = 80;
constexpr double kTextX = 105;

}  // namespace

MZGoodCell::MZGoodCell() : TableViewCell(platform::CellStyle::Default, kIdentifier) {
  const double width = platform::Screen::main().bounds().width();
  setFrame(Rect(0, 0, width, kHeight));
  iconImageView_->setFrame(Rect(15, 15, kPicture, kPicture));
  iconImageView_->setClipsToBounds(true);
  iconImageView_->layer().setBorderWidth(0.5);
  iconImageView_->layer().setBorderColor(MZColorManager::getColorFromColorString("#D9D9D9"));
  // The band starts at 15 + 80 - 20 = 75 and ends at 95, so it covers the lowest 20 of the
  // picture.
  goodsOutOfStockLbl_->setFrame(Rect(15, 15 + kPicture - 20, kPicture, 20));
  goodsOutOfStockLbl_->setText(kOutOfStockText);
  goodsOutOfStockLbl_->setTextColor(platform::Color::whiteColor());
  goodsOutOfStockLbl_->setTextAlignment(platform::TextAlignment::Center);
  goodsOutOfStockLbl_->setHidden(true);
  paintOutOfStockMark();
  goodTitleLbl_->setNumberOfLines(2);
  checkBtn_->setHidden(true);
  auto content = contentView();
  // Later subviews are drawn over earlier ones, so the out-of-stock label has to come after the
  // picture it covers.
  for (const std::shared_ptr<platform::View>& part : std::initializer_list<std::shared_ptr<platform::View>>{
           iconImageView_, goodsOutOfStockLbl_, goodTitleLbl_, goodPriceLbl_, goodInStockLbl_, goodSalesLbl_, checkBtn_})
    content->addSubview(part);
  layoutSubviews();
}

// The texts and the check button follow the content's width, which edit mode narrows.
void MZGoodCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  auto content = contentView();
  const double width = content->bounds().width();
  // 120 is the 105 left of the texts plus 15 on the right. A content width of 375 gives 255, so
  // stock and sales get 127.5 each and sales starts at 232.5. The max keeps a very narrow row from
  // getting a negative width.
  const double textWidth = std::max(0.0, width - 120);
  goodTitleLbl_->setFrame(Rect(kTextX, 12, textWidth, 40));
  goodPriceLbl_->setFrame(Rect(kTextX, 60, textWidth, 18));
  goodInStockLbl_->setFrame(Rect(kTextX, 82, textWidth / 2, 16));
  goodSalesLbl_->setFrame(Rect(kTextX + textWidth / 2, 82, textWidth / 2, 16));
  checkBtn_->setFrame(Rect(width - 44, (kHeight - 44) / 2, 44, 44));
}

void MZGoodCell::setImageWithUrl(const std::string& url) {
  iconImageView_->setImageWithURL(url, MZColorManager::imageForDefaultImage());
}

void MZGoodCell::setTitle(const std::string& title) { goodTitleLbl_->setText(title); }
void MZGoodCell::setPrice(const std::string& price) { goodPriceLbl_->setText("¥ " + price); }

void MZGoodCell::setStock(std::int32_t stock) {
  goodInStockLbl_->setText("库存: " + std::to_string(stock));
  // Set both ways on purpose: a reused row loses the mark when its new item is in stock. Only a
  // stock of exactly 0 shows it.
  goodsOutOfStockLbl_->setHidden(stock != 0);
}

void MZGoodCell::setSales(const std::string& sales) { goodSalesLbl_->setText("销量: " + sales); }
void MZGoodCell::setSalesAsFenxiao() { goodSalesLbl_->setText("分销商品"); }

void MZGoodCell::fill(const MZProductModel& product, bool checked) {
  setTitle(product.title);
  setImageWithUrl(product.pic_thumb_url);
  setPrice(product.price);
  // Both branches write the same label, so no sales text is left over from the row's former item.
  if (product.item_type == MZProductModel::kDistributionItemType) {
    setSalesAsFenxiao();
  } else {
    setSales(std::to_string(product.sold_num));
  }
  setStock(product.num);
  setChecked(checked);
}

void MZGoodCell::setEditing(bool editing, bool animated) {
  // When the mark answers false, the platform's own edit switch below is skipped as well.
  if (!checkMark_.setEditing(*this, editing, animated, checked_)) return;
  if (!editing) setSelectedBackgroundView(nullptr);
  // The content moves aside with the mark: the mark slides in beside the picture, never under it.
  TableViewCell::setEditing(editing, animated);
}

void MZGoodCell::setChecked(bool checked) {
  checked_ = checked;
  checkMark_.setChecked(checked);
}

// The platform clears label backgrounds when a row is selected or highlighted.
void MZGoodCell::setSelected(bool selected, bool animated) {
  TableViewCell::setSelected(selected, animated);
  checkBtn_->setSelected(selected);
  // Has to follow the base call, which would otherwise wipe the colour again.
  paintOutOfStockMark();
}

void MZGoodCell::setHighlighted(bool highlighted, bool animated) {
  TableViewCell::setHighlighted(highlighted, animated);
  paintOutOfStockMark();
}

void MZGoodCell::paintOutOfStockMark() {
  goodsOutOfStockLbl_->setBackgroundColor(MZColorManager::getColorFromColorString("#666666").withAlpha(0.5));
}
