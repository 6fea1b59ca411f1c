#pragma once

#include <nlohmann/json.hpp>

#include "local-platform/GatewayMethods.h"

// What the chat back end makes of shop content a merchant sends to a customer: a "news" message
// (a WeChat fan; the kind and the id, the article built here from the shop's data) or a goods
// "card" message (a platform user; the card as the client wrote it).
namespace localplatform {

struct SharedContent {
  bool shared = false;      // the message is a "news" or a "card" message
  nlohmann::json refusal;   // null, or the error reply for content that cannot be sent
  nlohmann::json fields;    // message_type, content and news_list of the message the buyer gets
};

// `posted` is the message the client sent, `buyer` the conversation it goes to.
SharedContent sharedContent(GatewayCall& call, const nlohmann::json& posted, const nlohmann::json& buyer);

}  // namespace localplatform
