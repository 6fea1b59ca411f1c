#pragma once

#include "service/MZService.h"

// The gateway's signed entry: no token; the parameters are signed with the application's id and
// secret.
class MZAPIEntryService : public MZService {
 public:
  static MZAPIEntryService& klass();
  std::string baseURL() const override;
  bool needsToken() const override { return false; }

  // The parameters with the signed entry's own ones added.
  static nlohmann::json buildParam(const nlohmann::json& parameters);
};
