/*
 * Chooses which id names a customer in a request. A chat record is first copied into a `Customer`,
 * `address` then fills only the fields its purpose needs, and `summaryParameters` turns ids into
 * form values. The register type decides which field the id is read from.
 */
#include "customers/MZCustomerAddressing.h"

#include "chat/MZUserModel.h"

namespace MZCustomerAddressing {

// Widening comes before the negation, since -2147483648 has no positive 32-bit counterpart; here
// it gives 2147483648.
std::int64_t magnitude(std::int32_t id) {
  const auto wide = static_cast<std::int64_t>(id);
  return wide < 0 ? -wide : wide;
}

// `is_follow` stays unset because it comes from the summary, so `canChatWith` counts such a fan as
// not following until a caller fills it.
Customer fromUser(const MZUserModel& user) {
  Customer c;
  c.register_type = user.register_type;
  c.fans_id = user.fans_id;
  c.buyer_id = user.buyer_id;
  c.external_id = user.external_id;
  c.fans_type = user.fans_type;
  c.uid = user.uid;
  return c;
}

namespace {

// A missing register type matches no value, so it takes the non-platform branches.
bool is(const std::optional<std::string>& type, const char* value) { return type && *type == value; }

}  // namespace

Address address(const std::optional<Customer>& customer, Purpose purpose) {
  Address a;
  if (!customer) {
    // Only a summary can be asked without a record: a WeChat fan with no ids.
    a.fans_id = 0;
    a.buyer_id = 0;
    a.fans_type = 1;
    return a;
  }
  const auto& c = *customer;
  a.uid = c.uid;
  a.register_type = c.register_type;
  a.external_id = c.external_id;
  a.fans_type = c.fans_type.value_or(0);
  const bool pelora = is(c.register_type, "pelora");
  switch (purpose) {
    case Purpose::Chat:
      break;
    case Purpose::Summary:
      // A platform user's list record carries its buyer id in `fans_id`.
      a.fans_id = pelora ? 0 : c.fans_id;
      a.buyer_id = pelora ? c.fans_id : 0;
      a.fans_type = c.fans_type.value_or(1);
      break;
    case Purpose::Profile:
      // Only one id is set; the other stays empty, whereas Summary sets the unused one to 0.
      if (pelora) {
        a.buyer_id = c.fans_id;
      } else {
        a.fans_id = c.fans_id;
      }
      break;
    case Purpose::UidConversion:
      if (is(c.register_type, "fenxiao")) {
        a.id = c.external_id;
      } else if (pelora) {
        // This purpose reads the platform user's own `buyer_id`, not `fans_id` as Summary and
        // Profile do. A register type that matches none of these branches leaves `id` at 0.
        a.id = magnitude(c.buyer_id);
      } else if (is(c.register_type, "weixin")) {
        a.id = c.fans_id;
      }
      break;
    case Purpose::Seller:
      a.id = c.external_id;
      break;
    case Purpose::NewFanPush:
      // A negative number is a buyer, kept as it came; the summary sends its magnitude.
      if (c.fans_id < 0) {
        // For -42, `buyer_id` stays -42 and `summaryParameters` later sends "42".
        a.buyer_id = c.fans_id;
      } else {
        a.fans_id = c.fans_id;
      }
      a.fans_type = 1;
      break;
  }
  return a;
}

bool canChatWith(const Customer& c) {
  if (is(c.register_type, "fenxiao") || c.buyer_id != 0) return true;
  // Missing values count as 0, so an unknown type or follow state refuses the chat.
  return c.fans_id != 0 && c.fans_type.value_or(0) == 1 && c.is_follow.value_or(0) != 0;
}

nlohmann::json summaryParameters(std::int32_t fansId, std::int32_t buyerId, std::int32_t fansType) {
  if (buyerId != 0) return {{"buyer_id", std::to_string(magnitude(buyerId))}};
  return {{"fans_id", std::to_string(fansId)}, {"fans_type", fansType}};
}

}  // namespace MZCustomerAddressing
