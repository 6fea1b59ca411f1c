#pragma once

#include "account/PLBaseAccountService.h"

// The gateway's OAuth token endpoint: no access token goes with its requests.
class PLAccountOauthService : public PLBaseAccountService {
 public:
  static PLAccountOauthService& klass();
  std::string baseURL() const override;
  bool needsToken() const override { return false; }
};
