#pragma once

#include <string>

// Where the program's servers are and who it is to them. Read once from the environment
// (MZ_GATEWAY_URL, MZ_OPEN_API_URL, MZ_CHAT_API_URL, MZ_CHAT_SOCKET_HOST, MZ_CHAT_SOCKET_PORT,
// MZ_STATISTICS_URL, MZ_STATIC_FILE_URL, MZ_MOBILE_WEB_URL, MZ_CLOUD_UPLOAD_URL, MZ_APP_STORE_ID, MZ_APP_ID, MZ_APP_SECRET, MZ_CLIENT_ID, MZ_CLIENT_SECRET); each one missing
// keeps its loopback default, so tests and a fresh checkout never reach a real server.
struct MZServerConfig {
  std::string gatewayBase = "http://127.0.0.1:8080";     // holds gw/oauthentry, gw/entry, gw/oauth/token
  std::string openApiBase = "http://127.0.0.1:8080";     // holds api/oauthentry
  std::string chatApiBase = "http://127.0.0.1:8081";     // holds mobile/api/
  std::string chatSocketHost = "127.0.0.1";
  int chatSocketPort = 7071;
  std::string statisticsBase = "http://127.0.0.1:8082";  // holds 1.gif and v1/app
  std::string staticFileBase = "http://127.0.0.1:8083";  // pictures served as they are, never as thumbnails
  std::string mobileWebBase = "http://127.0.0.1:8084";   // the maker's mobile web pages
  std::string cloudUploadBase = "http://127.0.0.1:8085";  // the cloud store's upload host (pictures, voice)
  std::string appStoreId = "0";                          // this application's store page
  std::string appId = "test-app-id";
  std::string appSecret = "test-app-secret";
  std::string clientId = "test-client-id";
  std::string clientSecret = "test-client-secret";

  static const MZServerConfig& current();
  // Tests point the services at their loopback servers.
  static void set(MZServerConfig config);
  static MZServerConfig fromEnvironment();
};
