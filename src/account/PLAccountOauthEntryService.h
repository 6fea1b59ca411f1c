#pragma once

#include "account/PLBaseAccountService.h"

// The gateway's token entry: requests carry the keychain's access token.
class PLAccountOauthEntryService : public PLBaseAccountService {
 public:
  static PLAccountOauthEntryService& klass();
  std::string baseURL() const override;
};
