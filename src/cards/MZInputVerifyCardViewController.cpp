/*
 * Takes a card code typed by hand, has the service look it up and opens the page that comes back.
 * viewDidLoad builds the parts from top to bottom, and the order matters: the button takes its
 * place from the field, and the steps take theirs from the button. cardNumberTextStr_ follows each
 * edit of the field and is what verityBtnClicked reads. A second path, from the navigation bar,
 * opens the list of past verifications.
 */
#include "cards/MZInputVerifyCardViewController.h"

#include "cards/MZVerifyCardService.h"
#include "cards/MZVerifyCardWebController.h"
#include "cards/MZVerityCardHttpHelper.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"

namespace {

constexpr double kMargin = 15;
const platform::Color kGrey = platform::Color::rgb255(136, 136, 136);

}  // namespace

void MZInputVerifyCardViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // Its fields are laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  pInitNav();
  pInitTextField();
  pInitVertyButton();
  pInitDescription();
  // A touch outside the field puts the keyboard away.
  std::weak_ptr<MZInputVerifyCardViewController> weak =
      std::static_pointer_cast<MZInputVerifyCardViewController>(shared_from_this());
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // Lets the touch through to the view beneath as well, so a tap on the verify button closes the
  // keyboard and still presses the button.
  tap->setCancelsTouchesInView(false);
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->view()->endEditing(true);
  });
  view()->addGestureRecognizer(tap);
}

void MZInputVerifyCardViewController::pInitNav() {
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  setTitle(kTitle);
  auto self = std::static_pointer_cast<platform::ViewController>(shared_from_this());
  // The item is given a member function together with the controller to call it on, so
  // vertifyListBtnClick needs no lambda here.
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZInputVerifyCardViewController::vertifyListBtnClick), "验证记录",
      platform::Color::rgb255(80, 80, 80), self));
}

void MZInputVerifyCardViewController::pInitTextField() {
  const double W = view()->frame().width();
  cardNumberTxtField = std::make_shared<platform::TextField>();
  // The margin is taken off both sides: a view 320 wide gives a field 290 wide, from y 20 to 64.
  cardNumberTxtField->setFrame(platform::Rect(kMargin, 20, W - 2 * kMargin, 44));
  cardNumberTxtField->setBackgroundColor(platform::Color::whiteColor());
  cardNumberTxtField->setBorderStyle(platform::TextBorderStyle::RoundedRect);
  cardNumberTxtField->setFont(platform::Font::system(16));
  cardNumberTxtField->setTextColor(kGrey);
  cardNumberTxtField->setPlaceholder(kPlaceholder);
  cardNumberTxtField->setTextAlignment(platform::TextAlignment::Left);
  // Typing reaches cardNumberTextStr_ through this delegate; without it the field would show text
  // that the verify button never sees. The pointer is weak because the controller already owns the
  // field.
  cardNumberTxtField->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(
      std::static_pointer_cast<MZInputVerifyCardViewController>(shared_from_this())));
  view()->addSubview(cardNumberTxtField);
}

void MZInputVerifyCardViewController::pInitVertyButton() {
  // Placed relative to the field, 20 below it: the field ends at 64, so the button runs from 84 to
  // 128. Moving the field moves the button and the steps with it.
  const auto field = cardNumberTxtField->frame();
  verifyButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                    platform::Rect(field.x(), field.maxY() + 20, field.width(), 44));
  verifyButton->setTitle(std::string(kVerify));
  verifyButton->setTitleColor(platform::Color::whiteColor());
  verifyButton->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  verifyButton->layer().setCornerRadius(4);
  verifyButton->setClipsToBounds(true);
  std::weak_ptr<MZInputVerifyCardViewController> weak =
      std::static_pointer_cast<MZInputVerifyCardViewController>(shared_from_this());
  verifyButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->verityBtnClicked();
  });
  view()->addSubview(verifyButton);
}

