#include "shop/MZShopScreens.h"

#include "account/MZKeyChainController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZQRCodeViewController.h"
#include "web/MZURLHelper.h"
#include "web/share/MZShareController.h"
#include "shop/MZShopManagerController.h"

std::shared_ptr<MZShopHomeWebController> MZShopHomeWebController::webViewWithUrl(const std::optional<std::string>& url) {
  if (!url || url->empty()) return nullptr;
  auto screen = std::make_shared<MZShopHomeWebController>();
  screen->initdataWithUrl(*url, kPushed, false);
  screen->staticRightBarButtonItemArray = std::vector{screen->shareBtnAsRightBarButtonItem()};
  return screen;
}

void MZShopQRViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  const double width = platform::Screen::main().bounds().width();
  view()->setBackgroundColor(platform::Color::whiteColor());
  nameLabel = std::make_shared<platform::Label>(platform::Rect(0, 84, width, 22));
  nameLabel->setTextAlignment(platform::TextAlignment::Center);
  nameLabel->setText(MZKeyChainController::sharedInstance()->teamname.value_or(std::string()));
  view()->addSubview(nameLabel);
  codeView = std::make_shared<platform::ImageView>(platform::Rect((width - 200) / 2, 116, 200, 200));
  view()->addSubview(codeView);
  const std::string address = MZURLHelper::shareShopURL();
  addressLabel = std::make_shared<platform::Label>(platform::Rect(10, 326, width - 20, 20));
  addressLabel->setTextAlignment(platform::TextAlignment::Center);
  addressLabel->setFont(platform::Font::system(11));
  addressLabel->setText(address);
  view()->addSubview(addressLabel);
  std::weak_ptr<platform::ImageView> shown = codeView;
  MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
      address, false, [shown](std::shared_ptr<platform::Image> image) {
        if (auto v = shown.lock()) v->setImage(std::move(image));
      });
}

void MZShopInfoSettingsController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  const double width = platform::Screen::main().bounds().width();
  view()->setBackgroundColor(platform::Color::whiteColor());
  auto name = std::make_shared<platform::Label>(platform::Rect(15, 84, width - 30, 22));
  name->setText(MZKeyChainController::sharedInstance()->teamname.value_or(std::string()));
  view()->addSubview(name);
}

void MZShopInfoSettingsController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (overBlock) overBlock();
}

void MZShopScreens::showShopShareSheet(const std::shared_ptr<platform::ViewController>& controller) {
  const auto session = MZKeyChainController::sharedInstance();
  const std::string logo = session->fetchTeamLogo().value_or("");
  std::weak_ptr<platform::ViewController> weak = controller;
  MZShareController::shareInstance().showShareSheetWithSort(
      {"微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "店铺二维码", "短信"},
      "发现一家好店: " + session->teamname.value_or(""), "好东西！看过来！", MZURLHelper::shareShopURL(), logo, logo,
      std::nullopt,
      [weak](const std::string&, const std::string&) {
        auto screen = weak.lock();
        auto nav = screen ? screen->navigationController() : nullptr;
        auto made = platform::ScreenRegistry::shared().instantiate(kQRStoryboard, kQRIdentifier);
        if (nav && made) nav->pushViewController(*made, true);
      },
      controller);
}

void MZShopScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kQRStoryboard, kQRIdentifier, [] { return std::make_shared<MZShopQRViewController>(); });
  registry.registerScreen(kManagerStoryboard, kManagerIdentifier, [] { return std::make_shared<MZShopManagerController>(); });
  registry.registerScreen(kManagerStoryboard, kShopInfoIdentifier,
                          [] { return std::make_shared<MZShopInfoSettingsController>(); });
}
