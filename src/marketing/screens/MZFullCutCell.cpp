/*
 * Lays out one activity card at fixed positions in the constructor, then refills the same views
 * whenever the card is given another activity. Filling reads useStatus to pick the form picture,
 * so setUseStatus has to come before setViewByFullCutModel. The benefit row is the one part built
 * anew on each fill: the first tier is turned into texts, the texts into frames, and the frames
 * into labels.
 */
#include "marketing/screens/MZFullCutCell.h"

#include <algorithm>
#include <cstdio>

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {

const platform::Color kLine = platform::Color::rgb255(232, 233, 235);
const platform::Color kText = platform::Color::rgb255(34, 34, 34);

std::shared_ptr<platform::Label> label(double size, platform::Color colour) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(colour);
  return made;
}

// The format must take exactly one double: "减%.2f元" with 12.5 gives "减12.50元". Output beyond the
// buffer is cut by snprintf, not written past it.
std::string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

MZFullCutCell::MZFullCutCell() : platform::TableViewCell(platform::CellStyle::Default, kIdentifier) {
  setSelectionStyle(platform::CellSelectionStyle::None);
  const double width = platform::Screen::main().applicationFrame().width();
  // The card starts 10 points down and is 10 shorter than the row, which leaves a gap above each
  // card. The other views are its subviews, so their positions count from the card, not the row.
  cellbgV = std::make_shared<platform::View>(platform::Rect(0, 10, width, kHeight - 10));
  cellbgV->setBackgroundColor(platform::Color::whiteColor());
  formIV = std::make_shared<platform::ImageView>();
  formIV->setFrame(platform::Rect(15, 15, 30, 20));
  titleLB = label(17, kText);
  titleLB->setFrame(platform::Rect(55, 12, width - 70, 24));
  payMoneyLB = label(16, platform::Color::rgb255(255, 80, 80));
  // Ends at x = 15 + 85 = 100, exactly where kPromoteX starts the benefit row on the same line.
  payMoneyLB->setFrame(platform::Rect(15, 91, 85, 21));
  timeStartLB = label(13, platform::Color::rgb255(153, 153, 153));
  timeStartLB->setFrame(platform::Rect(15, 50, 100, 18));
  timeEndLB = label(13, platform::Color::rgb255(153, 153, 153));
  timeEndLB->setFrame(platform::Rect(130, 50, 100, 18));
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{formIV, titleLB, payMoneyLB,
                                                                                  timeStartLB, timeEndLB})
    cellbgV->addSubview(part);
  contentView()->addSubview(cellbgV);
}

void MZFullCutCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  cellbgV->layer().setBorderWidth(0.5);
  cellbgV->layer().setBorderColor(kLine);
}

std::string MZFullCutCell::replaceStr(const std::string& time) {
  std::string day = time.substr(0, std::min<std::size_t>(10, time.size()));
  std::replace(day.begin(), day.end(), '-', '/');
  return day;
}

std::string MZFullCutCell::formPicture(const MZFullCutModel& activity, unsigned state) {
  // The finished state is tested first, so it hides the form; after that, any form other than
  // kSingleForm gets the multi picture.
  if (state == 2) return "form_unused";
  return activity.promoteForm == MZFullCutModel::kSingleForm ? "form_single" : "form_multy";
}

// A zero amount, score or id means the tier lacks that benefit. Voucher and gift are judged by id,
// not by name. A tier with cutPay 5 and free postage gives "减5.00元", "免邮".
std::vector<std::string> MZFullCutCell::benefitTexts(const MZPreferentialModel& tier) {
  std::vector<std::string> texts;
  if (tier.cutPay != 0) texts.push_back(formatted("减%.2f元", tier.cutPay));
  if (tier.isFreePost) texts.emplace_back("免邮");
  if (tier.giveScore != 0) texts.push_back("送" + std::to_string(tier.giveScore) + "积分");
  if (tier.giveTicketID != 0) texts.push_back(tier.giveTicketName);
  if (tier.giftID != 0) texts.push_back(tier.giftName);
  return texts;
}

// With rowWidth 220 and texts 80, 60 and 90 wide, the frames start at 0, 90 and 160. The third
// would reach 250, so it gets 220 - 2 - 160 = 58 points and the loop ends. When no room is left it
// gets no frame, so the result can be shorter than the texts.
std::vector<platform::Rect> MZFullCutCell::benefitFrames(const std::vector<std::string>& texts, double rowWidth) {
  std::vector<platform::Rect> frames;
  const auto measure = platform::Font::named("Helvetica", 17);
  double x = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    double width = platform::FontMetrics::width(texts[i], measure);
    if (i == 0) {
      width = std::min(width, rowWidth);
    } else if (x + width >= rowWidth) {
      // The last label that fits, cut to end 2 points before the edge.
      const double rest = rowWidth - 2 - x;
      if (rest > 0) frames.emplace_back(x, 0, rest, kPromoteHeight);
      break;
    }
    frames.emplace_back(x, 0, width, kPromoteHeight);
    x += width + 10;
  }
  return frames;
}

void MZFullCutCell::createNewPromoteLB(const MZPreferentialModel& tier) {
  // A reused cell still carries the previous activity's row; without this the two rows would
  // overlap, or the old one would stay when the new tier has no benefits.
  if (promoteView) promoteView->removeFromSuperview();
  promoteView = nullptr;
  contentArray = benefitTexts(tier);
  if (contentArray.empty()) return;
  const double rowWidth = platform::Screen::main().applicationFrame().width() - kPromoteX;
  promoteView = std::make_shared<platform::View>(platform::Rect(kPromoteX, kPromoteY, rowWidth, kPromoteHeight));
  const auto frames = benefitFrames(contentArray, rowWidth);
  // Counts frames, not texts, because benefitFrames may drop the texts that do not fit.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    auto text = label(16, kText);
    text->setText(contentArray[i]);
    text->setFrame(frames[i]);
    promoteView->addSubview(text);
  }
  cellbgV->addSubview(promoteView);
}

void MZFullCutCell::setViewByFullCutModel(const MZFullCutModel& activity) {
  titleLB->setText(activity.title);
  auto picture = platform::ImageCodec::named(formPicture(activity, useStatus));
  formIV->setImage(picture ? *picture : nullptr);
  timeStartLB->setText(replaceStr(activity.beginTime));
  timeEndLB->setText(replaceStr(activity.endTime));
  // An activity without tiers shows "满0.00元" and fills the benefit row from a default-built tier.
  const double reach = activity.promote_list.empty() ? 0 : activity.promote_list.front().payMoney;
  payMoneyLB->setText(formatted("满%.2f元", reach));
  createNewPromoteLB(activity.promote_list.empty() ? MZPreferentialModel{} : activity.promote_list.front());
}
