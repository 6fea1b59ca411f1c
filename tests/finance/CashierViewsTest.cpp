/*
 * Tests the cashier's views: the offer button, the code and amount cells, the notice bar, the full
 * screen code and the print preview. The simpler views are built alone and driven through their
 * setters, while those that need taps, alerts or pushed pages are placed in a navigation stack
 * with a signed-in shop. Taps go through the UI driver where the view is on screen, and otherwise
 * straight to the control or gesture recognizer. The preview tests script the bottom notice before
 * pushing the screen, because its answer decides whether the sticker button shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finance/MZCashierQRViews.h"
#include "finance/MZCashierService.h"
#include "finance/MZCashierWidgets.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/qr/QrReader.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;

// Builds an offer with quotas in the two-decimal form, which the button is expected to shorten.
// The address carries no access token, so one found in an opened address was added by the button.
MZCashierDiscountModel discount(bool active, std::string meet = "200.00", std::string reduce = "20.00") {
  MZCashierDiscountModel model;
  model.has_activity = active;
  model.url = MZServerConfig::current().mobileWebBase + "/offer";
  model.activity.meet_quota = std::move(meet);
  model.activity.reduce_quota = std::move(reduce);
  return model;
}

class CashierViewsTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  // Signing in and registering the web screens come before the stack is shown, so both are in
  // place when a test pushes a page.
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZWebViewController::registerScreens();
    showNavigationStack();
  }
};

}  // namespace

// The point goes together with its zeros when no decimals are left, so "100.00" gives "100", while
// "12.50" keeps it and gives "12.5". A bare ".0" gives "." and an empty string stays empty.
TEST(CashierDiscountButton, RemoveZeroDropsOnlyTrailingZerosOfTheDecimals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"100.00", "100"}, {"12.50", "12.5"}, {"8.80", "8.8"}, {"12.34", "12.34"}, {"0.05", "0.05"},
      {"100", "100"},  // no point: an integer keeps its zeros
      {"0", "0"},      {"", ""},         {".0", "."},     {"00", "00"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MZCashierDiscountButton::removeZero(in), out) << in;
}

// The looks follow the model: none yet, an active offer, and an offer that is not set up. Each has
// its own title and its own answer to a tap.
TEST_F(CashierViewsTest, TheOfferButtonHasThreeLooksAndHandsOnThePageWithTheToken) {
  auto button = std::make_shared<MZCashierDiscountButton>();
  button->setFrame(platform::Rect(15, 120, 290, 30));  // a line under the amount, as the payment screen lays it
  root->view()->addSubview(button);
  EXPECT_EQ(button->currentTitle(), "暂未取到优惠，稍后试试");
  std::vector<std::string> opened;
  button->confirmBlock = [&opened](const std::string& url) { opened.push_back(url); };
  ASSERT_TRUE(mztest::ui::tap(*button));
  EXPECT_TRUE(opened.empty()) << "no model: nothing happens";

  button->setDiscount(discount(true));
  // The quotas "200.00" and "20.00" appear as 200 and 20.
  EXPECT_EQ(button->currentTitle(), "每满200减20 >");
  ASSERT_TRUE(mztest::ui::tap(*button));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("access_token=tok"), std::string::npos) << opened[0];

  // Moving the button does not make a tap count twice.
  root->view()->addSubview(button);
  opened.clear();
  ASSERT_TRUE(mztest::ui::tap(*button));
  EXPECT_EQ(opened.size(), 1u);

  // Without an active offer a tap asks first. Dismissing the alert opens nothing, and only the
  // second button hands the address to confirmBlock.
  button->setDiscount(discount(false));
  EXPECT_EQ(button->currentTitle(), "未设置优惠");
  opened.clear();
  ASSERT_TRUE(mztest::ui::tap(*button));
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "暂未设置收银台优惠，可通过“营销—>收银台优惠”创建。");
  ASSERT_TRUE(mztest::ui::pressAlertButton("知道了"));
  EXPECT_TRUE(opened.empty());
  ASSERT_TRUE(mztest::ui::tap(*button));
  ASSERT_TRUE(mztest::ui::pressAlertButton("去设置"));
  EXPECT_EQ(opened.size(), 1u);

  // Clearing the model brings back the first look, so a failed reload does not leave an old offer
  // on display.
  button->setDiscount(std::nullopt);
  EXPECT_EQ(button->currentTitle(), "暂未取到优惠，稍后试试");
}

TEST_F(CashierViewsTest, TheCodeCellKeepsItsBlocksAndTakesACodeOnlyWithItsPicture) {
  MZCashierZiZhuCell cell;
  int saved = 0, tapped = 0;
  std::vector<std::string> confirmed;
  cell.saveQRcodeLblClicked = [&] { ++saved; };
  cell.imageViewClicked = [&] { ++tapped; };
  cell.setDiscountConfirm([&](const std::string& url) { confirmed.push_back(url); });
  // The order matters to this check: the block goes in first, and setting a model afterwards must
  // not drop it.
  cell.setDiscount(discount(true));  // the block set before stays on the button
  // The cell is not in a window here, so the button is clicked directly instead of through a
  // screen tap.
  cell.discountBtn()->click();
  EXPECT_EQ(confirmed.size(), 1u);

  auto picture = std::make_shared<platform::Image>(10, 10, 1);
  cell.setImageUrl("http://127.0.0.1/pay/1", picture);
  // A code without its picture is ignored as a whole. The address stays at /pay/1 and the image
  // stays the first one, so the two cannot come to describe different codes.
  cell.setImageUrl("http://127.0.0.1/pay/2", nullptr);
  EXPECT_EQ(cell.imageUrl(), "http://127.0.0.1/pay/1");
  EXPECT_EQ(cell.qrcodeImageView()->image(), picture);
  cell.saveQrcodeBtn()->sendActions(platform::kTouchUpInside);
  // front() on an empty list is undefined, hence the assertion before it.
  ASSERT_FALSE(cell.qrcodeImageView()->gestureRecognizers().empty());
  cell.qrcodeImageView()->gestureRecognizers().front()->perform({1, 1});
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(tapped, 1);
}

// The bar has two ways in, the button with the words and a recognizer on the bar itself. Each must
// run the block once, which makes two clicks.
TEST_F(CashierViewsTest, TheNoticeBarShowsOnlyWithATextAndATapAnywhereCallsItsBlock) {
  auto bar = std::make_shared<MZCashierNoticeView>(platform::Rect(0, 0, 320, MZCashierNoticeView::kHeight));
  root->view()->addSubview(bar);
  EXPECT_TRUE(bar->isHidden());
  int clicks = 0;
  bar->setLabelWithText("收款码贴纸免费领", [&] { ++clicks; });
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->contentBtn()->currentTitle(), "收款码贴纸免费领");
  ASSERT_TRUE(mztest::ui::tap(*bar->contentBtn()));
  // Called with a point near the right end of the 320-point bar.
  bar->tap()->perform({300, 10});
  EXPECT_EQ(clicks, 2);
  // An empty text hides the bar and leaves no block to run: the count stays at 2 although a new
  // block was passed along.
  bar->setLabelWithText("", [&] { ++clicks; });
  EXPECT_TRUE(bar->isHidden());
  bar->tap()->perform({300, 10});
  EXPECT_EQ(clicks, 2);
}

TEST_F(CashierViewsTest, TheNoticeBarsWordsFillItBeforeAnyLayout) {
  // A list lays its heading out only as it draws it: the words must lie in the bar already, not
  // on its top edge.
  auto bar = std::make_shared<MZCashierNoticeView>(platform::Rect(0, 0, 320, MZCashierNoticeView::kHeight));
  bar->setLabelWithText("收银台新功能：到账实时通知", [] {});
  EXPECT_EQ(bar->contentBtn()->frame(), bar->bounds());
  // Growing from 320 to 375 must carry the button along at once, again with no layout pass in
  // between.
  bar->setFrame(platform::Rect(0, 0, 375, MZCashierNoticeView::kHeight));
  EXPECT_EQ(bar->contentBtn()->frame(), bar->bounds());
}

TEST(CashierAmountCell, TheFieldHasItsLookAndTakesWhatTheScreenGives) {
  MZCashierDingECell cell;
  cell.setTextFieldTag(0);
  cell.setTextFieldPlaceholder("输入金额(元)");
  cell.setTextFieldKeyboardType(platform::KeyboardType::DecimalPad);
  const auto& field = cell.textField();
  EXPECT_EQ(field->placeholder(), "输入金额(元)");
  EXPECT_EQ(field->keyboardType(), platform::KeyboardType::DecimalPad);
  EXPECT_EQ(field->layer().cornerRadius(), 5);
  EXPECT_EQ(field->layer().borderWidth(), 0.5);
  // The left view is a 15-point inset before the text, and it takes no touches of its own.
  ASSERT_TRUE(field->leftView());
  EXPECT_EQ(field->leftView()->frame().width(), 15);
  EXPECT_FALSE(field->leftView()->isUserInteractionEnabled());
}

// A picture that fits keeps its size. Otherwise both sides are compared with the screen, and the
// smaller ratio, less 0.1, scales the picture.
TEST(CashierFullScreen, PicturesThatDoNotFitShrinkByTheSmallerRatioLessATenth) {
  const platform::Size screen{375, 667};
  const auto small = MZQRcodeFullScreenViewController::fittedSize({200, 200}, screen, true);
  EXPECT_EQ(small.width, 200);
  const auto wide = MZQRcodeFullScreenViewController::fittedSize({600, 300}, screen, true);
  // Width gives 375/600 - 0.1 = 0.525 and height 567/300 - 0.1 = 1.79, so width decides and the
  // picture becomes 315 wide. The 100 taken off the height goes with the last argument being true.
  const double scale = std::min(375.0 / 600 - 0.1, (667.0 - 100) / 300 - 0.1);
  EXPECT_DOUBLE_EQ(wide.width, 600 * scale);
  const auto tall = MZQRcodeFullScreenViewController::fittedSize({300, 1400}, screen, false);
  // With false the full height of 667 counts: 667/1400 - 0.1 is about 0.376, which makes the
  // picture 527 high.
  EXPECT_DOUBLE_EQ(tall.height, 1400 * (667.0 / 1400 - 0.1));
}

// Brightness is shared by the whole screen, so the value from before must come back exactly. The
// two starting values cover both steps: 0.3 rises to 0.9, and 0.95, already above that, rises to
// 1.0.
TEST_F(CashierViewsTest, FullScreenRaisesTheBrightnessUntilATapEndsIt) {
  for (double before : {0.3, 0.95}) {
    platform::Screen::main().setBrightness(before);
    auto full = std::make_shared<MZQRcodeFullScreenViewController>();
    root->addChildViewController(full);
    full->showFullScreenWithQRcode(std::make_shared<platform::Image>(100, 100, 1), MZQRcodeFullScreenViewController::kCaption);
    EXPECT_EQ(platform::Screen::main().brightness(), before < 0.9 ? 0.9 : 1.0);
    const auto window = full->uiwindows();
    ASSERT_TRUE(window);
    EXPECT_EQ(platform::Application::shared().keyWindow(), window);
    const auto picture = window->subviews().at(0);
    // On the 320 by 568 test screen the middle is (160, 284), and the picture sits 50 points
    // higher, at 234. The subview order is relied on here: picture first, caption second.
    EXPECT_EQ(picture->center(), (platform::Point{160, 568 / 2.0 - 50}));
    auto caption = std::dynamic_pointer_cast<platform::Label>(window->subviews().at(1));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "让顾客扫一扫，向我付款");
    EXPECT_EQ(caption->frame().y(), picture->frame().maxY() + 20);

    // One tap has to undo everything: the brightness, the extra window and its hold on the key
    // window.
    window->gestureRecognizers().front()->perform({5, 5});
    EXPECT_EQ(platform::Screen::main().brightness(), before);
    EXPECT_FALSE(full->uiwindows());
    EXPECT_EQ(platform::Application::shared().keyWindow(), nav->view()->window()) << "the screens take the keys again";
  }
}

TEST_F(CashierViewsTest, ThePrintPreviewDrawsTheSheetSavesItAndOffersTheStickerWhenAnnounced) {
  const std::string bottom = "/gw/oauthentry/" + std::string(MZCashierService::kBottomNotice.path);
  // The is_show flag is the number 1 here, and it must show the button just as a boolean would.
  http->on("POST", bottom).json({{"response", {{"title", "申请收款码贴纸"}, {"url", "http://127.0.0.1:9/sticker"}, {"is_show", 1}}}});
  http->on("GET", "/sticker").reply(200, "text/html", "<html><title>贴纸</title></html>");
  auto preview = std::make_shared<MZQrcodePrintPreviewViewController>();
  preview->setQrcodeUrl("http://127.0.0.1:9/pay/fixed");
  push(preview);
  EXPECT_EQ(preview->title(), "收款二维码");
  ASSERT_TRUE(preview->qrcodePrintImageData());
  EXPECT_EQ(preview->qrcodePrintImageData()->size().width, 750);
  // Reading the code back from the drawn sheet proves that it can be scanned, and that the sheet
  // holds exactly one code with the address that was set.
  EXPECT_EQ(mztest::readQrCodes(*preview->qrcodePrintImageData()), std::vector<std::string>{"http://127.0.0.1:9/pay/fixed"});
  ASSERT_FALSE(preview->applyForPeLoraSticker()->isHidden());
  EXPECT_EQ(preview->applyForPeLoraSticker()->currentTitle(), "申请收款码贴纸");

  ASSERT_TRUE(mztest::ui::tap(*preview->saveToPhoto()));
  settle();
  // Exactly one toast and one album call, so a single tap does not save twice.
  EXPECT_EQ(toasts(), std::vector<std::string>{"保存成功"});
  EXPECT_EQ(platform::PhotoAlbum::shared()->calls().size(), 1u);

  ASSERT_TRUE(mztest::ui::tap(*preview->applyForPeLoraSticker()));
  settle();
  EXPECT_NE(top(), preview) << "the sticker page is pushed";

  // A tap on the sheet shows it full screen.
  preview->imageView()->gestureRecognizers().front()->perform({5, 5});
  // The preview now lies under the sticker page, which is why its recognizer was performed
  // directly and not tapped on screen.
  ASSERT_TRUE(preview->fullScreen());
  EXPECT_TRUE(preview->fullScreen()->uiwindows());
  preview->fullScreen()->pHiddenThisView();
}

// The whole sheet shows below the navigation bar, and the save button and the sticker link under
// it stay on the screen.
TEST_F(CashierViewsTest, ThePrintPreviewShowsTheWholeSheetBelowTheBar) {
  const std::string bottom = "/gw/oauthentry/" + std::string(MZCashierService::kBottomNotice.path);
  http->on("POST", bottom).json({{"response", {{"title", "申请收款码贴纸"}, {"url", "http://127.0.0.1:9/sticker"}, {"is_show", 1}}}});
  auto preview = std::make_shared<MZQrcodePrintPreviewViewController>();
  preview->setQrcodeUrl("http://127.0.0.1:9/pay/fixed");
  push(preview);
  settle();
  // The positions are compared in window coordinates, since the bar and the sheet do not share a
  // parent view. From top to bottom the order is bar, sheet, save button.
  EXPECT_GE(mztest::ui::windowTop(*preview->imageView()), mztest::ui::windowBottom(*nav->navigationBar()));
  EXPECT_GE(mztest::ui::windowTop(*preview->saveToPhoto()), mztest::ui::windowBottom(*preview->imageView()));
  // Checked first because the position of a hidden button would prove nothing about what fits on
  // the screen.
  ASSERT_FALSE(preview->applyForPeLoraSticker()->isHidden());
  EXPECT_LE(mztest::ui::windowBottom(*preview->applyForPeLoraSticker()), platform::Screen::main().bounds().height());
}

// Two things are missing at once, the address to encode and the notice. The screen must still
// open, with no image and no sticker button.
TEST_F(CashierViewsTest, WithoutASheetOrANoticeThePreviewSavesNothingAndHidesTheSticker) {
  const std::string bottom = "/gw/oauthentry/" + std::string(MZCashierService::kBottomNotice.path);
  http->on("POST", bottom).fail(-1009, "offline");
  auto preview = std::make_shared<MZQrcodePrintPreviewViewController>();
  preview->setQrcodeUrl("");  // nothing to encode: no sheet
  push(preview);
  EXPECT_FALSE(preview->qrcodePrintImageData());
  EXPECT_TRUE(preview->applyForPeLoraSticker()->isHidden());
  // A hidden button cannot be tapped, so its handler is called directly. With no notice it must
  // push nothing, which the last check confirms after settling.
  preview->applyForPeLoraStickerBtnClick();
  ASSERT_TRUE(mztest::ui::tap(*preview->saveToPhoto()));
  // With no sheet the save button only tells the user so, and the photo album is never called.
  EXPECT_EQ(toasts(), std::vector<std::string>{"二维码为空"});
  EXPECT_TRUE(platform::PhotoAlbum::shared()->calls().empty());
  settle();
  EXPECT_EQ(top(), preview);
}
