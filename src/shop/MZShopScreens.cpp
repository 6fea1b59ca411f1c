/*
 * Presents a shop's public face inside the app: its home page in a web view, its QR code in two
 * forms, and the share sheet that links them. The promote button on the home page opens the share
 * sheet, and the sheet's handler pushes the QR screen, which it obtains from the screen registry,
 * so registerScreens has to run first. The QR screen builds its views in loadView; viewDidLoad
 * then fills them from the key chain controller and from pictures that arrive through callbacks.
 * Those callbacks hold weak pointers, so a late answer changes nothing once the views are gone.
 */
#include "shop/MZShopScreens.h"
#include "shop/MZIdentityViewController.h"
#include "shop/MZShopFieldEditors.h"
#include "shop/MZShopInfoViewController.h"
#include "shop/MZUnbundPhone.h"

#include "account/MZKeyChainController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZQRCodeViewController.h"
#include "shop/MZImageBlur.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Button.h"
#include "web/MZURLHelper.h"
#include "web/share/MZShareController.h"
#include "shop/MZShopManagerController.h"

std::shared_ptr<MZShopHomeWebController> MZShopHomeWebController::webViewWithUrl(const std::optional<std::string>& url) {
  if (!url || url->empty()) return nullptr;
  auto screen = std::make_shared<MZShopHomeWebController>();
  screen->initdataWithUrl(*url, kPushed, false);
  return screen;
}

// An exact string match: the share address with anything added, such as a query or a trailing
// slash, does not count as the home page and gets no promote button.
bool MZShopHomeWebController::isShopHomeWebView(const std::string& url) { return url == MZURLHelper::shareShopURL(); }

void MZShopHomeWebController::initRightBarItem() {
  // The kit's grey text button, not the bar's tinted title.
  std::shared_ptr<platform::BarButtonItem> promote = MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZShopHomeWebController::popularizeBtnAciton), kPromoteTitle, std::nullopt,
      shared_from_this());
  // The array is kept beside the bar's own items because defaultWebViewDidFinishLoad reads it to
  // tell whether a button already exists.
  staticRightBarButtonItemArray = std::vector{promote};
  navigationItem().setRightBarButtonItems(*staticRightBarButtonItemArray);
}

void MZShopHomeWebController::popularizeBtnAciton() { MZShopScreens::showShopShareSheet(shared_from_this()); }

// Decides about the button a first time by loadUrl(); defaultWebViewDidFinishLoad decides again by
// the address the web view then reports, which can differ after a redirect or a followed link.
void MZShopHomeWebController::defaultViewDidLoad() {
  MZWebViewController::defaultViewDidLoad();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // No other buttons: the promote button shows only on the shop's home page.
  staticRightBarButtonItemArray = std::vector<std::shared_ptr<platform::BarButtonItem>>{};
  if (isShopHomeWebView(loadUrl())) initRightBarItem();
}

void MZShopHomeWebController::defaultWebViewDidFinishLoad() {
  const std::string loaded = webview() ? webview()->requestURL() : std::string();
  if (isShopHomeWebView(loaded)) {
    // A reload of the home page arrives here with the button already present; testing for an unset
    // or empty array keeps it from being made again.
    if (!staticRightBarButtonItemArray || staticRightBarButtonItemArray->empty()) initRightBarItem();
  } else {
    staticRightBarButtonItemArray = std::vector<std::shared_ptr<platform::BarButtonItem>>{};
  }
  // The base handler comes last, so it runs with the array already settled for the page that was
  // loaded.
  MZWebViewController::defaultWebViewDidFinishLoad();
}

