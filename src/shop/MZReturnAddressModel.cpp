#include "shop/MZReturnAddressModel.h"

bool MZReturnAddressModel::isEqualToMZReturnAddressModel(const MZReturnAddressModel& o) const {
  return address == o.address && contact_name == o.contact_name && county_id == o.county_id &&
         notice_mobile == o.notice_mobile && phone1 == o.phone1 && phone2 == o.phone2;
}

const platform::JsonModel<MZReturnAddressModel>& MZReturnAddressModel::jsonModel() {
  using M = MZReturnAddressModel;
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
