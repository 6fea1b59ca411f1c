#include "goods/lists/screens/MZGoodsListsScreensWiring.h"

#include <cstdint>
#include <optional>

#include "chat/screens/MZSendChooseUserViewController.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "goods/lists/screens/MZProductListViewController.h"

void MZGoodsListsScreensWiring::wire() {
  MZProductListViewController::registerScreens();
  MZGoodsShareHandBack::setSendSetUp([](platform::ViewController& first, const MZGoodsShareHandBack::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(first, {0, c.content, c.customerContent, c.contentForPeloraUser});
  });
  MZGroupManagementViewController::setSendSetUp([](platform::ViewController& made, const MZGroupManagementViewController::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(
        made, {static_cast<std::int32_t>(c.sendType), c.content, c.customerContent, std::nullopt});
  });
}
