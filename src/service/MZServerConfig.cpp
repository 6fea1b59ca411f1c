/*
 * Holds the program's one configuration, built from the environment at first use. current() hands
 * out a reference to that object and set() assigns over it, so a reference kept by a caller stays
 * valid but shows the new values. A text taken from it by pointer or view does not survive a
 * set().
 */
#include "service/MZServerConfig.h"

#include <cstdlib>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

namespace {

MZServerConfig& slot() {
  static MZServerConfig* config = [] {
    // The object is never deleted, so it can still be read while other statics are destroyed at
    // exit. The reset hook is registered once, together with the creation.
    auto* created = new MZServerConfig(MZServerConfig::fromEnvironment());
    platform::registerResetHook([] { MZServerConfig::set(MZServerConfig::fromEnvironment()); });
    return created;
  }();
  return *config;
}

void take(const char* name, std::string& field) {
  // A variable set to the empty text counts as missing, so it cannot blank a default.
  if (const char* v = std::getenv(name); v && *v) field = v;
}

}  // namespace

const MZServerConfig& MZServerConfig::current() { return slot(); }

void MZServerConfig::set(MZServerConfig config) { slot() = std::move(config); }

MZServerConfig MZServerConfig::fromEnvironment() {
  MZServerConfig c;
  take("MZ_GATEWAY_URL", c.gatewayBase);
  take("MZ_OPEN_API_URL", c.openApiBase);
  take("MZ_CHAT_API_URL", c.chatApiBase);
  take("MZ_CHAT_SOCKET_HOST", c.chatSocketHost);
  take("MZ_STATISTICS_URL", c.statisticsBase);
  take("MZ_STATIC_FILE_URL", c.staticFileBase);
  take("MZ_MOBILE_WEB_URL", c.mobileWebBase);
  take("MZ_CLOUD_UPLOAD_URL", c.cloudUploadBase);
  take("MZ_APP_STORE_ID", c.appStoreId);
  take("MZ_MAIN_WEB_URL", c.mainWebBase);
  take("MZ_SHOP_WEB_URL", c.shopWebBase);
  take("MZ_FORUM_URL", c.forumBase);
  take("MZ_JOBS_URL", c.jobsBase);
  take("MZ_COMPANY_WEB_URL", c.companyWebBase);
  take("MZ_PATCH_FILE_URL", c.patchFileBase);
  take("MZ_SIBLING_APP_STORE_ID", c.siblingAppStoreId);
  take("MZ_APP_STORE_URL", c.appStoreBase);
  take("MZ_APP_ID", c.appId);
  take("MZ_APP_SECRET", c.appSecret);
  take("MZ_CLIENT_ID", c.clientId);
  take("MZ_CLIENT_SECRET", c.clientSecret);
  if (const char* port = std::getenv("MZ_CHAT_SOCKET_PORT"); port && *port) {
    char* end = nullptr;
    long p = std::strtol(port, &end, 10);
    // The whole text must be a number: "7071x" is refused because end stops at the "x". "0" and
    // "65536" fail the range test, as does a number too large for long, which strtol clamps.
    if (end && *end == '\0' && p > 0 && p < 65536) {
      c.chatSocketPort = static_cast<int>(p);
    } else {
      platform::logWarning(std::string("MZ_CHAT_SOCKET_PORT is not a port number, keeping ") +
                           std::to_string(c.chatSocketPort));
    }
  }
  return c;
}