// Draws the steps as a column of rings with a label beside each, starting 30 below the button, at
// 158 with the present sizes.
void MZInputVerifyCardViewController::pInitDescription() {
  const double left = verifyButton->frame().x();
  double y = verifyButton->frame().maxY() + 30;
  constexpr double kRing = 8, kStep = 30;
  // The rings are joined by a thin line behind them.
  auto joint = std::make_shared<platform::View>(platform::Rect(left + kRing / 2 - 0.25, y + 8, 0.5, kStep * 2));
  joint->setBackgroundColor(kGrey);
  view()->addSubview(joint);
  for (const char* step : kSteps) {
    auto ring = std::make_shared<platform::View>(platform::Rect(left, y + 4, kRing, kRing));
    // Filled with the page's own background colour to cover the line inside the ring. This works
    // because the line was added first and lies behind.
    ring->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
    ring->layer().setCornerRadius(kRing / 2);
    ring->layer().setBorderWidth(1);
    ring->layer().setBorderColor(kGrey);
    ring->setUserInteractionEnabled(false);
    view()->addSubview(ring);
    // The label is 16 high from y, so its middle, y + 8, is level with the middle of the ring.
    auto label = std::make_shared<platform::Label>(platform::Rect(left + kRing + 10, y, 260, 16));
    label->setText(step);
    label->setFont(platform::Font::system(13));
    label->setTextColor(kGrey);
    view()->addSubview(label);
    y += kStep;
  }
}

// Sets the code and the field together so they stay equal; nullopt empties the field. Before the
// view has loaded there is no field, and only the code is kept.
void MZInputVerifyCardViewController::setCardNumberTextStr(std::optional<std::string> text) {
  cardNumberTextStr_ = std::move(text);
  if (cardNumberTxtField) cardNumberTxtField->setText(cardNumberTextStr_.value_or(""));
}

bool MZInputVerifyCardViewController::textFieldShouldChangeCharacters(platform::TextField&, platform::TextRange range,
                                                                       const std::string& replacement) {
  // The code is the one source of the text: the edit is applied to it, and the field, which shows
  // the code, applies the same edit (so typing and deleting go on as for any field).
  cardNumberTextStr_ = platform::utf16Replace(cardNumberTextStr_.value_or(""), {range.location, range.length}, replacement);
  // Returning false would keep the edit out of the field although the code has already taken it.
  return true;
}

void MZInputVerifyCardViewController::verityBtnClicked() {
  // Has to turn away a missing code as well as an empty one, since the optional is read without a
  // further check just below.
  if (pIsStrEmpty(cardNumberTextStr_)) {
    MZNotificationManager::showNotificationwith(kEmptyText);
    return;
  }
  // Copied, so that the reply is matched with the code that was sent even if the field is edited
  // meanwhile. The cleaned form goes to the service; the page opener gets both.
  const std::string typed = *cardNumberTextStr_;
  const auto cleaned = MZVerityCardHttpHelper::replaceInvalidCharWithCardNumber(typed);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZInputVerifyCardViewController> weak =
      std::static_pointer_cast<MZInputVerifyCardViewController>(shared_from_this());
  MZVerifyCardService::getInputVerifyPageUrlWithScanCode(
      cleaned, {[weak, cleaned, typed](platform::Result<MZVerifyPageModel> page) {
                  // Runs before the controller is checked, so the loading cover is removed even
                  // when the screen has gone.
                  MZViewControllerLoader::dismiss();
                  if (!page) return MZErrorToast::show(page.error(), PLServiceError::kServerRequestErrorText);
                  auto self = weak.lock();
                  if (!self) return;
                  // A true result means the page was opened and nothing is left to do.
                  if (MZVerifyCardWebController::openVerifiedPage(*self, *page, cleaned, typed)) return;
                  // A kind of page this client cannot open is said as a failed call.
                  MZErrorToast::show(std::nullopt, PLServiceError::kServerRequestErrorText);
                },
                "typed code verification"});
}

void MZInputVerifyCardViewController::vertifyListBtnClick() {
  // The pushed page takes its back button from this item, so an empty title leaves it without
  // text. It has to be set before the push.
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // The records address already carries the token; it is added once more, as the records page
  // has always been opened from here.
  auto records = MZWebViewController::webViewWithUrl(MZURLHelper::addTokenToURL(MZURLHelper::verifyCardListURL()), true);
  // Without a page or a navigation controller the tap does nothing and this screen stays.
  if (!records) return;
  if (auto navigation = navigationController()) navigation->pushViewController(records, true);
}