// Lays everything out by hand from the screen width. With a width of 375 the card is 270 wide at x
// 52.5, the code's side is (270 - 100) * 0.85 = 144.5 and the card's height is 150 + 144.5 + 30 =
// 324.5, which puts the save area at 59 + 324.5 + 20 = 403.5.
void MZShopQRViewController::loadView() {
  using platform::Rect;
  auto root = std::make_shared<platform::View>(platform::Screen::main().bounds());
  root->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  const double width = root->bounds().width();
  auto scroll = std::make_shared<platform::ScrollView>(root->bounds());
  auto card = std::make_shared<platform::Label>(Rect(0, 0, width / 2, 44));
  card->setText(std::string("店铺名片"));
  card->setTag(0);
  card->setTextAlignment(platform::TextAlignment::Center);
  auto plain = std::make_shared<platform::Label>(Rect(width / 2, 0, width / 2, 44));
  plain->setText(std::string("二维码"));
  plain->setTag(1);
  plain->setTextAlignment(platform::TextAlignment::Center);
  auto line = MZQRBaseViewController::makeKindLine(width / 2, 44);
  // The card: the blurred logo fills it, the logo, the name and the code lie on it.
  const double cardWidth = width * 0.72;
  const double codeSide = (width * 0.72 - 100) * 0.85;
  const double cardHeight = 150 + codeSide + 30;
  shopLogoView = std::make_shared<platform::View>(Rect((width - cardWidth) / 2, 59, cardWidth, cardHeight));
  shopLogoView->setBackgroundColor(platform::Color::whiteColor());
  shopLogoBGImageView = std::make_shared<platform::ImageView>(Rect(0, 0, cardWidth, 130));
  shopLogoBGImageView->setClipsToBounds(true);
  shopLogoImageView = std::make_shared<platform::ImageView>(Rect((cardWidth - 60) / 2, 20, 60, 60));
  shopNameLb = std::make_shared<platform::Label>(Rect(10, 90, cardWidth - 20, 24));
  shopNameLb->setTextAlignment(platform::TextAlignment::Center);
  shopNameLb->setTextColor(platform::Color::whiteColor());
  qrImageView = std::make_shared<platform::ImageView>(Rect((cardWidth - codeSide) / 2, 150, codeSide, codeSide));
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{shopLogoBGImageView, shopLogoImageView,
                                                                                shopNameLb, qrImageView}) {
    shopLogoView->addSubview(part);
  }
  auto big = std::make_shared<platform::ImageView>(Rect(15, 59, width - 30, width - 30));
  // The plain code shares the card's top edge of 59, so it starts hidden while the card is shown.
  big->setHidden(true);
  saveArea_ = std::make_shared<platform::View>(Rect(0, 59 + cardHeight + 20, width, 64));
  auto save = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(15, 10, width - 30, 44));
  save->setTitle(std::string("保存到相册"));
  saveArea_->addSubview(save);
  bottomView = saveArea_;
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{card, plain, line, shopLogoView, big, saveArea_}) {
    scroll->addSubview(view);
  }
  root->addSubview(scroll);
  setView(root);
  setOutlets(scroll, card, plain, save, big, line);
}

// initialize and initData use the views made in loadView without a null check, so a view added to
// either must be created there.
void MZShopQRViewController::viewDidLoad() {
  MZQRBaseViewController::viewDidLoad();
  setTitle(kTitle);
  initialize();
  initData();
}

// A missing shop name becomes empty text and a missing logo an empty address, with the default
// avatar passed along for the logo view.
void MZShopQRViewController::initialize() {
  const auto session = MZKeyChainController::sharedInstance();
  shopNameLb->setText(session->shopName().value_or(std::string()));
  shopLogoImageView->setImageWithURL(session->fetchTeamLogo().value_or(std::string()), MZColorManager::imageForDefaultAvatar());
  shopLogoView->layer().setShadowColor(platform::Color::black());
  shopLogoView->layer().setShadowOffset({0, 0});
  shopLogoView->layer().setShadowRadius(2);
  shopLogoView->layer().setShadowOpacity(0.3);
}

void MZShopQRViewController::initData() {
  std::weak_ptr<platform::ImageView> background = shopLogoBGImageView;
  shopLogoBGImageView->setImageWithURL(
      MZKeyChainController::sharedInstance()->fetchTeamLogo().value_or(std::string()), MZColorManager::imageForDefaultImage(),
      [background](const platform::Result<std::shared_ptr<platform::Image>>& got) {
        auto view = background.lock();
        // A failed load, or one without a picture, leaves the background as it is; so does a
        // failed blur below.
        if (!view || !got.ok() || !*got) return;
        auto soft = MZImageBlur::blurred(**got, kBlurRadius, kBlurIterations, platform::Color::black());
        if (soft) view->setImage(std::make_shared<platform::Image>(std::move(soft).value()));
      });
  // Repeats loadView's codeSide from the screen width, so the code is requested at the size of its
  // view; for a width of 375 both give 144.5. Change the two formulas together.
  const double side = (0.72 * platform::Screen::main().bounds().width() - 100) * 0.85;
  std::weak_ptr<platform::ImageView> code = qrImageView;
  MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
      MZURLHelper::shopURL(), false, side, 0, [code](std::shared_ptr<platform::Image> image) {
        if (auto view = code.lock()) view->setImage(std::move(image));
      });
}

