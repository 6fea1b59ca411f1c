/*
 * Carries out what a trade or one of its buttons asks for, chosen by a kind text. orderActionfrom
 * first sorts out whether it was handed a trade or a button row, turns away the kinds that lack
 * their trade, and then presents a screen, pushes one, or shows an alert or web page. The profile
 * has its own path in openProfile, which picks the contact screen's settings from the trade's type
 * and buyer ids. The close screen leads back into orderActionfrom when its buyer is tapped.
 */
#include "orders/screens/MZOrderActionTool.h"

#include "customers/screens/MZContactInfoController.h"
#include "goods/MZMoney.h"
#include "orders/MZCloseOrderViewController.h"
#include "orders/MZOrderChangePriceController.h"
#include "orders/MZOrderCommentViewController.h"
#include "orders/screens/MZOrderSendController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "ui/PLAlertView.h"
#include "web/MZWebViewController.h"

namespace {

// Null has two causes: the registry could not make the screen, which is logged, or it made one of
// another class, where the cast gives null without a log entry. Callers have to test the result
// before using it.
template <class Screen>
std::shared_ptr<Screen> made(const char* storyboard, const char* identifier) {
  auto screen = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!screen) {
    platform::logError("trade actions: " + screen.error().describe());
    return nullptr;
  }
  return std::dynamic_pointer_cast<Screen>(*screen);
}

// The screen gets a navigation controller of its own, so what it opens later can be pushed there
// and not on the stack of the screen beneath.
void presentWrapped(platform::ViewController& from, std::shared_ptr<platform::ViewController> screen) {
  from.presentViewController(platform::NavigationController::make(std::move(screen)), true);
}

}  // namespace

// The comparison is by content, and a kind outside this list counts as none. The buyer's profile
// is not in the list, so it is no button kind here.
std::optional<std::string> MZOrderActionTool::kindOfButton(const MZServerCustomPageModel& button) {
  auto kind = button.getToolType();
  if (!kind) return std::nullopt;
  for (const char* known : {kOrderCellActionGoToNativeCHANGEPRICE, kOrderCellActionGoToNativeCLOSEORDER,
                            kOrderCellActionGoToNativeSENDGOODS, kOrderCellActionGoToNativeCOMMENT, kMarketActionAlert,
                            kMarketActionGoToWebViewWEB}) {
    if (*kind == known) return kind;
  }
  return std::nullopt;
}

void MZOrderActionTool::orderActionfrom(platform::ViewController& from, const std::string& kind, const Object& object) {
  // This runs before the kind is looked at, so it also takes effect when the action is then
  // refused.
  from.navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // get_if gives null when the variant holds something else, so a kind paired with the wrong
  // object is treated as if the object were absent. A held but null trade ends up the same way.
  const auto* held = std::get_if<std::shared_ptr<MZOrderModel>>(&object);
  const std::shared_ptr<MZOrderModel> trade = held ? *held : nullptr;
  const auto* row = std::get_if<MZServerCustomPageModel>(&object);
  // These four branches dereference the trade or hand it to a screen. The profile is left out of
  // the test because openProfile answers a missing trade with an alert.
  const bool tradeKind = kind == kOrderCellActionGoToNativeCHANGEPRICE || kind == kOrderCellActionGoToNativeCLOSEORDER ||
                         kind == kOrderCellActionGoToNativeSENDGOODS || kind == kOrderCellActionGoToNativeCOMMENT;
  if (tradeKind && !trade) {
    // A screen without its trade would act on nothing, or on an empty trade number.
    platform::logWarning("trade actions: " + kind + " without a trade");
    return;
  }
  if (kind == kOrderCellActionGoToNativeCHANGEPRICE) {
    auto screen = std::make_shared<MZOrderChangePriceController>();
    screen->setOrderModel(*trade);
    presentWrapped(from, screen);
  } else if (kind == kOrderCellActionGoToNativeCLOSEORDER) {
    auto screen = MZCloseOrderViewController::initWithOrderData(*trade);
    std::weak_ptr<MZCloseOrderViewController> weak = screen;
    // The screen stores this block, so a strong capture of the screen would keep it alive for
    // good. The profile opens from the close screen itself, since that is the one in front when
    // the buyer is tapped.
    screen->buyerTapped = [weak, trade] {
      if (auto self = weak.lock()) orderActionfrom(*self, kOrderCellActionGoToNativeFANSPROFILE, trade);
    };
    // The navigation controller presents when there is one; otherwise the asking screen does it.
    auto nav = from.navigationController();
    presentWrapped(nav ? static_cast<platform::ViewController&>(*nav) : from, screen);
  } else if (kind == kOrderCellActionGoToNativeSENDGOODS) {
    auto screen = std::make_shared<MZOrderSendController>();
    screen->setOrder_tid(trade->tid);
    // Pushing needs a navigation controller; without one the new screen is dropped and nothing
    // opens.
    if (auto nav = from.navigationController()) nav->pushViewController(screen, true);
  } else if (kind == kOrderCellActionGoToNativeCOMMENT) {
    auto screen = std::make_shared<MZOrderCommentViewController>();
    screen->setOrder(trade);
    presentWrapped(from, screen);
  } else if (kind == kOrderCellActionGoToNativeFANSPROFILE) {
    openProfile(from, trade.get());
  } else if (kind == kMarketActionAlert) {
    if (!row) return;
    // The alert pointer below points into this local value, so it has to stay in scope until the
    // alert is shown.
    const auto param = row->getToolParam();
    const auto* alert = std::get_if<MZServerCustomAlertModel>(&param);
    if (!alert) return platform::logWarning("trade actions: an alert button without a readable alert");
    // The empty last title leaves the confirm button as the only one, and without a block a tap on
    // it triggers nothing further.
    orderActionWithAlert(alert->message, nullptr, alert->confirm.name.value_or(""), "");
  } else if (kind == kMarketActionGoToWebViewWEB) {
    if (!row || !row->tool_parameter) return;
    // Unreadable text does not throw but gives a value that is no object, so the check below
    // covers both bad JSON and JSON of another shape.
    auto record = nlohmann::json::parse(*row->tool_parameter, nullptr, false);
    if (!record.is_object()) return platform::logWarning("trade actions: a web button without a readable record");
    MZWebViewController::gotoWebViewFromVC(from, record);
  }
}

