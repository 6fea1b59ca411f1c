/*
 * Declares a goods row of fixed height whose subviews are created with the cell and exposed
 * through getters. Data goes in through `fill` or the single setters. The tick goes through
 * `setChecked` to an `MZEditCheckMark`, apart from the platform's selected state, which
 * `setSelected` copies to the check button.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The row of the goods-of-a-group screens, filled field by field, with an out-of-stock mark.
class MZGoodCell : public platform::TableViewCell {
 public:
  // The group's goods list registers and dequeues the cell under this same name, and the two must
  // match.
  static constexpr const char* kIdentifier = "MZGoodCellIdentity";
  // 110 is the picture's 80 plus 15 above and below. The check button is centred with it, at (110
  // - 44) / 2 = 33 from the top.
  static constexpr double kHeight = 110;
  static constexpr const char* kOutOfStockText = "已售罄";

  MZGoodCell();

  void setImageWithUrl(const std::string& url);
  void setTitle(const std::string& title);
  // Takes the bare price, as the currency sign is added here: "12.00" shows as "¥ 12.00".
  void setPrice(const std::string& price);
  void setStock(std::int32_t stock);
  void setSales(const std::string& sales);
  // Writes to the same label as `setSales`, so the later call wins.
  void setSalesAsFenxiao();
  // Fills every field from an item, ticked when `checked`.
  void fill(const MZProductModel& product, bool checked);

  // The mark slides in as the row's content moves aside for it.
  void setEditing(bool editing, bool animated) override;
  void setChecked(bool checked);
  bool checked() const { return checked_; }
  void setCheckImageViewCenter(platform::Point centre, double alpha, bool animated) {
    checkMark_.place(centre, alpha, animated);
  }
  // Flips only the button's own state; `checked_` and the mark stay as they are.
  void checkBtnSelected(platform::Button& button) { button.setSelected(!button.isSelected()); }

  void setSelected(bool selected, bool animated = false) override;
  void setHighlighted(bool highlighted, bool animated = false) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::ImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<platform::Label>& goodTitleLbl() const { return goodTitleLbl_; }
  const std::shared_ptr<platform::Label>& goodPriceLbl() const { return goodPriceLbl_; }
  const std::shared_ptr<platform::Label>& goodInStockLbl() const { return goodInStockLbl_; }
  const std::shared_ptr<platform::Label>& goodSalesLbl() const { return goodSalesLbl_; }
  const std::shared_ptr<platform::Label>& goodsOutOfStockLbl() const { return goodsOutOfStockLbl_; }
  const std::shared_ptr<platform::Button>& checkBtn() const { return checkBtn_; }
  const std::shared_ptr<platform::ImageView>& checkImageView() const { return checkMark_.view(); }

 private:
  void paintOutOfStockMark();

  // The member initialisers run before the constructor's body, which can therefore use all the
  // parts at once.
  std::shared_ptr<platform::ImageView> iconImageView_ = std::make_shared<platform::ImageView>();
  std::shared_ptr<platform::Label> goodTitleLbl_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> goodPriceLbl_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> goodInStockLbl_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> goodSalesLbl_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> goodsOutOfStockLbl_ = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Button> checkBtn_ = std::make_shared<platform::Button>();
  MZEditCheckMark checkMark_;
  bool checked_ = false;
};
