/*
 * Draws one voucher as a coloured card with its name, amount, order minimum, counts and state
 * marks. The constructor builds the views once, and setViewsByData then refills them for whichever
 * voucher the row shows, so each fill has to overwrite what the last one left. The reuse
 * identifier fixes for the cell's life whether a share bar hangs under the card, and
 * layoutSubviews makes room for it by the same test. The cell shares the voucher record with its
 * caller and writes shortened amounts and nothing else into it. A tap on the bar passes that
 * record to shareBlock.
 */
#include "marketing/screens/MZVoucherCell.h"

#include <cstdio>

#include "marketing/MZVoucherTexts.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Control.h"
#include "ui/MZColorManager.h"

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
const platform::Color kLine = platform::Color::rgb255(232, 233, 235);

std::shared_ptr<platform::Label> label(double size, platform::Color colour, double alpha = 1) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(colour);
  made->setAlpha(alpha);
  return made;
}

// A picture that fails to load becomes a null image instead of an error, so the card is still
// built without it.
std::shared_ptr<platform::Image> picture(const char* name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

// Formats one or two counts; a format with a single %d ignores b. Text past 63 bytes would be cut,
// but the longest pair of ints in "%d人/%d次" needs 29.
std::string counted(const char* format, int a, int b = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

}  // namespace

MZVoucherCell::MZVoucherCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(platform::CellSelectionStyle::None);
  const auto white = platform::Color::whiteColor();
  cellBgView = std::make_shared<platform::View>();
  bgView = std::make_shared<platform::View>();
  bgView->layer().setBorderWidth(0.5);
  bgView->layer().setBorderColor(kLine);
  bgImageView = std::make_shared<platform::ImageView>(picture("voucherbg"));
  lineImageView = std::make_shared<platform::ImageView>(picture("voucherline"));
  hintImageView = std::make_shared<platform::ImageView>();
  titleLabel = label(16, white);
  priceLabel = label(24, white);
  orderPriceLabel = label(12, white, 0.7);
  wxCardLabel = label(12, white, 0.7);
  usedTitleLabel = label(12, white, 0.7);
  usedTitleLabel->setText("已使用");
  usedNumLabel = label(12, white, 0.7);
  getTitleLabel = label(12, white, 0.7);
  getTitleLabel->setText("已领取");
  getNumLabel = label(12, white, 0.7);
  sepLabel = label(12, white, 0.7);
  sepLabel->setText("|");
  choosedLabel = label(12, white);
  choosedLabel->setText(kChosenTitle);
  choosedLabel->setBackgroundColor(platform::Color::darkGray());
  // Replaces the full opacity label() gave it, and fades the text together with its grey ground.
  choosedLabel->setAlpha(0.4);
  choosedLabel->layer().setCornerRadius(4);
  choosedLabel->setTextAlignment(platform::TextAlignment::Center);
  // Hidden until setViewsByData meets a checked voucher.
  choosedLabel->setHidden(true);
  shareButton = std::make_shared<platform::Button>();
  shareButton->setTitle(kShareTitle);
  shareButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  shareButton->setBackgroundColor(white);
  auto hairline = std::make_shared<platform::View>(platform::Rect(0, 0, 0, 0.5));
  hairline->setBackgroundColor(kLine);
  hairline->setAutoresizingMask(platform::View::kFlexibleWidth);
  shareButton->addSubview(hairline);
  auto content = contentView();
  content->addSubview(cellBgView);
  cellBgView->addSubview(bgView);
  // The order is the stacking order: the background picture goes in first so the labels lie over
  // it, and the chosen mark goes in last.
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{
           bgImageView, lineImageView, titleLabel, priceLabel, orderPriceLabel, wxCardLabel, usedTitleLabel,
           usedNumLabel, sepLabel, getTitleLabel, getNumLabel, hintImageView, choosedLabel})
    bgView->addSubview(part);
  // The button exists in every cell but joins the view tree under the share identifier alone.
  // layoutSubviews repeats this test, so the two must change together.
  if (this->reuseIdentifier() == kShareIdentifier) cellBgView->addSubview(shareButton);
}

void MZVoucherCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double w = bounds().width();
  const bool withBar = reuseIdentifier() == kShareIdentifier;
  // The row height less the 44 of the share bar. A 226 high row with a bar gives h = 182: the card
  // starts at 10, is 172 high and ends at 182, just where the bar begins.
  const double h = bounds().height() - (withBar ? 44 : 0);
  cellBgView->setFrame(platform::Rect(0, 0, w, bounds().height()));
  bgView->setFrame(platform::Rect(10, 10, w - 20, h - 10));
  const double cw = w - 20, ch = h - 10;
  bgImageView->setFrame(platform::Rect(0, 0, cw, ch));
  titleLabel->setFrame(platform::Rect(15, 12, cw - 90, 22));
  choosedLabel->setFrame(platform::Rect(cw - 70, 12, 55, 22));
  priceLabel->setFrame(platform::Rect(15, 40, cw - 30, 34));
  orderPriceLabel->setFrame(platform::Rect(15, 76, cw - 30, 18));
  wxCardLabel->setFrame(platform::Rect(15, 96, cw - 30, 18));
  // The lower strip is measured from the card's bottom edge, so the counts stay there when the row
  // is taller; the title and price lines are measured from the top.
  lineImageView->setFrame(platform::Rect(0, ch - 40, cw, 1));
  getTitleLabel->setFrame(platform::Rect(15, ch - 32, 45, 22));
  getNumLabel->setFrame(platform::Rect(60, ch - 32, 100, 22));
  sepLabel->setFrame(platform::Rect(165, ch - 32, 10, 22));
  usedTitleLabel->setFrame(platform::Rect(180, ch - 32, 45, 22));
  usedNumLabel->setFrame(platform::Rect(225, ch - 32, 60, 22));
  hintImageView->setFrame(platform::Rect(cw - 50, ch - 90, 40, 40));
  if (withBar) shareButton->setFrame(platform::Rect(10, h, w - 20, 44));
}

