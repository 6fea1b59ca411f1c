/*
 * Keeps the clerk's staff level in the user defaults, and the staff-editing right, the shop's
 * permissions and its billing state in memory. The two update calls read from the gateway and feed
 * their answers to adminRecordRead and permissionsRead, the same acts others may call directly.
 * Shop switches and sign-outs clear different parts of this state, so a new field needs a decision
 * in both shopChosen and signedOut.
 */
#include "account/MZShopRights.h"

#include "account/MZAdminService.h"
#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "account/MZPermissionService.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "service/MZErrorToast.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"

namespace {

// The gateway's code is translated before it is stored, so level() gives back a MZPermissionList
// type and must not be translated a second time.
void storeLevel(std::int64_t gatewayCode) {
  platform::UserDefaults::standard().set(MZShopRights::kLevelKey, MZPermissionList::fetchTypeWithIndex(gatewayCode));
}

}  // namespace

// The reset hook empties the slot and the next call builds a fresh object, so a reference taken
// before a reset must not be used after it.
MZShopRights& MZShopRights::shared() {
  static std::unique_ptr<MZShopRights>* slot = [] {
    auto* p = new std::unique_ptr<MZShopRights>();
    platform::registerResetHook([p] { p->reset(); });
    return p;
  }();
  if (!*slot) slot->reset(new MZShopRights());
  return **slot;
}

std::int64_t MZShopRights::level() const { return platform::UserDefaults::standard().integer(kLevelKey); }

// Without a level the stored one stays as it was. Billing and canEditAdmin_ are left alone here,
// unlike in signedOut.
void MZShopRights::shopChosen(std::optional<std::int64_t> gatewayLevel) {
  if (gatewayLevel) storeLevel(*gatewayLevel);
  permission_.reset();
}

void MZShopRights::signedOut() {
  canEditAdmin_ = false;
  permission_.reset();
  arrears_.reset();
}

void MZShopRights::adminRecordRead(std::int64_t gatewayLevel) {
  storeLevel(gatewayLevel);
  // The right is tested on the translated type, not on the gateway's own code: type 2 may edit the
  // staff, and other types may not.
  canEditAdmin_ = MZPermissionList::fetchTypeWithIndex(gatewayLevel) == 2;
}

void MZShopRights::permissionsRead(const MZPermission& permission) { permission_ = permission; }

// A new object is made rather than the old one changed, so whoever still holds the pointer from
// arrears() keeps the former state. The later acts change the current object in place, and its
// holders see that.
void MZShopRights::billingStarted() { arrears_ = std::make_shared<MZArrearsModel>(); }

void MZShopRights::arrearsChecked(bool enough) {
  if (!arrears_) billingStarted();
  arrears_->is_enough = enough;
  arrears_->is_first_load = false;
}

void MZShopRights::balanceChanged(bool enough) {
  if (!arrears_) billingStarted();
  arrears_->is_enough = enough;
}

void MZShopRights::checkArrearsAgain() {
  if (!arrears_) billingStarted();
  arrears_->setIs_first_load(true);
}

void MZShopRights::updateAdminPermissionWithBlock(CompletionBlock block) {
  const auto adminId = MZKeyChainController::sharedInstance()->adminId();
  MZAdminService::getAdminWithId(
      adminId ? std::to_string(*adminId) : std::string(),
      PLCompletionStep<MZAdminModel>(std::move(block), "admin permission",
                                     [](platform::Result<MZAdminModel> admin, const CompletionBlock& done) {
                                       // The object is looked up again when the answer comes, as a
                                       // reset may have replaced it since the request.
                                       auto& rights = shared();
                                       if (!admin) {
                                         rights.canEditAdmin_ = false;
                                         auto error = admin.error();
                                         if (!PLServiceError::isServerResponseError(error))
                                           error.message = PLServiceError::kServerRequestErrorText;
                                         return done(error);
                                       }
                                       // The record is taken before the caller is told, so level()
                                       // and canEditAdmin() are already up to date inside the
                                       // callback.
                                       rights.adminRecordRead(admin->level);
                                       done(platform::success());
                                     }));
}

void MZShopRights::updatePermission() {
  MZPermissionService::getPermissionWithBlock(
      {[](platform::Result<MZPermission> permission) {
         if (!permission) {
           MZErrorToast::show(permission.error(), std::string(PLServiceError::kServerRequestErrorText));
           return;
         }
         shared().permissionsRead(*permission);
       },
       "shop permissions"});
}
