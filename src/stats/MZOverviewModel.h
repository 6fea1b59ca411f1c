#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// The shop dashboard of the overview tab. The request's "fields" names seven keys, so a gateway
// that honours it never sends the income total and the newcomer banner: those three may be missing
// (an absent total reads as 0, the banner's texts as empty).
struct MZOverviewModel {
  std::int32_t wait_delivery = 0;
  std::int32_t wait_feedback = 0;
  std::int32_t seven_order = 0;
  std::int32_t yesterday_add_guest = 0;
  std::int32_t today_uv = 0;
  std::string month_income;
  std::string total_income;
  std::string newcomer_pic;
  std::string newcomer_url;
  // Element 0 the head banners, element 1 the foot banners; each a list of {"item_pic", "h5_url"}.
  std::vector<nlohmann::json> homepage_ads;

  static const platform::JsonModel<MZOverviewModel>& jsonModel();
};
