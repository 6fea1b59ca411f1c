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

namespace {

platform::Error shownError(platform::Error error, std::int64_t code) {
  error.message = MZLoginViewModel::messageFor(error);
  error.code = code;
  return error;
}

}  // namespace

void MZLoginViewModel::login(const std::string& userName, const std::string& psw, ResultBlock result) {
  PLLoginService::loginWithUserName(
      userName, psw,
      {[userName, result](platform::Result<PLLoginDataModel> tokens) {
        if (!tokens) {
          if (result) result(shownError(tokens.error(), tokens.error().code));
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
            if (result) result(shownError(account.error(), 0));
            return;
          }
          auto session = MZKeyChainController::sharedInstance();
          session->saveUserAvatar(account->avatar);
          std::optional<std::int64_t> adminId;
          if (account->admin_id) adminId = PLServiceError::integerValue(*account->admin_id);
          MZKeyChainController::putNickName(account->nick_name, adminId);
          if (result) result(platform::success());
        },
                                                          "signed-in account"});
      },
       "sign-in tokens"});
}
