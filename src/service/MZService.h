#pragma once

#include <optional>
#include <string>

#include "service/PLTorvaneService.h"

// The parent of the application's services: the token comes from the session, each user's and
// shop's replies are cached apart, and token errors in any reply raise the forced logout.
class MZService : public PLTorvaneService {
 public:
  static MZService& klass();

  std::string baseURL() const override;
  std::string token() const override;
  std::optional<std::vector<std::string>> cacheRootFolder() const override;
  PLGeneralErrorHandler generalErrorHandlingBlock() const override;

  virtual bool isTokenError(std::int64_t code) const;
  // Reports a token error to the session; answers whether it was one.
  bool checkTokenError(std::int64_t code) const;

  // A configured server root without its trailing "/", so paths join with exactly one.
  static std::string serverRoot(const std::string& configured);

  // Whether the reply's "response" object (or the reply itself without one) says "is_success".
  static bool isSuccess(const nlohmann::json& response);
};
