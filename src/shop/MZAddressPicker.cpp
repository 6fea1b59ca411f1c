#include "shop/MZAddressPicker.h"

#include "platform/foundation/Singletons.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "service/MZService.h"
#include "shop/MZAddressService.h"
#include "ui/MZNotificationManager.h"

namespace {

std::shared_ptr<MZAddressPicker>& sharedSlot() {
  static std::shared_ptr<MZAddressPicker>* slot = [] {
    platform::registerResetHook([] { sharedSlot().reset(); });
    return new std::shared_ptr<MZAddressPicker>();
  }();
  return *slot;
}

template <class List>
long indexByName(const List& list, const std::optional<std::string>& name) {
  if (!name) return 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == name) return static_cast<long>(i);
  }
  return 0;
}

}  // namespace

std::shared_ptr<MZAddressPicker> MZAddressPicker::sharedAddressPicker() {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_shared<MZAddressPicker>();
    // The stored list answers inside the call; nothing stored leaves the tree empty.
    std::weak_ptr<MZAddressPicker> weak = slot;
    MZAddressService::getAllAddressInfoFromCache(true, {[weak](platform::Result<AreaModel> tree) {
                                                          if (auto self = weak.lock(); self && tree) self->tree_ = std::move(*tree);
                                                        },
                                                        "stored regions"});
  }
  return slot;
}

void MZAddressPicker::fetchAddressWithProvinceId(
    long long provinceId, long long cityId, long long blockId,
    const std::function<void(bool, const Province*, const City*, const Block*)>& result) {
  const auto same = [](const Area& area, long long id) { return area.self_id && *area.self_id == std::to_string(id); };
  const auto picker = sharedAddressPicker();
  for (const auto& p : picker->tree_.provinces) {
    if (!same(p, provinceId)) continue;
    for (const auto& c : p.cities) {
      if (!same(c, cityId)) continue;
      for (const auto& b : c.blocks) {
        if (same(b, blockId)) return result(true, &p, &c, &b);
      }
    }
  }
  result(false, nullptr, nullptr, nullptr);
}

void MZAddressPicker::fetchAllAddressAndWriteToFile() {
  MZAddressService::getAllAddressInfoFromCache(false, {[](platform::Result<AreaModel> tree) {
                                                         if (tree && !tree->empty()) sharedAddressPicker()->tree_ = std::move(*tree);
                                                       },
                                                       "region list"});
}

void MZAddressPicker::showAddressPickerInController(const std::shared_ptr<platform::ViewController>& controller,
                                                    const std::optional<AddressModel>& original) {
  if (!tree_.empty()) return present(controller, original);
  std::weak_ptr<MZAddressPicker> weak = weak_from_this();
  std::weak_ptr<platform::ViewController> weakController = controller;
  MZAddressService::getAllAddressInfoFromCache(
      false, {[weak, weakController, original](platform::Result<AreaModel> tree) {
                auto self = weak.lock();
                auto controller = weakController.lock();
                if (!self || !controller) return;
                if (!tree || tree->empty()) {
                  return MZService::showNotificationwithError(tree ? std::nullopt : std::optional(tree.error()), kFailedText);
                }
                self->tree_ = std::move(*tree);
                self->present(controller, original);
              },
              "region list"});
}

void MZAddressPicker::present(const std::shared_ptr<platform::ViewController>& controller,
                              const std::optional<AddressModel>& original) {
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, "\n\n\n\n\n\n\n\n\n",
                                                           platform::AlertController::Style::ActionSheet);
  picker_ = std::make_shared<platform::PickerView>(
      platform::Rect(0, 30, platform::Screen::main().bounds().size.width - 16, 180));
  picker_->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(shared_from_this()));
  picker_->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(shared_from_this()));
  if (original) {
    const long p = indexByName(tree_.provinces, original->province);
    picker_->selectRow(p, 0);
    if (const auto* pr = province()) {
      picker_->selectRow(indexByName(pr->cities, original->city), 1);
      if (const auto* c = city()) picker_->selectRow(indexByName(c->blocks, original->block), 2);
    }
  } else {
    for (long component = 0; component < 3; ++component) picker_->selectRow(0, component);
  }
  sheet->view()->addSubview(picker_);
  sheet->view()->setClipsToBounds(true);
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  std::weak_ptr<MZAddressPicker> weak = weak_from_this();
  sheet->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak](auto&) {
    auto self = weak.lock();
    if (!self || !self->picker_ || !self->resultBlock_) return;
    const auto* p = self->province();
    const auto* c = self->city();
    if (!p || !c) return;
    const long b = self->picker_->selectedRow(2);
    if (b < 0 || b >= static_cast<long>(c->blocks.size())) return;
    self->resultBlock_(*p, *c, c->blocks[static_cast<std::size_t>(b)]);
  }));
  controller->presentViewController(sheet, true);
}

const Province* MZAddressPicker::province() const {
  if (!picker_) return nullptr;
  const long row = picker_->selectedRow(0);
  if (row < 0 || row >= static_cast<long>(tree_.provinces.size())) return nullptr;
  return &tree_.provinces[static_cast<std::size_t>(row)];
}

const City* MZAddressPicker::city() const {
  const auto* p = province();
  if (!p) return nullptr;
  const long row = picker_->selectedRow(1);
  if (row < 0 || row >= static_cast<long>(p->cities.size())) return nullptr;
  return &p->cities[static_cast<std::size_t>(row)];
}

long MZAddressPicker::numberOfRows(platform::PickerView&, long component) {
  if (component == 0) return static_cast<long>(tree_.provinces.size());
  if (component == 1) {
    const auto* p = province();
    return p ? static_cast<long>(p->cities.size()) : 0;
  }
  const auto* c = city();
  return c ? static_cast<long>(c->blocks.size()) : 0;
}

std::optional<std::string> MZAddressPicker::titleForRow(platform::PickerView&, long row, long component) {
  const auto pick = [row](const auto& list) -> std::optional<std::string> {
    if (row < 0 || row >= static_cast<long>(list.size())) return std::nullopt;
    return list[static_cast<std::size_t>(row)].name;
  };
  if (component == 0) return pick(tree_.provinces);
  if (component == 1) {
    const auto* p = province();
    return p ? pick(p->cities) : std::nullopt;
  }
  const auto* c = city();
  return c ? pick(c->blocks) : std::nullopt;
}

void MZAddressPicker::didSelectRow(platform::PickerView& picker, long, long component) {
  // A new province or city starts its children from the first row.
  if (component == 0) {
    picker.reloadComponent(1);
    picker.selectRow(0, 1);
  }
  if (component <= 1) {
    picker.reloadComponent(2);
    picker.selectRow(0, 2);
  }
}
