#include "shop/MZReturnAddressController.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZService.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

void MZReturnAddressController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZReturnAddressController>(); });
}

void MZReturnAddressController::viewDidLoad() {
  setTitle("退货地址");
  const double width = view()->bounds().width();
  double y = 20;
  auto field = [&](const char* placeholder) {
    auto f = std::make_shared<platform::TextField>();
    f->setFrame(platform::Rect(15, y, width - 30, 44));
    f->setPlaceholder(placeholder);
    view()->addSubview(f);
    y += 44;
    return f;
  };
  nameTF = field("联系人");
  phone1TF = field("区号");
  phone2TF = field("电话");
  areaTF = field("选择省份 选择城市 选择城区");
  areaTF->setEnabled(false);
  addressTF = field("详细地址");
  noticeMobileTF = field("通知手机");
  auto save = std::make_shared<platform::Button>();
  save->setFrame(platform::Rect(15, y + 20, width - 30, 44));
  save->setTitle("保存");
  save->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  std::weak_ptr<MZReturnAddressController> weak = std::static_pointer_cast<MZReturnAddressController>(shared_from_this());
  save->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->saveAddressAction();
  });
  view()->addSubview(save);
}

void MZReturnAddressController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZReturnAddressController> weak = std::static_pointer_cast<MZReturnAddressController>(shared_from_this());
  MZReturnAddressService::getReturnAddressWithResultBlock(
      {[weak](platform::Result<MZReturnAddressModel> address) {
         MZViewControllerLoader::dismiss();
         auto self = weak.lock();
         if (!self) return;
         if (address) return self->show(*address);
         // 50000: the shop has no address yet; the form starts empty.
         if (address.error().code != 50000) MZService::showNotificationwithError(address.error());
       },
       "return address"});
}

void MZReturnAddressController::show(const MZReturnAddressModel& address) {
  dataSource = address;
  nameTF->setText(address.contact_name);
  phone1TF->setText(address.phone1);
  phone2TF->setText(address.phone2);
  areaTF->setText(address.area);
  addressTF->setText(address.address);
  noticeMobileTF->setText(address.notice_mobile);
}

MZReturnAddressModel MZReturnAddressController::edited() const {
  auto out = dataSource;
  out.contact_name = nameTF->text();
  out.phone1 = phone1TF->text();
  out.phone2 = phone2TF->text();
  out.address = addressTF->text();
  out.notice_mobile = noticeMobileTF->text();
  return out;
}

void MZReturnAddressController::saveAddressAction() {
  const auto address = edited();
  if (address.isEqualToMZReturnAddressModel(dataSource)) {
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZReturnAddressController> weak = std::static_pointer_cast<MZReturnAddressController>(shared_from_this());
  MZReturnAddressService::saveReturnAddressWithReturnAddressModel(
      address, {[weak](platform::Result<bool> saved) {
        MZViewControllerLoader::dismiss();
        auto self = weak.lock();
        if (!self) return;
        if (!saved || !*saved) {
          MZService::showNotificationwithError(saved ? std::nullopt : std::optional<platform::Error>(saved.error()));
          return;
        }
        auto block = self->saveAddressSuccessBlock;
        if (auto nav = self->navigationController()) nav->popViewController(true);
        if (block) block();
      },
      "return address save"});
}
