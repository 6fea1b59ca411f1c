#pragma once

#include <string>

// The form of a new shop.
struct MZShopModel {
  std::string team_name;
  std::string business;  // [{"text":"<category name>","value":"<category id>"}]
  std::string province;
  std::string city;
  std::string area;
  std::string county_id;
  std::string address;
};
