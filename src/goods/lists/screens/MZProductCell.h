#pragma once

#include <functional>
#include <memory>
#include <string>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The row of the goods lists: picture, title, price, stock, sales, a lock mark and the action
// button that opens the row menu.
class MZProductCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "productCell";
  static constexpr double kHeight = 110;
  static constexpr double kTitleOneLine = 20;
  static constexpr double kTitleTwoLines = 40;
  // The title gets two lines when it is wider than the screen less this much.
  static constexpr double kTitleInset = 120;
  static constexpr const char* kLockPicture = "lock";
  static constexpr const char* kLockedActionPicture = "lock_goods_control_normal";
  static constexpr const char* kActionPicture = "product_more.png";

  using MoreAction = std::function<void(const MZProductModel& product, platform::Button& sender)>;

  MZProductCell();

  // Hides the action button from users without goods rights.
  void setViewsByProduct(const MZProductModel& product);
  void setViewsByProduct(const MZProductModel& product, bool isHideAction);
  void productAction(platform::Button& sender);

  // The mark slides in as the row's content moves aside for it.
  void setEditing(bool editing, bool animated) override;
  void layoutSubviews() override;
  void setChecked(bool checked);
  bool checked() const { return checked_; }
  void setCheckImageViewCenter(platform::Point centre, double alpha, bool animated) {
    checkMark_.place(centre, alpha, animated);
  }
  platform::EdgeInsets layoutMargins() const override { return {}; }

  void setMoreAction(MoreAction action) { moreAction_ = std::move(action); }
  const MZProductModel& theProduct() const { return theProduct_; }

  const std::shared_ptr<platform::ImageView>& iconIV() const { return iconIV_; }
  const std::shared_ptr<platform::ImageView>& lockedImageView() const { return lockedImageView_; }
  const std::shared_ptr<platform::Label>& titleLB() const { return titleLB_; }
  const std::shared_ptr<platform::Label>& priceLB() const { return priceLB_; }
  const std::shared_ptr<platform::Label>& quantityLB() const { return quantityLB_; }
  const std::shared_ptr<platform::Label>& soldQuantityLabel() const { return soldQuantityLabel_; }
  const std::shared_ptr<platform::Button>& actionBT() const { return actionBT_; }
  const std::shared_ptr<platform::ImageView>& checkImageView() const { return checkMark_.view(); }
  double titleLabelHeight() const { return titleLB_->frame().height(); }

  // The title's label height for this screen width.
  static double titleHeight(const std::string& title, const platform::Font& font, double screenWidth);

 private:
  std::shared_ptr<platform::ImageView> iconIV_ = std::make_shared<platform::ImageView>();
  std::shared_ptr<platform::ImageView> lockedImageView_ = std::make_shared<platform::ImageView>();
  std::shared_ptr<platform::Label> titleLB_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> priceLB_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> quantityLB_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> soldQuantityLabel_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Button> actionBT_ = std::make_shared<platform::Button>();
  MZEditCheckMark checkMark_;
  bool checked_ = false;
  MoreAction moreAction_;
  MZProductModel theProduct_;
};
