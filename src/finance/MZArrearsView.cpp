#include "finance/MZArrearsView.h"

#include "platform/foundation/Singletons.h"
#include "platform/ui/TabBarController.h"

namespace {

// A tab's bar items are shown by the tab bar's own navigation bar.
platform::NavigationItem& barItemsOf(platform::ViewController& controller) {
  if (auto tabs = controller.tabBarController()) return tabs->navigationItem();
  return controller.navigationItem();
}

}  // namespace

std::shared_ptr<MZArrearsView> MZArrearsView::shareInstance() {
  static std::shared_ptr<MZArrearsView>* instance = [] {
    auto* p = new std::shared_ptr<MZArrearsView>(std::make_shared<MZArrearsView>());
    platform::registerResetHook([p] {
      (*p)->removeFromSuperview();
      *p = std::make_shared<MZArrearsView>();
    });
    (*p)->setTag(kTag);
    return p;
  }();
  return *instance;
}

void MZArrearsView::showInController(const std::shared_ptr<platform::ViewController>& given) {
  // Over a tab bar the overlay covers the tab in front, not the bar.
  auto controller = given;
  if (auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(given)) controller = tabs->selectedViewController();
  if (!controller) return;
  if (controller_.lock() != controller) removeFromController();
  auto& items = barItemsOf(*controller);
  if (!isShown()) {
    left_ = items.leftBarButtonItems();
    right_ = items.rightBarButtonItems();
  }
  items.setLeftBarButtonItems({});
  items.setRightBarButtonItems({});
  setFrame(controller->view()->bounds());
  setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  controller->view()->addSubview(shared_from_this());
  controller_ = controller;
}

void MZArrearsView::removeFromController() {
  if (auto controller = controller_.lock(); controller && isShown()) {
    auto& items = barItemsOf(*controller);
    items.setLeftBarButtonItems(std::move(left_));
    items.setRightBarButtonItems(std::move(right_));
  }
  left_.clear();
  right_.clear();
  removeFromSuperview();
  controller_.reset();
}
