/*
 * Draws one goods row and keeps a copy of its goods for the action button. The constructor places
 * the parts that stay put, layoutSubviews fits the rest to the content's width, and
 * setViewsByProduct refills the row whenever a reused cell gets another item. The tick is held in
 * checked_ and drawn by checkMark_, which also has a say in changes of edit mode. Set edit mode
 * before the goods, since filling the row reads it.
 */
#include "goods/lists/screens/MZProductCell.h"

#include "account/MZPermissionList.h"
#include "platform/ui/Accessibility.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"

namespace {

using platform::Color;
using platform::Rect;

const Color kBorder = MZColorManager::getColorFromColorString("#D9D9D9");
const Color kLockedText = MZColorManager::getColorFromColorString("#9F9F9F");
const Color kTitle = MZColorManager::getColorFromColorString("#505050");
const Color kPrice = MZColorManager::getColorFromColorString("#FF5050");
constexpr double kPicture = 80;
// The picture ends at 15 + 80 = 95, which leaves a gap of 10 before the texts.
constexpr double kTextX = 105;

void frameWithBorder(platform::View& view) {
  view.setClipsToBounds(true);
  view.layer().setBorderWidth(0.5);
  view.layer().setBorderColor(kBorder);
}

}  // namespace

MZProductCell::MZProductCell() : TableViewCell(platform::CellStyle::Default, kIdentifier) {
  setFrame(Rect(0, 0, platform::Screen::main().bounds().width(), kHeight));
  auto content = contentView();
  iconIV_->setFrame(Rect(15, 15, kPicture, kPicture));
  lockedImageView_->setFrame(Rect(15, 15, kPicture, kPicture));
  lockedImageView_->setHidden(true);
  frameWithBorder(*iconIV_);
  frameWithBorder(*lockedImageView_);
  titleLB_->setFont(platform::Font::system(15));
  titleLB_->setNumberOfLines(2);
  // The width of 0 lasts only until layoutSubviews runs at the end of this constructor; that call
  // keeps the height given here.
  titleLB_->setFrame(Rect(kTextX, 12, 0, kTitleOneLine));
  // A picture of three dots: a reader names it by what it opens, the goods' actions.
  platform::accessibility::setLabel(*actionBT_, "更多操作");
  // A shared pointer to the cell cannot be had inside its constructor, so the closure holds the
  // bare one and must not run once the cell is gone.
  actionBT_->addAction(platform::kTouchUpInside, [this](platform::Control& sender) {
    productAction(static_cast<platform::Button&>(sender));
  });
  // The order matters: the lock picture has the same frame as the goods picture and is added after
  // it, so it lies on top.
  for (const std::shared_ptr<platform::View>& part :
       std::initializer_list<std::shared_ptr<platform::View>>{iconIV_, lockedImageView_, titleLB_, priceLB_,
                                                             quantityLB_, soldQuantityLabel_, actionBT_})
    content->addSubview(part);
  layoutSubviews();
}

// The texts and the action button follow the content's width, which edit mode narrows as the
// content moves aside for the check mark.
void MZProductCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // Content 375 wide gives 255, so the texts run from 105 to 360 and leave 15 at the right. The
  // floor of 0 keeps content narrower than 120 from producing a negative width.
  const double textWidth = std::max(0.0, width - kTitleInset);
  titleLB_->setFrame(Rect(kTextX, 12, textWidth, titleLB_->frame().height()));
  priceLB_->setFrame(Rect(kTextX, 60, textWidth, 18));
  quantityLB_->setFrame(Rect(kTextX, 82, textWidth / 2, 16));
  soldQuantityLabel_->setFrame(Rect(kTextX + textWidth / 2, 82, textWidth / 2, 16));
  actionBT_->setFrame(Rect(width - 44, kHeight - 44, 44, 44));
}

// Measures the title unwrapped on one line. On a screen 375 wide a title of exactly 255 keeps
// height 20, and a wider one gets 40. The caller passes the screen's width, so edit mode does not
// change the height.
double MZProductCell::titleHeight(const std::string& title, const platform::Font& font, double screenWidth) {
  const double oneLine = platform::FontMetrics::boundingSize(title, font, {2048, 20}, 1).width;
  return oneLine > screenWidth - kTitleInset ? kTitleTwoLines : kTitleOneLine;
}

void MZProductCell::setViewsByProduct(const MZProductModel& product) {
  setViewsByProduct(product, !MZPermissionList::hasPermissionWithFunc(1));
}

void MZProductCell::setViewsByProduct(const MZProductModel& product, bool isHideAction) {
  theProduct_ = product;
  actionBT_->setHidden(isHideAction);

  titleLB_->setText(product.title);
  auto titleFrame = titleLB_->frame();
  titleFrame.size.height = titleHeight(product.title, titleLB_->font(), platform::Screen::main().bounds().width());
  titleLB_->setFrame(titleFrame);

  priceLB_->setText("￥" + product.price);
  // Distribution goods show a fixed label in the place of the sales figure.
  soldQuantityLabel_->setText(product.item_type == MZProductModel::kDistributionItemType
                                  ? std::string("分销商品")
                                  : "销量: " + std::to_string(product.sold_num));
  quantityLB_->setText("库存: " + std::to_string(product.num));

  if (product.pic_thumb_url.empty()) {
    // A load begun for the cell's previous goods could still finish and put its picture in this
    // row, so it is cancelled before the default goes in.
    iconIV_->cancelImageLoad();
    iconIV_->setImage(MZColorManager::imageForDefaultImage());
  } else {
    iconIV_->setImageWithURL(product.pic_thumb_url, MZColorManager::imageForDefaultImage());
  }

  // A locked goods is drawn greyed, its lock over its picture: the row says so.
  platform::accessibility::setDimmed(*lockedImageView_, product.is_lock);
  // Both branches set the lock's visibility, the button's picture and the two text colours,
  // because a reused cell may come from goods in the other state.
  if (product.is_lock) {
    lockedImageView_->setHidden(false);
    lockedImageView_->setImage(MZGoodsPicture(kLockPicture));
    lockedImageView_->setAlpha(0.85);
    actionBT_->setImage(MZGoodsPicture(kLockedActionPicture));
    titleLB_->setTextColor(kLockedText);
    priceLB_->setTextColor(kLockedText);
  } else {
    lockedImageView_->setHidden(true);
    actionBT_->setImage(MZGoodsPicture(kActionPicture));
    titleLB_->setTextColor(kTitle);
    priceLB_->setTextColor(kPrice);
  }

  if (MZPermissionList::hasPermissionWithFunc(1)) {
    if (isEditing()) {
      setChecked(product.checked.value_or(false));
    } else {
      setChecked(false);
      // Parks the mark unseen beyond the left edge: a mark 20 wide is centred at x -10, y 55, with
      // alpha 0.
      checkMark_.place({-(checkImageView() ? checkImageView()->frame().width() / 2 : 0), kHeight / 2}, 0, false);
    }
  }
}

void MZProductCell::productAction(platform::Button& sender) {
  if (moreAction_) moreAction_(theProduct_, sender);
}

void MZProductCell::setEditing(bool editing, bool animated) {
  // The base class hears of the change only when the mark's own setEditing answers true.
  if (checkMark_.setEditing(*this, editing, animated, checked_)) TableViewCell::setEditing(editing, animated);
}

void MZProductCell::setChecked(bool checked) {
  // Kept as well as drawn, because setEditing hands the value to the mark when the mode changes.
  checked_ = checked;
  checkMark_.setChecked(checked);
}
