#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The chat token last used to connect, held in memory so a reconnection can authenticate again.
class MZKeyChainManager {
 public:
  static MZKeyChainManager& sharedInstance();

  void saveToken(const std::string& token) { token_ = token; }
  const std::string& token() const { return token_; }

 private:
  std::string token_;
};
