// The shop choice and switch of the shop list screen.
#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopSwitch.h"
#include "account/MZTeamService.h"
#include "account/screens/MZChatSocketSwitch.h"
#include "account/screens/MZTeamTableViewController.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZShopPaintService.h"
#include "shop/TempletController.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

// Serves both the list table and the search results table, and is also called by refreshToShop to
// repeat a choice. The table that was tapped picks the company array and the row lookup together,
// so a section number means the same company in both.
void MZTeamTableViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const bool search = isSearchTable(table);
  const Companies& companies = search ? searchCompanyArr : companyArr;
  const auto* team = search ? itemsArrayDataSource->itemSearchAtIndexPath(indexPath)
                            : itemsArrayDataSource->itemAtIndexPath(indexPath);
  // The row comes from the data source and the section indexes a separate company array, so each
  // is checked on its own. A row without a shop, or a section past the end of the array, chooses
  // nothing.
  if (!team || !*team || indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= companies.size())
    return;
  chooseTeam(companies[static_cast<std::size_t>(indexPath.section)], *team);
}

// Runs the choice as two requests in a row: the gateway is told the new shop first, then asked
// whether that shop is set up. A shop that is set up goes to switchToTeam, one that is not goes to
// the template chooser, and a failure brings the chat back.
void MZTeamTableViewController::chooseTeam(const std::shared_ptr<MZCompanyModel>& company,
                                           const std::shared_ptr<MZTeamModel>& team) {
  auto session = MZKeyChainController::sharedInstance();
  // Tapping the shop already in use only closes the list. In sign-in mode the shortcut is skipped,
  // so the choice runs even when the session still holds the same shop id.
  if (!isNewLogin && session->shopId() && *session->shopId() == team->mzv_id) {
    dismissViewController(true);
    return;
  }
  // One choice at a time: a second tap while the requests run is dropped. Every reply path that
  // goes on with a living screen has to clear the flag, or the list would stop reacting to taps.
  if (isInSelecting) return;
  isInSelecting = true;
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view()->superview() ? view()->superview() : view());
  // The chat of the old shop stops before the gateway changes shops. The failure paths below
  // therefore have to call initSocket to start it again.
  MZChatSocketSwitch::disconnectSocket();

  // The replies hold the screen weakly but the chosen company and shop strongly, so the models
  // outlive a list that is reloaded in the meantime.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZTeamService::chooseTeam(
      std::to_string(team->mzv_id),
      {[weakSelf, company, team](platform::Result<bool> success) {
        auto self = std::static_pointer_cast<MZTeamTableViewController>(weakSelf.lock());
        // A reply that does not say "is_success" is a refusal: going on would switch the client to a
        // shop the gateway did not accept.
        if (!success || !*success) {
          MZErrorToast::show(success, std::string(PLServiceError::kServerRequestErrorText));
          MZViewControllerLoader::dismiss();
          platform::Application::shared().setNetworkActivityIndicatorVisible(false);
          if (self) self->isInSelecting = false;
          MZChatSocketSwitch::initSocket();
          return;
        }
        // Asked only after the gateway accepted the shop. From here on a failure has to be undone
        // on the gateway too, not just on the screen.
        MZShopPaintService::getShopSolutionStateWithResult(
            {[weakSelf, company, team](platform::Result<bool> isInit) {
              MZViewControllerLoader::dismiss();
              auto self = std::static_pointer_cast<MZTeamTableViewController>(weakSelf.lock());
              if (!isInit) {
                MZErrorToast::show(isInit.error(), std::string(PLServiceError::kServerRequestErrorText));
                if (self) self->isInSelecting = false;
                // The gateway already works in the new shop; choose the old one again there so both sides
                // agree, and give the old shop its chat back.
                const auto oldTeam = MZKeyChainController::sharedInstance()->shopId();
                // With no old shop id, or a negative one, there is nothing to choose again, and
                // only the chat is started.
                if (oldTeam && *oldTeam >= 0) {
                  MZTeamService::chooseTeam(std::to_string(*oldTeam),
                                            {[](platform::Result<bool> restored) {
                                               if (!restored || !*restored)
                                                 platform::logError("shop switch: the old shop was not chosen again");
                                               // The chat starts whether or not the old shop was
                                               // accepted again, but only after that reply has
                                               // come.
                                               MZChatSocketSwitch::initSocket();
                                             },
                                             "old shop chosen again"});
                } else {
                  MZChatSocketSwitch::initSocket();
                }
                return;
              }
              if (!self) return;
              if (!*isInit) {
                // The company is written only by the switch itself, once the template is in place.
                self->jumpToTemplet({{"team_id", team->mzv_id}});
                MZViewControllerLoader::dismiss();
                // Must be cleared here: confirming a template leads back through refreshToShop and
                // didSelectRow into chooseTeam, which would return at once if the flag were still
                // set.
                self->isInSelecting = false;
                return;
              }
              self->switchToTeam(company, team);
              self->isInSelecting = false;
            },
             "shop set-up state"});
      },
       "shop choice"});
}

