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
  std::string mainWebBase = "http://127.0.0.1:8085";     // account pages (MZ_MAIN_WEB_URL)
  std::string shopWebBase = "http://localhost:8086";     // shops' own pages under shop<n>.<host> (MZ_SHOP_WEB_URL)
  std::string forumBase = "http://127.0.0.1:8087";       // the merchants' forum (MZ_FORUM_URL)
  std::string jobsBase = "http://127.0.0.1:8088";        // the jobs page (MZ_JOBS_URL)
  std::string companyWebBase = "http://127.0.0.1:8089";  // the maker's home page (MZ_COMPANY_WEB_URL)
  std::string patchFileBase = "http://127.0.0.1:8090";   // the patch file store (MZ_PATCH_FILE_URL)
  std::string siblingAppStoreId = "0";                   // the sibling shop application's store page (MZ_SIBLING_APP_STORE_ID)
  std::string appStoreBase = "https://127.0.0.1:8091";   // the store's pages, "/app/id<store id>" (MZ_APP_STORE_URL)
  // Who the application is to the platform: its open-API application and its sign-in client.
  std::string appId = "e7b1c09f35d8a6e2f04b";
  std::string appSecret = "9c6f1a0e4b7d2c58f3e9a16b0d4c7e21";
  std::string clientId = "xelmaranthos";
  std::string clientSecret = "0f8e2d6a9b1c47e3a5d0f2b8c6e94a17";

  static const MZServerConfig& current();
  // Tests point the services at their loopback servers.
  static void set(MZServerConfig config);
  static MZServerConfig fromEnvironment();
};
