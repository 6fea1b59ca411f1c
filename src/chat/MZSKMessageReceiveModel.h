#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// One chat message as the chat server pushes it ("message" and "fenxiao_message" bodies).
struct MZSKMessageReceiveModel {
  std::int64_t m_id = 0;
  std::int32_t mp_id = 0;
  std::int32_t fans_id = 0;
  std::string uid;
  std::int32_t external_id = 0;
  std::string register_type;
  std::int32_t admin_id = 0;
  std::int32_t is_autoreply = 0;
  std::int32_t is_star = 0;
  std::int32_t created_time = 0;
  std::string info_type;
  std::string nickname;
  std::optional<std::string> avatar;
  std::optional<std::string> manager_avatar;
  std::string content;
  std::string message_type;
  std::string resource_url;
  std::optional<std::string> menu_name;
  std::string memo;
  std::string transmit;
  std::optional<std::string> location_x;
  std::optional<std::string> location_y;
  std::optional<std::vector<nlohmann::json>> news_list;
  std::int32_t manager_id = 0;
  std::optional<std::string> manager_nickname;
  std::optional<std::string> type;

  static const platform::JsonModel<MZSKMessageReceiveModel>& jsonModel() {
    using M = MZSKMessageReceiveModel;
    static const auto model = platform::JsonModel<M>("MZSKMessageReceiveModel")
                                  .required("m_id", &M::m_id)
                                  .required("mp_id", &M::mp_id)
                                  .required("fans_id", &M::fans_id)
                                  .required("uid", &M::uid)
                                  .required("external_id", &M::external_id)
                                  .required("register_type", &M::register_type)
                                  .required("admin_id", &M::admin_id)
                                  .required("is_autoreply", &M::is_autoreply)
                                  .required("is_star", &M::is_star)
                                  .required("created_time", &M::created_time)
                                  .required("info_type", &M::info_type)
                                  .required("nickname", &M::nickname)
                                  .optional("avatar", &M::avatar)
                                  .optional("manager_avatar", &M::manager_avatar)
                                  .required("content", &M::content)
                                  .required("message_type", &M::message_type)
                                  .required("resource_url", &M::resource_url)
                                  .optional("menu_name", &M::menu_name)
                                  .required("memo", &M::memo)
                                  .required("transmit", &M::transmit)
                                  .optional("location_x", &M::location_x)
                                  .optional("location_y", &M::location_y)
                                  .optional("news_list", &M::news_list)
                                  .required("manager_id", &M::manager_id)
                                  .optional("manager_nickname", &M::manager_nickname)
                                  .optional("type", &M::type);
    return model;
  }
};
