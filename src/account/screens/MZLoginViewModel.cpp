#include "account/screens/MZLoginViewModel.h"

#include "account/MZKeyChainController.h"
#include "account/PLLoginService.h"
#include "account/screens/MZAccountService.h"
#include "platform/foundation/Completion.h"
#include "service/MZSimpleDataManager.h"
#include "service/PLServiceError.h"

std::string MZLoginViewModel::messageFor(const platform::Error& error) {
  return PLServiceError::isServerResponseError(error) ? error.message : std::string(kConnectionFailedText);
}

void MZLoginViewModel::login(const std::string& userName, const std::string& psw, ResultBlock result) {
  PLLoginService::loginWithUserName(
      userName, psw,
      {[userName, result](platform::Result<PLLoginDataModel> tokens) {
        if (!tokens) {
          if (result) result(true, tokens.error().code, messageFor(tokens.error()));
          return;
        }
        MZKeyChainController::resetTokenError();
        MZKeyChainController::sharedInstance()->setToken(tokens->access_token);
        auto& state = MZSimpleDataManager::sharedInstance();
        state.pnsHasSent = false;
        state.emptyPNSCleaned = false;
        MZKeyChainController::sendApnsToken(MZKeyChainController::getApnsToken(), false);
        MZAccountService::getAccountByUserName(userName, {[result](platform::Result<MZAccountModel> account) {
          if (!account) {
            // The token stays: the user is signed in on the gateway and may simply try again.
            if (result) result(true, 0, messageFor(account.error()));
            return;
          }
          auto session = MZKeyChainController::sharedInstance();
          session->saveUserAvatar(account->avatar);
          std::optional<std::int64_t> adminId;
          if (account->admin_id) adminId = PLServiceError::integerValue(*account->admin_id);
          MZKeyChainController::putNickName(account->nick_name, adminId);
          if (result) result(false, 1, "");
        },
                                                          "signed-in account"});
      },
       "sign-in tokens"});
}
