#include "brochures/MZBrochuresWiring.h"

#include <optional>

#include "brochures/MZBrochureSharing.h"
#include "brochures/MZBrochuresViewConrtoller.h"
#include "chat/screens/MZSendChooseUserViewController.h"

void MZBrochuresWiring::wire() {
  MZBrochuresViewConrtoller::registerScreens();
  MZBrochureSharing::setSendSetUp([](platform::ViewController& first, const MZBrochureSharing::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(first, {c.sendType, c.content, c.customerContent, std::nullopt});
  });
}
