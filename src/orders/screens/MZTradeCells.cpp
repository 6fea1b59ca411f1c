/*
 * Builds and fills the table rows that show a trade. The constructors place their labels and
 * pictures against the main screen's width at that moment, and the set methods later write a
 * model's values into those same views, so one cell can serve trade after trade. The button row
 * differs: its buttons depend on the trade, so they are thrown away and made again on every fill.
 * Taps leave the head and button rows through callbacks held by the cell, and nothing happens
 * while a callback is unset.
 */
#include "orders/screens/MZTradeCells.h"

#include <algorithm>
#include <cmath>

#include "goods/MZGoodsLook.h"
#include "media/UIImage+MZVAddition.h"
#include "orders/MZOrderLook.h"
#include "orders/MZOrderTime.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"

namespace {

using MZOrderLook::label;

platform::Color text() { return MZGoodsLook::darkText(); }

// Runs the parts together with no separator; an absent part adds nothing, so {"浙江省", none, "西湖区"}
// gives "浙江省西湖区".
std::string joined(const std::vector<std::optional<std::string>>& parts) {
  std::string out;
  for (const auto& p : parts) out += p.value_or("");
  return out;
}

// An empty circle whose highlighted picture is the tick of a chosen row.
std::shared_ptr<platform::ImageView> markView() {
  return std::make_shared<platform::ImageView>(MZGoodsLook::picture(MZTradeRows::kUnselectedImage),
                                               MZGoodsLook::picture(MZTradeRows::kSelectedImage));
}

double screenWidth() { return platform::Screen::main().bounds().width(); }

}  // namespace

// --- head row

MZTradeUserCell::MZTradeUserCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {
  // Positions are worked out once from the screen width. At 320 points the name spans 15 to 175,
  // the memo mark 180 to 196 and the state 205 to 305, so the three share the top line without
  // touching.
  const double width = screenWidth();
  setFrame(platform::Rect(0, 0, width, 60));
  userNameLB = std::make_shared<platform::Button>();
  userNameLB->setFrame(platform::Rect(15, 8, width / 2, 20));
  userNameLB->setTitleColor(text());
  commentIV = std::make_shared<platform::ImageView>(MZGoodsLook::picture("order_memo"));
  commentIV->setFrame(platform::Rect(width / 2 + 20, 10, 16, 16));
  statusLB = label(platform::Rect(width - 115, 8, 100, 20), "", 14, MZGoodsLook::accent());
  tidLB = label(platform::Rect(15, 32, width / 2, 20), "", 12, MZGoodsLook::greyText());
  timeLB = label(platform::Rect(width - 115, 32, 100, 20), "", 12, MZGoodsLook::greyText());
  for (const std::shared_ptr<platform::View>& v :
       std::vector<std::shared_ptr<platform::View>>{userNameLB, commentIV, statusLB, tidLB, timeLB}) {
    contentView()->addSubview(v);
  }
}

// Called again for each trade a reused cell shows. The old actions are removed first; otherwise
// one tap would run the profile callback once for every earlier fill.
void MZTradeUserCell::setViewsByOrderModel(const MZOrderModel& trade) {
  // Wired here, not in the constructor: only a made cell can be held weakly.
  userNameLB->removeAllActions();
  // The cell holds the button and the button holds this closure, so a strong pointer here would
  // form a cycle and the cell would never be freed.
  std::weak_ptr<platform::View> weak = weak_from_this();
  userNameLB->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
    if (auto self = std::static_pointer_cast<MZTradeUserCell>(weak.lock())) self->jumpToProfileAction(sender);
  });
  userNameLB->setTitle(trade.fans_info.fans_nickname);
  statusLB->setText(trade.status_str.value_or(""));
  timeLB->setText(MZOrderShortTime(trade.created, trade.pay_time));
  tidLB->setText(trade.tid);
  commentIV->setHidden(trade.trade_memo.empty());
}

void MZTradeUserCell::jumpToProfileAction(platform::View& sender) {
  if (jumpToProfileBlock) jumpToProfileBlock(sender);
}