// Bulk purchases are decided first, whatever their ids are. Other trades need a fans or buyer id
// other than 0 and a fans_type of 0, 1 or 9. With fans_type 1 and fans_id 7 the contact screen
// opens for fans id 7 as "weixin"; with fans_type 2 the user gets the alert.
void MZOrderActionTool::openProfile(platform::ViewController& from, const MZOrderModel* trade) {
  // Presented from the asking screen, which may itself be presented (the close flow).
  auto refuse = [&from] {
    auto alert = std::make_shared<platform::AlertController>(std::string(), std::string(kNoUserText),
                                                             platform::AlertController::Style::Alert);
    alert->addAction(std::make_shared<platform::AlertAction>("知道了", platform::AlertAction::Style::Cancel));
    from.presentViewController(alert, true);
  };
  if (!trade) return refuse();
  const auto& fans = trade->fans_info;
  const auto fansId = MZMoney::leadingInt32(fans.fans_id);
  const auto buyerId = MZMoney::leadingInt32(fans.buyer_id);
  const auto fansType = static_cast<std::int32_t>(fans.fans_type);
  auto push = [&](const std::shared_ptr<MZContactInfoController>& screen) {
    if (auto nav = from.navigationController()) nav->pushViewController(screen, true);
  };
  if (trade->type == "BULK_PURCHASE") {
    auto screen = made<MZContactInfoController>(MZContactInfoController::kStoryboard, MZContactInfoController::kIdentifier);
    if (!screen) return;
    screen->setFans_name(fans.fans_nickname);
    screen->setFans_id(fansId);
    screen->setFans_type(fansType);
    // A bulk purchase uses the one fans id for both fields and passes no buyer id.
    screen->setExternal_id(fansId);
    screen->setRegister_type("fenxiao");
    return push(screen);
  }
  if ((fansId != 0 || buyerId != 0) && (fansType == 0 || fansType == 1 || fansType == 9)) {
    auto screen = made<MZContactInfoController>(MZContactInfoController::kStoryboard, MZContactInfoController::kIdentifier);
    if (!screen) return;
    screen->setFans_name(fans.fans_nickname);
    screen->setFans_type(fansType);
    // Type 0 identifies the person by buyer id, types 1 and 9 by fans id, and the unused id is
    // left unset on the screen.
    if (fansType == 0) {
      screen->setBuyer_id(buyerId);
      screen->setRegister_type("pelora");
    } else {
      screen->setFans_id(fansId);
      screen->setRegister_type("weixin");
    }
    return push(screen);
  }
  refuse();
}

void MZOrderActionTool::orderActionWithAlert(const std::string& message, std::function<void(long)> block,
                                             const std::string& cancelButtonTitle, const std::string& otherButtonTitle) {
  std::vector<std::string> others;
  if (!otherButtonTitle.empty()) others.push_back(otherButtonTitle);
  PLAlertView::showAlertViewWithTitle("", message, cancelButtonTitle, others,
                                      [block = std::move(block)](const PLPlatformAlert&, long index) {
                                        // The block may be null, as it is for a server-defined
                                        // alert, so it is tested when the tap arrives.
                                        if (block) block(index);
                                      });
}
