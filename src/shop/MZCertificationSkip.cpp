#include "shop/MZCertificationSkip.h"

#include "platform/foundation/UserDefaults.h"

void MZCertificationSkip::skipped() { platform::UserDefaults::standard().set(kKey, true); }

void MZCertificationSkip::backInShop() { platform::UserDefaults::standard().set(kKey, false); }

bool MZCertificationSkip::isJumpVerify() { return platform::UserDefaults::standard().boolValue(kKey); }