// --- button row

MZTradeActionCell::MZTradeActionCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {
  setFrame(platform::Rect(0, 0, screenWidth(), kHeight));
}

// Rebuilds the row from nothing, since the number of buttons changes with the trade. The cell must
// already be owned by a shared_ptr, as the button actions reach it through a weak one. A trade
// without buttons leaves the row empty and returns before the width is divided by n.
void MZTradeActionCell::setButtonsByModel(const MZOrderModel& trade) {
  for (auto& b : buttons_) b->removeFromSuperview();
  for (auto& s : separators_) s->removeFromSuperview();
  buttons_.clear();
  separators_.clear();
  const auto n = trade.button_list.size();
  if (n == 0) return;
  const double screen = screenWidth();
  // Equal shares of the screen: three buttons at 320 points get about 106.67 each.
  const double w = screen / static_cast<double>(n);
  const double height = bounds().height();
  std::weak_ptr<platform::View> weak = weak_from_this();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& model = trade.button_list[i];
    auto button = std::make_shared<platform::Button>();
    button->setTitle(" " + model.tool_title);
    // The tag is the index in `button_list`; whoever handles buttonAction receives only the button
    // and can find the tool again by it.
    button->setTag(static_cast<long>(i));
    button->setTitleColor(platform::Color::rgb255(153, 153, 153));
    button->titleLabel()->setFont(platform::Font::system(12));
    // No picture until the action's icon arrives: the goods placeholder, 60 points high, would lie
    // over the next trade's buyer in the 35-point row.
    std::weak_ptr<platform::Button> weakButton = button;
    if (!model.tool_icon.empty()) {
      // The icon may arrive after the row has been refilled. The closure holds only its own
      // button, weakly, so a late picture is dropped once that button is gone and can't land on
      // another trade's button.
      platform::ImageLoader::shared()->load(model.tool_icon, [weakButton](platform::Result<std::shared_ptr<platform::Image>> got) {
        auto b = weakButton.lock();
        if (!b || !got || !*got) return;
        const double scale = platform::Screen::main().scale();
        // A screen of scale 3 takes the picture as delivered; others redraw it to 9 times the
        // scale on a side, so 18 by 18 at scale 2. If the redraw yields nothing, the button keeps
        // its title alone.
        if (scale == 3) return b->setImage(*got);
        auto drawn = scaleImageToScaleSize(**got, {9 * scale, 9 * scale});
        if (drawn) b->setImage(std::make_shared<platform::Image>(std::move(*drawn)));
      });
    }
    button->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(240, 240, 240)),
                               platform::kStateHighlighted);
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      auto self = std::static_pointer_cast<MZTradeActionCell>(weak.lock());
      if (self && self->buttonAction) self->buttonAction(static_cast<platform::Button&>(sender));
    });
    // Only the left edge is rounded to a whole point: with three buttons at 320 points they start
    // at 0, 107 and 213.
    button->setFrame(platform::Rect(std::round(static_cast<double>(i) * w), 0, w, height));
    contentView()->addSubview(button);
    buttons_.push_back(button);
    if (i + 1 < n) {
      // One line fewer than there are buttons. They are measured from the right edge, so for three
      // buttons at 320 points the first lies at about 213.3 and the second at about 106.7:
      // `separators_` runs right to left while `buttons_` runs left to right.
      auto line = std::make_shared<platform::View>(
          platform::Rect(screen - static_cast<double>(i + 1) * w, 8, 1, 19));
      line->setBackgroundColor(platform::Color::rgb255(232, 233, 235));
      contentView()->addSubview(line);
      separators_.push_back(line);
    }
  }
}

// --- delivery rows

MZOrderReciverInfoCell::MZOrderReciverInfoCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {
  const double width = screenWidth();
  setFrame(platform::Rect(0, 0, width, 70));
  receiverNameLB = label(platform::Rect(15, 10, width / 2 - 15, 20), "", 14, text());
  receiverPhoneLB = label(platform::Rect(width / 2, 10, width / 2 - 15, 20), "", 14, text());
  receiverAddressLB = label(platform::Rect(15, 36, width - 30, 20), "", 14, text());
  receiverAddressLB->setNumberOfLines(0);
  for (auto* l : {&receiverNameLB, &receiverPhoneLB, &receiverAddressLB}) contentView()->addSubview(*l);
}

