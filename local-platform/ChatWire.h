#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

// The records of the chat back end and socket, made from a buyer of the sample data and one of its
// messages ({"m_id", "from": "buyer" or "merchant", "content", ...}).
namespace localplatform {

std::int64_t nowSeconds();
std::int64_t unreadCount(const nlohmann::json& buyer);
// The buyer's conversation row of the conversation list, with its newest message.
nlohmann::json conversationRow(const nlohmann::json& buyer);
// One message of a conversation's history.
nlohmann::json messageRow(const nlohmann::json& buyer, const nlohmann::json& message);
// The socket's "message" event for a buyer's message to the shop `mpId`.
nlohmann::json messageEvent(const nlohmann::json& buyer, const nlohmann::json& message, std::int64_t mpId);

}  // namespace localplatform
