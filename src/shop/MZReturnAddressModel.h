#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// The shop's default return address; numbers sent for text fields read as their decimal text. A
// new record has no texts; a mapped one has every field.
class MZReturnAddressModel {
 public:
  std::int64_t return_address_id = 0;
  std::int64_t mzv_id = 0;
  std::optional<std::string> contact_name;
  std::optional<std::string> phone1;
  std::optional<std::string> phone2;
  std::optional<std::string> notice_mobile;
  std::optional<std::string> county_id;
  std::optional<std::string> area;
  std::optional<std::string> address;

  // Equal when the fields the merchant edits are, a missing text and an empty one alike; the
  // region counts through county_id.
  bool isEqualToMZReturnAddressModel(const MZReturnAddressModel& other) const;
  friend bool operator==(const MZReturnAddressModel& a, const MZReturnAddressModel& b) {
    return a.isEqualToMZReturnAddressModel(b);
  }
  std::size_t hash() const;
  static bool isStringEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
  static bool isBothEmptyWithStirngA(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return isStringEmpty(a) && isStringEmpty(b);
  }
  static const platform::JsonModel<MZReturnAddressModel>& jsonModel();
};
