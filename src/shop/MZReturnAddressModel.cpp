/*
 * Decides when two address records count as the same and how one is read from JSON. The comparison
 * and the hash both pass over the same six texts and must change together. The ids and the area
 * text take part in neither, so two records can be equal while those differ.
 */
#include "shop/MZReturnAddressModel.h"

#include <functional>

namespace {

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return MZReturnAddressModel::isBothEmptyWithStirngA(a, b) || a == b;
}

std::size_t textHash(const std::optional<std::string>& text) {
  // Equal records hash alike: a missing text hashes as the empty one.
  return std::hash<std::string>()(text.value_or(""));
}

}  // namespace

bool MZReturnAddressModel::isEqualToMZReturnAddressModel(const MZReturnAddressModel& o) const {
  if (this == &o) return true;
  return sameText(address, o.address) && sameText(contact_name, o.contact_name) && sameText(county_id, o.county_id) &&
         sameText(notice_mobile, o.notice_mobile) && sameText(phone1, o.phone1) && sameText(phone2, o.phone2);
}

// XOR ignores order, so swapping phone1 and phone2 gives the same hash although the records are
// unequal. Only the comparison can tell such records apart.
std::size_t MZReturnAddressModel::hash() const {
  return textHash(address) ^ textHash(contact_name) ^ textHash(county_id) ^ textHash(notice_mobile) ^
         textHash(phone1) ^ textHash(phone2);
}

const platform::JsonModel<MZReturnAddressModel>& MZReturnAddressModel::jsonModel() {
  using M = MZReturnAddressModel;
  // Built on the first call and shared afterwards. The key "id" lands in return_address_id.
  static const auto model = platform::JsonModel<M>("MZReturnAddressModel")
                                .required("id", &M::return_address_id)
                                .required("mzv_id", &M::mzv_id)
                                .required("contact_name", &M::contact_name)
                                .required("phone1", &M::phone1)
                                .required("phone2", &M::phone2)
                                .required("notice_mobile", &M::notice_mobile)
                                .required("county_id", &M::county_id)
                                .required("area", &M::area)
                                .required("address", &M::address);
  return model;
}
