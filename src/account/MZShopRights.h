#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "account/MZArrearsModel.h"
#include "account/MZPermission.h"
#include "service/PLResultCompletion.h"

// What the clerk may do in the shop worked on, and what the shop owes: the clerk's staff level,
// whether they may edit the staff, the shop's permissions and its billing state. Others ask; it
// changes only through the acts below. A shop switch (MZShopSwitch::shopChosen) and a sign-out
// (MZSignOut::signedOut) tell it, and it drops what it knew of the old
// shop. Main loop only.
class MZShopRights {
 public:
  // Done, or the error whose message is the text to show.
  using CompletionBlock = PLResultCompletion<void>;
  // The user-defaults key the clerk's level has always been kept under.
  static constexpr const char* kLevelKey = "UserLevel";

  static MZShopRights& shared();

  // The clerk's level in the shop (MZPermissionList's types), kept between launches.
  std::int64_t level() const;
  // Whether this clerk may edit the staff, as the last read of their admin record said.
  bool canEditAdmin() const { return canEditAdmin_; }
  // The shop's permissions as last read; none until then, and after a shop switch or a sign-out.
  const std::optional<MZPermission>& permission() const { return permission_; }
  // The shop's billing state; none until billing starts (billingStarted makes it anew).
  std::shared_ptr<const MZArrearsModel> arrears() const { return arrears_; }

  // A shop was chosen, with the clerk's level there as the gateway codes it when the road knows
  // it (the shop list does, the certification form does not): the old shop's permissions go (its
  // billing is checked again by the finance screens, which follow the switch).
  void shopChosen(std::optional<std::int64_t> gatewayLevel);
  // The clerk signed out: what they were allowed and owed ends with the session; the level stays
  // for the next sign-in, as it always has.
  void signedOut();
  // The clerk's own admin record was read: their level and whether they may edit the staff.
  void adminRecordRead(std::int64_t gatewayLevel);
  // The shop's permissions were read.
  void permissionsRead(const MZPermission& permission);
  // The main interface came up: the shop's billing state starts, enough and not yet checked.
  void billingStarted();
  // The shop's balance check answered: enough or in arrears, and checked.
  void arrearsChecked(bool enough);
  // A later reading of the balance (a recheck, a recharge): whether it is enough; checked or not stays.
  void balanceChanged(bool enough);
  // The balance is to be checked again on the next appearance.
  void checkArrearsAgain();

  // Reads the clerk's admin record and takes it; a failure leaves the clerk unable to edit the staff.
  void updateAdminPermissionWithBlock(CompletionBlock block);
  // Reads the shop's permissions and takes them; a failure says so in a toast.
  void updatePermission();

 private:
  bool canEditAdmin_ = false;
  std::optional<MZPermission> permission_;
  std::shared_ptr<MZArrearsModel> arrears_;
};