std::optional<std::string> MZShopQRViewController::getSimpleQRCodeUrl() { return MZURLHelper::shopURL(); }

// Gives the view to be saved: the whole card with logo, name and code while the card's label is
// current, else the plain big code. The null check keeps two unset labels from matching each other
// and choosing the card.
std::shared_ptr<platform::View> MZShopQRViewController::getToAlbumView() {
  if (currentLabel() && currentLabel() == complexLB()) return shopLogoView;
  return simpleBigQRIV();
}

// Moves the save area with the chosen kind. At a width of 375 and with loadView's frames, the card
// gives a top of 20 and y = 59 + 324.5 + 20 = 403.5; the plain kind gives a top of 130 - 324.5 +
// 20 = -174.5 and y = 209, 20 below the end of the card's background picture.
void MZShopQRViewController::qrCodeKindChanged(platform::Label& label) {
  const bool plain = simpleLB().get() == &label;
  shopLogoView->setHidden(plain);
  const double top = plain ? shopLogoBGImageView->frame().height() - shopLogoView->frame().height() + 20 : 20;
  bottomSaveTopConstraint()->constant = top;
  // The save area follows the constraint: below the card, or moved up under the plain code.
  const auto card = shopLogoView->frame();
  double y = card.y() + card.height() + top;
  if (plain) {
    const auto big = simpleBigQRIV()->frame();
    // The plain code reaches lower than that: in the same example 59 + 345 + 20 = 424 wins over
    // 209, so the save button does not cover the code.
    y = std::max(y, big.y() + big.height() + 20);
  }
  saveArea_->setFrame(platform::Rect(0, y, saveArea_->frame().width(), saveArea_->frame().height()));
}

void MZShopScreens::showShopShareSheet(const std::shared_ptr<platform::ViewController>& controller) {
  const auto session = MZKeyChainController::sharedInstance();
  const std::string logo = session->fetchTeamLogo().value_or("");
  std::weak_ptr<platform::ViewController> weak = controller;
  MZShareController::shareInstance().showShareSheetWithSort(
      {"微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "店铺二维码", "短信"},
      "发现一家好店: " + session->shopName().value_or(""), "好东西！看过来！", MZURLHelper::shareShopURL(), logo, logo,
      std::nullopt,
      [weak](const std::string&, const std::string&) {
        // The controller may be gone by the time a channel is chosen, so it is looked up again
        // here; without it, its navigation controller or a registered QR screen, nothing is
        // pushed. The handler leaves both of its string arguments unused.
        auto screen = weak.lock();
        auto nav = screen ? screen->navigationController() : nullptr;
        auto made = platform::ScreenRegistry::shared().instantiate(kQRStoryboard, kQRIdentifier);
        if (nav && made) nav->pushViewController(*made, true);
      },
      controller);
}

void MZShopScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  // The storyboard and identifier pair is the lookup key, and showShopShareSheet asks for this
  // same pair, so both sides must keep to the constants. The factory makes a new screen each time
  // it is called.
  registry.registerScreen(kQRStoryboard, kQRIdentifier, [] { return std::make_shared<MZShopQRViewController>(); });
  registry.registerScreen(kManagerStoryboard, kManagerIdentifier, [] { return std::make_shared<MZShopManagerController>(); });
  registry.registerScreen(kManagerStoryboard, kShopInfoIdentifier,
                          [] { return std::make_shared<MZShopInfoViewController>(); });
  registry.registerScreen(kManagerStoryboard, MZShopIntroViewController::kIdentifier,
                          [] { return std::make_shared<MZShopIntroViewController>(); });
  MZUnbundPhoneController::registerScreens();
  MZIdentityViewController::registerScreens();
}
