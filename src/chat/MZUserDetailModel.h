#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What the chat screens know about the customer of the open conversation.
struct MZUserDetailModel {
  std::int32_t sex = 0;
  std::int32_t points = 0;
  std::string country;
  std::string province;
  std::string level_name;
  std::string city;
  std::string comment;
  std::string last_talk_time;
  std::string follow_time;
  std::string type;
  std::string avatar;
  std::vector<nlohmann::json> fans_tags;
  std::string nickname;
  std::string admin_id;
  std::string weixin;
  std::string account;
  std::string register_type;
};