std::string MZOrderReciverInfoCell::receiverAddress(const MZOrderModel& trade) {
  return joined({trade.receiver_state, trade.receiver_city, trade.receiver_district, trade.receiver_address});
}

// Pick-up details win over the receiver's fields when both are present. Either branch writes all
// three labels, so nothing of an earlier trade stays in a reused cell.
void MZOrderReciverInfoCell::setOrderModel(const MZOrderModel& trade) {
  if (trade.fetch_detail) {
    const auto& f = *trade.fetch_detail;
    receiverNameLB->setText(f.fetcher_name);
    receiverPhoneLB->setText(f.fetcher_mobile);
    receiverAddressLB->setText(f.shop_state + f.shop_city + f.shop_district + f.shop_address);
    return;
  }
  receiverNameLB->setText(trade.receiver_name.value_or(""));
  receiverPhoneLB->setText(trade.receiver_mobile.value_or(""));
  receiverAddressLB->setText(receiverAddress(trade));
}

MZOrderPayInfoCell::MZOrderPayInfoCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {
  const double width = screenWidth();
  setFrame(platform::Rect(0, 0, width, 90));
  orderIdLB = label(platform::Rect(15, 10, width - 30, 20), "", 13, MZGoodsLook::greyText());
  createdTimeLB = label(platform::Rect(15, 35, width - 30, 20), "", 13, MZGoodsLook::greyText());
  payTimeLb = label(platform::Rect(15, 60, width - 30, 20), "", 13, MZGoodsLook::greyText());
  for (auto* l : {&orderIdLB, &createdTimeLB, &payTimeLb}) contentView()->addSubview(*l);
}

// The times are shown just as the model holds them, unlike the head row, which passes them through
// MZOrderShortTime.
void MZOrderPayInfoCell::setOrderModel(const MZOrderModel& trade) {
  orderIdLB->setText(trade.tid);
  createdTimeLB->setText(trade.created);
  payTimeLb->setText(trade.pay_time);
}

MZOrderAllChooseCell::MZOrderAllChooseCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {
  const double width = screenWidth();
  setFrame(platform::Rect(0, 0, width, 44));
  chooseIV = markView();
  chooseIV->setFrame(platform::Rect(15, 11, 22, 22));
  chooseIV->setUserInteractionEnabled(true);
  totalNumLB = label(platform::Rect(47, 0, width - 62, 44), "", 14, text());
  contentView()->addSubview(chooseIV);
  contentView()->addSubview(totalNumLB);
}

// Counts the entries of `orders`, not the pieces in them: two entries with quantities 3 and 1 read
// 共2件.
void MZOrderAllChooseCell::setOrderModel(const MZOrderModel& trade) {
  totalNumLB->setText("共" + std::to_string(trade.orders.size()) + "件");
}

// Changes this row's flag and picture only; the item rows have to be switched separately through
// their own setIsChecked.
void MZOrderAllChooseCell::setIfChooseAll(bool on) {
  ifChooseAll = on;
  chooseIV->setHighlighted(on);
}

MZProductOfOrderCell::MZProductOfOrderCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {
  const double width = screenWidth();
  setFrame(platform::Rect(0, 0, width, 57));
  chooseIV = markView();
  chooseIV->setFrame(platform::Rect(15, 17, 22, 22));
  productIV = std::make_shared<platform::ImageView>();
  productIV->setFrame(platform::Rect(45, 6, 45, 45));
  titleLB = label(platform::Rect(98, 6, width - 180, 18), "", 13, text());
  skuLB = label(platform::Rect(98, 30, width - 180, 18), "", 12, MZGoodsLook::greyText());
  priceLB = label(platform::Rect(width - 80, 6, 65, 18), "", 13, text());
  numberLb = label(platform::Rect(width - 80, 30, 65, 18), "", 12, MZGoodsLook::greyText());
  // Starts on the same frame as the count label; setOrderProductModel moves the two apart once
  // their texts are known.
  stateLb = label(platform::Rect(width - 80, 30, 65, 18), "", 12, MZGoodsLook::accent());
  refundGoodsV = std::make_shared<platform::View>(platform::Rect(45, 6, 45, 45));
  refundGoodsV->setHidden(true);
  for (const std::shared_ptr<platform::View>& v : std::vector<std::shared_ptr<platform::View>>{
           chooseIV, productIV, titleLB, skuLB, priceLB, numberLb, stateLb, refundGoodsV}) {
    contentView()->addSubview(v);
  }
}