// The tests run in order of precedence: a voucher without a group id takes the accent, an invalid
// one is grey even if it has a WeChat colour, and the card colour applies at status 0. The length
// of 7 fits "#" and six digits; a string of another length falls back to the accent.
platform::Color MZVoucherCell::cardColor(const MZVoucherModel& v) {
  if (v.groupId == 0) return kAccent;
  if (v.isInvalid()) return platform::Color::rgb255(207, 207, 207);
  if (v.status == 0 && v.isWXCardOn && v.wxCardColorRGB.size() == 7)
    return MZColorManager::getColorFromColorString(v.wxCardColorRGB);
  return kAccent;
}

// Status 2 is tested before the card switch, so its text shows whether or not isWXCardOn is set.
std::string MZVoucherCell::wxCardText(const MZVoucherModel& v) {
  if (v.groupId == 0) return {};
  if (v.status == 2) return "同步微信卡券(审核中)";
  if (v.status == 0 && v.isWXCardOn) return "已同步微信卡券";
  return {};
}

// The bound is inclusive: with a quantity of 100 the hint shows at a stock of 20 and not at 21.
// Group id 0 rules it out before the amounts are compared.
bool MZVoucherCell::showsStockHint(const MZVoucherModel& v) {
  return v.groupId != 0 && v.stock <= MZVoucherTexts::amount(v.quantity) * 0.2;
}

void MZVoucherCell::setViewsByData(const std::shared_ptr<MZVoucherModel>& voucher) {
  // Stored even when null, so shareAction then does nothing, although the labels keep their former
  // text.
  voucherModel = voucher;
  // Wired on the first fill because shared_from_this cannot work inside the constructor, and once
  // only because a reused cell would otherwise add another action at each fill and share several
  // times per tap. The weak pointer keeps the button from holding its own cell alive.
  if (!shareWired_) {
    shareWired_ = true;
    std::weak_ptr<MZVoucherCell> weak = std::static_pointer_cast<MZVoucherCell>(shared_from_this());
    shareButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->shareAction();
    });
  }
  if (!voucher) return;
  auto& v = *voucher;
  titleLabel->setText(v.name);
  getNumLabel->setText(counted("%d人/%d次", v.fetchUserNum, v.fetchNum));
  usedNumLabel->setText(counted("%d张", v.useNum));
  // The shortened amounts are written back, as the list has always kept them.
  v.value = MZVoucherTexts::shortAmount(v.value);
  // The record is shared with the list, so other holders of it see the shorter text too, and a
  // later fill passes that text through shortAmount again.
  v.minValue = MZVoucherTexts::shortAmount(v.minValue);
  v.maxValue = MZVoucherTexts::shortAmount(v.maxValue);
  v.orderPrice = MZVoucherTexts::shortAmount(v.orderPrice);
  // A random voucher needs both ends, as in "5~10元"; with one missing the price is blank. The last
  // branch clears the label so a reused cell does not keep another voucher's price.
  if (v.isRandomValue && !v.minValue.empty() && !v.maxValue.empty()) {
    priceLabel->setText(v.minValue + "~" + v.maxValue + "元");
  } else if (!v.isRandomValue && !v.value.empty()) {
    priceLabel->setText(v.value + "元");
  } else {
    priceLabel->setText("");
  }
  orderPriceLabel->setText(v.isLimitOrderPrice && !v.orderPrice.empty() ? "满" + v.orderPrice + "可用" : "");
  // A null image removes the hint a former voucher may have left in this cell.
  hintImageView->setImage(showsStockHint(v) ? picture("stock_urge") : nullptr);
  choosedLabel->setHidden(!v.checked);
  bgView->layer().setBorderColor(v.checked ? kAccent : kLine);
  wxCardLabel->setText(wxCardText(v));
  bgView->setBackgroundColor(cardColor(v));
  // An invalidated voucher is drawn grey: a reader of the screen is told so.
  platform::accessibility::setDimmed(*bgView, v.isInvalid());
}

void MZVoucherCell::shareAction() {
  // shareBlock is looked up at the tap, so the owner may replace or clear it after the button was
  // wired.
  if (shareBlock && voucherModel) shareBlock(voucherModel);
}
