/*
 * Runs the screen where one freight fee is typed, held as text in the field and handed out as
 * integer fen. The caller sets freightValue and saveBlock beforehand, and loading the view fills
 * the field from freightValue. Typed text is checked before it lands, the end of editing rewrites
 * it with two decimals, and saving passes the fen to saveBlock and pops the screen. Going back
 * compares the field with freightValue and asks before dropping a change.
 */
#include "goods/MZFreightSettingViewController.h"

#include <cctype>

#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "service/MZTextVerify.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/PLAlertView.h"

void MZFreightSettingViewController::viewDidLoad() {
  // The amount box, the hint and 保存 are placed from the top of what the bar leaves in sight.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(MZGoodsLook::background());
  setTitle("统一运费");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZFreightSettingViewController::backAction), shared_from_this()));
  // freightValue must be set by now: the field is filled from it here, and a later change would
  // not show.
  initPageViews();
}

void MZFreightSettingViewController::initPageViews() {
  // The frames are worked out once from this width. At 320 the field starts at 120 and is 190
  // wide, which leaves the same margin of 10 on the right as the label has on the left.
  const double width = view()->bounds().width();
  auto box = std::make_shared<platform::View>(platform::Rect(0, 15, width, 44));
  box->setBackgroundColor(platform::Color::whiteColor());
  box->setClipsToBounds(true);
  box->layer().setBorderWidth(0.5);
  box->layer().setBorderColor(MZGoodsLook::separator());
  auto label = std::make_shared<platform::Label>();
  label->setFrame(platform::Rect(10, 6, 100, 30));
  label->setFont(platform::Font::system(16));
  label->setTextColor(MZGoodsLook::darkText());
  label->setText("金额（元）");
  box->addSubview(label);
  freightTextField = std::make_shared<platform::TextField>();
  freightTextField->setFrame(platform::Rect(120, 6, width - 130, 30));
  freightTextField->setTextAlignment(platform::TextAlignment::Right);
  freightTextField->setPlaceholder("输入0表示包邮");
  freightTextField->setKeyboardType(platform::KeyboardType::DecimalPad);
  freightTextField->setFont(platform::Font::system(16));
  freightTextField->setTextColor(MZGoodsLook::darkText());
  freightTextField->setDelegate(std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this()));
  // Zero is written as a plain "0", matching the placeholder, where textFromFen would give "0.00".
  freightTextField->setText(freightValue != 0 ? MZMoney::textFromFen(freightValue) : "0");
  box->addSubview(freightTextField);
  view()->addSubview(box);

  auto hint = std::make_shared<platform::Label>();
  hint->setFrame(platform::Rect(10, 64, width - 20, 30));
  hint->setFont(platform::Font::system(14));
  hint->setTextColor(MZGoodsLook::darkText());
  hint->setText("设置该商品的国内统一运费价格");
  view()->addSubview(hint);

  auto save = std::make_shared<platform::Button>();
  save->setFrame(platform::Rect(10, 104, width - 20, 40));
  save->setTitle(std::string("保存"));
  save->setTitleColor(platform::Color::whiteColor());
  save->setTitleColor(platform::Color::lightGray(), platform::kStateHighlighted);
  save->setBackgroundImage(MZColorManager::imageWithColor(MZGoodsLook::accent()));
  save->layer().setCornerRadius(4);
  save->setClipsToBounds(true);
  // The button's action holds the screen weakly, so the button does not keep alive the controller
  // whose view contains it.
  std::weak_ptr<MZFreightSettingViewController> weak =
      std::static_pointer_cast<MZFreightSettingViewController>(shared_from_this());
  save->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->saveBtnAction();
  });
  view()->addSubview(save);
  freightTextField->becomeFirstResponder();
}

// Works on the digits rather than on fenFromText, whose rounding would let 999.001 pass as 999.00.
bool MZFreightSettingViewController::exceedsMost(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  std::int64_t whole = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    whole = whole * 10 + (text[at] - '0');
    // Returning at the first excess also keeps the sum small, so a digit string of any length
    // cannot overflow it.
    if (whole > kMostFen / 100) return true;
    ++at;
  }
  // Below 999 no fraction can reach the limit. At exactly 999 a nonzero digit after the point
  // exceeds it: 999.00 passes, 999.01 does not.
  if (whole < kMostFen / 100) return false;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
      if (text[at] != '0') return true;
    }
  }
  return false;
}

bool MZFreightSettingViewController::textFieldShouldChangeCharacters(platform::TextField& field,
                                                                     platform::TextRange range,
                                                                     const std::string& replacement) {
  if (!replacement.empty()) {
    // The field still holds the old text here, so the outcome of the edit is built first and
    // judged as a whole. A refusal leaves the field as it was.
    const std::string candidate =
        platform::utf16Replace(field.text(), {range.location, range.length}, replacement);
    if (exceedsMost(candidate) || platform::utf16Length(candidate) > kLongestText) {
      MZNotificationManager::showNotificationwith(std::string(kRangeText));
      return false;
    }
  }
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

// Typing "5" ends as "5.00". An empty field stays empty, since it would otherwise read as 0 and
// turn into "0.00", and saveBtnAction could no longer tell that nothing was entered.
void MZFreightSettingViewController::textFieldDidEndEditing(platform::TextField& field) {
  if (!field.text().empty()) field.setText(MZMoney::textFromFen(MZMoney::fenFromText(field.text())));
}

void MZFreightSettingViewController::saveBtnAction() {
  if (freightTextField->text().empty()) {
    MZNotificationManager::showNotificationwith(std::string(kEmptyText));
    return;
  }
  // The field may still be in editing, so the text is normalised here as well and shows the same
  // amount that saveBlock receives.
  const auto fen = MZMoney::fenFromText(freightTextField->text());
  freightTextField->setText(MZMoney::textFromFen(fen));
  // The block runs before the pop, and the screen closes even when no block is set.
  if (saveBlock) saveBlock(fen);
  if (auto nav = navigationController()) nav->popViewController(true);
}

void MZFreightSettingViewController::backAction() {
  freightTextField->resignFirstResponder();
  // Comparing fen instead of text means "5" and "5.00" count as unchanged. An empty field reads as
  // 0, so it leaves without a question when the fee was 0.
  if (freightValue == MZMoney::fenFromText(freightTextField->text())) {
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  std::weak_ptr<MZFreightSettingViewController> weak =
      std::static_pointer_cast<MZFreightSettingViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", "还未保存运费金额，是否返回", "先去保存", {"确定返回"},
                                      [weak](const PLPlatformAlert&, long index) {
                                        auto self = weak.lock();
                                        if (!self) return;
                                        // Index 0 leaves without calling saveBlock; any other
                                        // index puts the cursor back into the field.
                                        if (index == 0) {
                                          if (auto nav = self->navigationController()) nav->popViewController(true);
                                        } else {
                                          self->freightTextField->becomeFirstResponder();
                                        }
                                      });
}