void MZTeamTableViewController::switchToTeam(const std::shared_ptr<MZCompanyModel>& company,
                                             const std::shared_ptr<MZTeamModel>& team) {
  MZViewControllerLoader::dismissWithoutAnimation();
  // Without a company the choice carries neither company id nor company name.
  MZShopSwitch::shopChosen(company ? MZShopChoice::fromList(*team, company->company_id, company->company_name)
                                   : MZShopChoice::fromList(*team, std::nullopt, std::nullopt));
  if (!isNewLogin) MZNotificationManager::showNotificationwith("切换到店铺：" + team->team_name);

  auto window = platform::Application::shared().keyWindow();
  auto navigation = navigationController();
  // A picture of the current screen covers the whole window while the screens beneath are taken
  // down. It stays on the window after this method returns, and the tag is the handle for finding
  // it again.
  if (window) {
    auto pictured = navigation ? navigation->view() : view();
    auto snapshot = std::make_shared<platform::ImageView>(imageFromView(*pictured));
    snapshot->setFrame(window->bounds());
    snapshot->setTag(kSwitchSnapshotTag);
    window->addSubview(snapshot);
  }
  if (isNewLogin) {
    dismissViewController(false);
  } else {
    APNSManager::sharedInstance().disposeApns();
    // Dismisses from two levels down, so the list and the screen that presented it go together. If
    // A presents B and B presents the list, presenter is B and root is A.
    auto presenter = presentingViewController();
    auto root = presenter ? presenter->presentingViewController() : nullptr;
    if (root) {
      // The guide screen below opens the main interface again when it reappears.
      root->dismissViewController(false);
    } else {
      platform::logError("shop switch: no screen to return to");
    }
  }
}

void MZTeamTableViewController::jumpToTemplet(const nlohmann::json& info) {
  auto made =
      platform::ScreenRegistry::shared().instantiate(TempletController::kStoryboard, TempletController::kIdentifier);
  if (!made) {
    platform::logError("shop list: template chooser: " + made.error().describe());
    return;
  }
  auto chooser = std::dynamic_pointer_cast<TempletController>(*made);
  auto navigation = navigationController();
  if (!chooser || !navigation) return;
  // The chooser sits in the navigation stack and keeps this block, so a strong reference to the
  // navigation controller would form a cycle.
  std::weak_ptr<platform::NavigationController> weakNavigation = navigation;
  chooser->setConfirmBlock([weakNavigation, info] {
    auto navigation = weakNavigation.lock();
    if (!navigation) return;
    for (const auto& screen : navigation->viewControllers()) {
      if (auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(screen)) {
        // The list has to be on top again before the choice is repeated, since that choice may
        // push another chooser or dismiss the screens.
        navigation->popToViewController(list, false);
        list->refreshToShop(info);
        return;
      }
    }
  });
  navigation->pushViewController(chooser, true);
}

void MZTeamTableViewController::refreshToShop(const nlohmann::json& info) {
  std::optional<std::int64_t> teamId;
  if (info.is_object()) {
    if (auto it = info.find("team_id"); it != info.end()) teamId = PLServiceError::integerValue(*it);
  }
  if (!teamId) return;
  // The last match wins, as a walk over the whole list finds it.
  std::optional<platform::IndexPath> found;
  for (std::size_t s = 0; s < companyArr.size(); ++s) {
    if (!companyArr[s]) continue;
    const auto& teams = companyArr[s]->team;
    for (std::size_t r = 0; r < teams.size(); ++r) {
      if (teams[r] && teams[r]->mzv_id == *teamId)
        found = platform::IndexPath{static_cast<long>(s), static_cast<long>(r)};
    }
  }
  // An id not in the list (the list may not have caught up with a new shop yet) switches nowhere.
  if (!found) return;
  // The indexes were found in companyArr, so the list's own table goes with them and not the
  // search results table. With the same id at section 0 row 2 and section 1 row 0, the latter is
  // passed.
  didSelectRow(*tableview_, *found);
}
