#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "local-platform/ServerRequest.h"
#include "local-platform/SampleData.h"

namespace localplatform {

// One call of a gateway method as a handler sees it. Handlers run one at a time, so they read and
// change the data freely.
struct GatewayCall {
  std::string method;  // "mzv.shop.admins/1.0.0/get"
  const ServerRequest& request;
  SampleData& data;
  std::int64_t chosenShop = 0;  // the shop the signed-in merchant chose; 0 before a choice
  std::string staticBase;       // the static-file host, which serves what keepFile() keeps
  std::string webBase;          // the mobile web host: pages and pictures of the data, goods pages, short links

  std::string param(const std::string& name) const { return request.param(name); }
  bool has(const std::string& name) const;
  // A whole-number parameter; nullopt when missing or not a number.
  std::optional<std::int64_t> number(const std::string& name) const;
  // The shop a call is about: its "mzv_id" parameter, else the chosen shop.
  std::int64_t shopId() const;
  // Keeps an uploaded file for the static-file host and answers its address there.
  std::string keepFile(std::string bytes, std::string contentType);
};

// A handler answers the whole reply: {"response": ...} or the error form (gatewayError).
using GatewayMethod = std::function<nlohmann::json(GatewayCall&)>;
using GatewayMethods = std::map<std::string, GatewayMethod, std::less<>>;

// The chat back end's calls, by path below "/mobile/api/"; the reply is {"code", "msg", "data"}.
using ChatMethods = GatewayMethods;

// An address the data gives as a path ("/...") on the host at `base`; any other address as it is.
std::string absolute(const std::string& base, const std::string& address);
// `reply` with the page of every tool in it (a "tool_parameter" text whose "detail_url" is a path:
// the marketing tools, the More tab's menu) on the host at `base`.
nlohmann::json toolPagesOn(const std::string& base, nlohmann::json reply);
// The pictures a fixed reply names by path (a banner's `item_pic`), on the static-file host `base`.
nlohmann::json picturesOn(const std::string& base, nlohmann::json reply);

// The answer for a customer, tag or rule the data does not hold. Not 40010: the client takes that
// for a spent token and signs the merchant out.
inline constexpr int kNoSuchRecord = 40020;
nlohmann::json gatewayError(int code, const std::string& message);
nlohmann::json gatewayResponse(nlohmann::json response);
nlohmann::json chatError(int code, const std::string& message);
nlohmann::json chatData(nlohmann::json data);

// Every area's methods; a subsystem adds its own table function here (see docs/local-platform.md).
void addAccountMethods(GatewayMethods& methods);
void addMediaMethods(GatewayMethods& methods);
void addShopMethods(GatewayMethods& methods);
void addTradeMethods(GatewayMethods& methods);
void addMarketingMethods(GatewayMethods& methods);
void addGoodsMethods(GatewayMethods& methods);
// `count` generated goods on sale more in every shop, and every goods list answered whole on its
// page 1 (`--goods-sample`): a long list's reply for measuring the client.
void addGoodsSample(SampleData& data, std::size_t count);
void addChatMethods(ChatMethods& methods);
// The shop's admins, the admins in reception of a customer and inviting more (chat.json).
void addChatTeamMethods(ChatMethods& methods);
// The customer summary the customer screens read, over the chat sample's customers.
void addCustomerMethods(GatewayMethods& methods);
// One customer's profile in full, a seller's data and level (after addCustomerMethods, whose
// summary answers customers without a profile), and the chat uid of a customer.
void addCustomerProfileMethods(GatewayMethods& methods);
void addCustomerProfileChatMethods(ChatMethods& methods);
void addOutletMethods(GatewayMethods& methods);
void addDashboardMethods(GatewayMethods& methods);

// A page of the mobile web host that reads or changes the data, by path. Paths no page claims get
// the host's plain page naming the path.
struct WebAnswer {
  std::string contentType;
  std::string body;
};
// Text put into a page's HTML, its markup characters written as entities.
std::string htmlEscaped(const std::string& text);
// A page of the mobile web host: its title (escaped here) and its body's HTML.
WebAnswer htmlPage(const std::string& title, const std::string& body);
using WebPage = std::function<WebAnswer(GatewayCall&)>;
using WebPages = std::map<std::string, WebPage, std::less<>>;
void addDashboardPages(WebPages& pages);
void addOutletPages(WebPages& pages);
void addFinanceMethods(GatewayMethods& methods);
void addFinanceChatMethods(ChatMethods& methods);
void addFinancePages(WebPages& pages);
void addShopPages(WebPages& pages);
WebPages allWebPages();
// The trade detail page: the trade's facts and the actions of its state, as bridge links.
void addTradePages(WebPages& pages);

// Member cards, their logs, stores, selections and holders, and each card's take page.
void addCardMethods(GatewayMethods& methods);
void addCardPages(WebPages& pages);
// Code verification: the verify-page and apply calls, the verify, records and trade pages.
void addVerifyMethods(GatewayMethods& methods);
void addVerifyPages(WebPages& pages);
void addBrochureMethods(GatewayMethods& methods);
void addBrochurePages(WebPages& pages);
// A goods item's page on the shop's mobile site (the page its "detail_url" names).
void addGoodsPages(WebPages& pages);

// User levels (free member cards: after addCardMethods and addGoodsMethods, whose card add and level
// list they extend), setting a customer's level, and a customer's points and their history.
void addCustomerLevelMethods(GatewayMethods& methods);
// The shop's customer tags with their conditions and the point rules (after the goods and
// profile methods, whose tag list it answers in full).
void addCustomerTagMethods(GatewayMethods& methods);
// Decoration, shop categories, shop creation, the team record and the name check (ShopDecorMethods.cpp).
void addShopDecorMethods(GatewayMethods& methods);
// The checks of "decor" in "shop.json".
platform::Result<void> checkDecor(const nlohmann::json& shop);
// The waiting customers (list, delete) and a waiting customer's chat (after addChatMethods, whose
// history, mark and send it wraps).
void addChatWaitMethods(ChatMethods& methods);

GatewayMethods allGatewayMethods();
ChatMethods allChatMethods();

// The gateway's signature: MD5 (lower-case hex) of secret + every parameter but "sign" as name and
// value in byte order of the names + secret.
std::string gatewaySignature(const std::multimap<std::string, std::string>& params, const std::string& secret);

}  // namespace localplatform
