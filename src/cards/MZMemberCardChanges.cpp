/*
 * Creates the one change hub on first use; a reset replaces its contents in place, keeping
 * references valid.
 */
#include "cards/MZMemberCardChanges.h"

#include "platform/foundation/Singletons.h"

MZMemberCardChanges& MZMemberCardChanges::shared() {
  static MZMemberCardChanges* instance = [] {
    auto* created = new MZMemberCardChanges;
    platform::registerResetHook([created] { *created = MZMemberCardChanges(); });
    return created;
  }();
  return *instance;
}
