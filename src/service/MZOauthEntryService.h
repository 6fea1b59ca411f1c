#pragma once

#include "service/MZService.h"

// The gateway's token entry: every request carries the signed-in merchant's access token.
class MZOauthEntryService : public MZService {
 public:
  static MZOauthEntryService& klass();
  std::string baseURL() const override;
};
