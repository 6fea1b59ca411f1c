#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct MZUserModel;

// How a customer is named in each kind of request. A WeChat fan and a distribution seller are
// addressed by fan id and type (a seller also by its shop id, `external_id`); a platform user
// ("pelora") by buyer id, which the chat back end's lists carry in `fans_id`; a buyer id travels
// as its magnitude, since a pushed new fan names a buyer by a negative number. Every caller asks
// `address` instead of choosing ids itself.
namespace MZCustomerAddressing {

// What a caller knows of a customer: a record of a list, a profile's inputs or a push.
struct Customer {
  std::optional<std::string> register_type;
  std::int32_t fans_id = 0;
  std::int32_t buyer_id = 0;
  std::int32_t external_id = 0;
  std::optional<std::int32_t> fans_type;
  std::string uid;
  // The summary's `is_follow`, when the summary is known.
  std::optional<std::int32_t> is_follow;
};

enum class Purpose {
  Chat,           // conversation and chat requests: by uid, with the register type
  Summary,        // the customer summary, from a chat record (or none)
  Profile,        // opening the profile for a chat record
  UidConversion,  // turning the customer into a chat uid
  Seller,         // the distribution seller calls
  NewFanPush,     // a push naming a new fan by one number (in `fans_id`)
};

struct Address {
  std::string uid;
  std::optional<std::string> register_type;
  // Profile and summary ids; 0 when not set. `fans_id`/`buyer_id` of a profile are optional there.
  std::optional<std::int32_t> fans_id;
  std::optional<std::int32_t> buyer_id;
  std::int32_t fans_type = 0;
  std::int32_t external_id = 0;
  // The one id of a uid conversion or of a seller call (a magnitude; may exceed 32 bits).
  std::int64_t id = 0;
};

Customer fromUser(const MZUserModel& user);
// Rules 1 to 6 by purpose; Summary with no record is `address(std::nullopt, ...)`.
Address address(const std::optional<Customer>& customer, Purpose purpose);
// Rule 7: a seller or a buyer can always be chatted with; a fan when it has a fan id, is a WeChat
// fan (type 1) and the summary says it follows.
bool canChatWith(const Customer& customer);

// The summary request's form values: the buyer id's magnitude alone, else the fan id and type.
nlohmann::json summaryParameters(std::int32_t fansId, std::int32_t buyerId, std::int32_t fansType);
// |id| without overflow.
std::int64_t magnitude(std::int32_t id);

}  // namespace MZCustomerAddressing
