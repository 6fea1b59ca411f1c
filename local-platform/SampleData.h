#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

namespace localplatform {

// The shop the local platform serves, read from the JSON files of a data folder (see
// docs/local-platform.md). What the client changes is changed here, in memory, for the life of
// the run; the files are never written.
struct SampleData {
  static constexpr const char* kErrorDomain = "localplatform.data";
  // The files every data folder has; a subsystem adds its own next to them.
  static constexpr const char* kFiles[] = {"app", "account", "shops", "staff", "chat", "replies", "trades", "outlets", "marketing", "dashboards", "finance", "goods", "shop", "cards", "verify", "customers", "brochures"};

  nlohmann::json app;      // app_id, app_secret, client_id, client_secret
  nlohmann::json account;  // username, password, account (the profile record)
  nlohmann::json shops;    // companies, each with its shops under "team"
  nlohmann::json staff;    // shop id (text) -> the shop's admins
  nlohmann::json chat;     // buyers, each with its messages
  nlohmann::json replies;  // "gateway": method -> reply, "chat": path -> reply
  nlohmann::json trades;   // categories, close_reasons, and shop id (text) -> its trades, newest first
  nlohmann::json outlets;  // shop id (text) -> its outlets under "shops", "next_id", the map page's "places"
  nlohmann::json marketing;  // tools, options, and shop id (text) -> its vouchers
  nlohmann::json dashboards;  // shop id (text) -> its dashboard, notice, fund points and balance
  nlohmann::json finance;  // banks, regions, consulting line, SMS code, and shop id (text) -> its money
  nlohmann::json goods;    // categories, freight templates, member levels, customer tags, shop id -> tags and items
  nlohmann::json shopRecords;  // "shop.json": "records": shop id (text) -> its record's own fields, hub menu and certification rows
  nlohmann::json cards;  // shop id (text) -> cards, takes, refunds, holders; stores, selections, customers, tagged
  nlohmann::json verify;  // shop id (text) -> its codes under "shops"; the codes used in the run under "records"
  nlohmann::json customers;  // customer profiles (level, tags, points, vouchers, uses), distribution sellers and their levels
  nlohmann::json brochures;  // goods templates, "next_id", and shop id (text) -> its brochures, newest first
  struct File {
    std::string contentType, bytes;
  };
  std::map<std::string, File> files;  // the sample pictures and recordings and what the client uploaded, by path on the static-file host
  std::set<std::string> uploadTokens;  // handed out for the upload host
  std::size_t goodsSample = 0;  // generated goods added to each shop (addGoodsSample); 0: none

  // Reads "<name>.json" of every file in kFiles.
  static platform::Result<SampleData> load(const std::filesystem::path& folder);
  // The same from texts already read (file name without ".json" -> contents); a missing or
  // malformed file is an error naming the file and what is wrong.
  static platform::Result<SampleData> fromTexts(const std::map<std::string, std::string>& texts);

  std::string text(const char* appKey) const;
  // The shop record of that id, or null.
  nlohmann::json* shop(std::int64_t shopId);
  // The admins of that shop (an empty list is made when the shop has none yet).
  nlohmann::json& staffOf(std::int64_t shopId);
  // The buyer whose fans_id (a number) or uid (a text) matches, or null.
  nlohmann::json* buyer(const nlohmann::json& id);
  std::int64_t newestMessageId() const;
};

// The checks of "trades.json", kept with the methods that serve it (TradeMethods.cpp).
platform::Result<void> checkTrades(const nlohmann::json& trades);
// The checks of "outlets.json" (OutletMethods.cpp).
platform::Result<void> checkOutlets(const nlohmann::json& outlets);
// The checks of "marketing.json" (MarketingMethods.cpp).
platform::Result<void> checkMarketing(const nlohmann::json& marketing);
// The checks of "dashboards.json" (DashboardMethods.cpp).
platform::Result<void> checkDashboards(const nlohmann::json& dashboards);
platform::Result<void> checkFinance(const nlohmann::json& finance);
// The checks of "goods.json" (GoodsMethods.cpp).
platform::Result<void> checkGoods(const nlohmann::json& goods);
// The checks of "shop.json" (ShopMethods.cpp).
platform::Result<void> checkShop(const nlohmann::json& shop);
// The checks of "cards.json" (CardMethods.cpp).
platform::Result<void> checkCards(const nlohmann::json& cards);
// The checks of "verify.json" (VerifyMethods.cpp).
platform::Result<void> checkVerify(const nlohmann::json& verify);
// The checks of "customers.json" (CustomerProfileMethods.cpp).
platform::Result<void> checkCustomers(const nlohmann::json& customers);
// The points and their history in the profiles of "customers.json" (CustomerLevelMethods.cpp).
platform::Result<void> checkCustomerPoints(const nlohmann::json& customers);

// The checks of the customer tags' conditions and the point rules (CustomerTagMethods.cpp).
platform::Result<void> checkCustomerSettings(const SampleData& data);

// The checks of "brochures.json" (BrochureMethods.cpp).
platform::Result<void> checkBrochures(const nlohmann::json& brochures);

}  // namespace localplatform
