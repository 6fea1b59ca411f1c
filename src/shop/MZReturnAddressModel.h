#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// The shop's default return address; numbers sent for text fields read as their decimal text.
class MZReturnAddressModel {
 public:
  std::int64_t return_address_id = 0;
  std::int64_t mzv_id = 0;
  std::string contact_name;
  std::string phone1;
  std::string phone2;
  std::string notice_mobile;
  std::string county_id;
  std::string area;
  std::string address;

  // Equal when the fields the merchant edits are; the region counts through county_id.
  bool isEqualToMZReturnAddressModel(const MZReturnAddressModel& other) const;
  static const platform::JsonModel<MZReturnAddressModel>& jsonModel();
};
