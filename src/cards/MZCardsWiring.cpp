#include "cards/MZCardsWiring.h"

#include <optional>

#include "cards/MZAutoVerifyCardViewController.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardScreens.h"
#include "chat/screens/MZSendChooseUserViewController.h"

void MZCardsWiring::wire() {
  MZAutoVerifyCardViewController::registerScreens();
  MZMemberCardScreens::registerScreens();
  MZMemberCardDetailController::setSendSetUp([](platform::ViewController& first, const MZMemberCardDetailController::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(first, {c.sendType, c.content, c.customerContent, std::nullopt});
  });
}