// Keeps the item and refreshes the views from it. The check mark's on or off state is not touched,
// so a reused cell also needs setIsChecked for its new item.
void MZProductOfOrderCell::setOrderProductModel(const MZOrderProductModel& item) {
  orderProductModel = item;
  productIV->setImageWithURL(item.pic_thumb_path, MZColorManager::imageForDefaultImage());
  titleLB->setText(item.title);
  priceLB->setText(item.payment);
  numberLb->setText("X" + std::to_string(item.num));
  skuLB->setText(item.sku_properties_name);
  const auto state = item.state_str.value_or("");
  stateLb->setText(state);
  // The count keeps the column's left edge; a state (退款中) follows it on its line, out to the
  // row's edge, rather than drawn over it.
  const double width = screenWidth();
  // Measured after the count's text is set, since the state label is placed from this width. With
  // a count 14 points wide on a 320-point screen, the count spans 240 to 254 and the state begins
  // at 258 with 57 points left, ending 5 short of the edge. The lower bound of 0 keeps the width
  // from going negative.
  const double count = std::ceil(numberLb->sizeThatFits({65, 18}).width);
  numberLb->setFrame(platform::Rect(width - 80, 30, count, 18));
  stateLb->setFrame(platform::Rect(width - 80 + count + 4, 30, std::max(0.0, 80 - count - 4 - 5), 18));
  // Exact comparison with the two refund texts; any other state is still written in the label but
  // leaves the overlay hidden.
  const bool refund = state == MZTradeRows::kRefunding || state == MZTradeRows::kRefunded;
  refundGoodsV->setHidden(!refund);
  if (refund) contentView()->bringSubviewToFront(*refundGoodsV);
  // An item that may not be sent shows no mark at all, rather than an unticked one.
  chooseIV->setHidden(!item.allow_send);
}

void MZProductOfOrderCell::setIsChecked(bool checked) {
  isChecked = checked;
  chooseIV->setHighlighted(checked);
}

MZOrderCommentCell::MZOrderCommentCell() : TableViewCell(platform::CellStyle::Default, kReuseIdentifier) {
  const double width = screenWidth();
  setFrame(platform::Rect(0, 0, width, 70));
  titleLabel = label(platform::Rect(15, 10, width - 30, 20), "", 14, text());
  // The width less 35 and the font size 14 are repeated in heightWithComment; change them
  // together, or the measured height no longer fits the wrapped text.
  commentLabel = label(platform::Rect(15, 36, width - 35, 20), "", 14, MZGoodsLook::greyText());
  commentLabel->setNumberOfLines(0);
  contentView()->addSubview(titleLabel);
  contentView()->addSubview(commentLabel);
}

// Gives the row height for a comment by wrapping it in a throwaway label. If a line is 17 points
// high, three lines measure 51 and give 51 - 17 + 70 = 104; an empty or one-line comment gives 70.
double MZOrderCommentCell::heightWithComment(const std::string& comment) {
  platform::Label fit;
  fit.setFont(platform::Font::system(14));
  fit.setNumberOfLines(0);
  fit.setText(comment);
  // One line keeps the row's own height; each further line adds its height.
  const double line = platform::FontMetrics::lineHeight(platform::Font::system(14));
  const double h = fit.sizeThatFits({screenWidth() - 35, 9999}).height;
  return h <= line ? 70 : h - line + 70;
}
