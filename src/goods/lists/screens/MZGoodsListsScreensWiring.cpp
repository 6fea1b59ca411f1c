#include "goods/lists/screens/MZGoodsListsScreensWiring.h"

#include <cstdint>
#include <string>

#include "goods/MZEditProductViewController.h"
#include "goods/lists/screens/MZGoodsEditForm.h"
#include "goods/lists/screens/MZProductListViewController.h"

void MZGoodsListsScreensWiring::wire() {
  MZProductListViewController::registerScreens();
  MZGoodsEditForm::setSetUp([](platform::ViewController& first, std::int64_t goodViewType, const std::string& goodId) {
    auto* form = dynamic_cast<MZEditProductViewController*>(&first);
    if (!form) return;
    form->goodViewType = static_cast<int>(goodViewType);
    form->goodId = goodId;
  });
}
