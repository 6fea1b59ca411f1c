/*
 * Holds a chat row in one shape for every origin, so history items, live messages, outgoing
 * messages and display-only rows can share a list. History items are filled through the JSON
 * mapping; the other rows come from the static builders, which return shared pointers. A reader
 * must look at transmit first, since it decides which other fields mean anything.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

namespace platform {
// A declaration is enough here because the row holds the image through a shared_ptr; code that
// uses the image needs its full type.
class Image;
}
struct MZPostMessage;
struct MZSKMessageReceiveModel;

// One row of a chat: a message received or sent, an item of a history page, or one of the two rows
// only the chat screen shows (a time separator, the conversation's admins).
struct MZSocketMessageModel {
  // Stays 0 in rows built on the device for sending or display, so 0 does not identify a row and
  // several rows may share it.
  std::int64_t m_id = 0;
  std::string uid;
  std::string register_type;
  std::int32_t is_autoreply = 0;
  std::int32_t is_star = 0;
  // Whole seconds since the Unix epoch in a row built for sending.
  std::int32_t created_time = 0;
  std::string nickname;
  std::optional<std::string> avatar;
  std::string content;
  std::string message_type;
  std::string resource_url;
  std::optional<std::string> manager_avatar;
  std::string memo;
  // The kind of row: "time" for a separator, "chat_admins" for the admins line, "out" for a
  // message built for sending; a received message brings its own value.
  std::string transmit;
  std::optional<std::string> menu_name;
  std::vector<nlohmann::json> news_list;
  std::int32_t manager_id = 0;
  std::string manager_nickname;
  // Shown while a picture or voice message uploads; never part of the JSON form.
  std::shared_ptr<platform::Image> currentImage;
  // Taken from the outgoing message's voiceURL, separately from resource_url.
  std::optional<std::string> currentVoice;

  // A field added to the struct stays out of the JSON form until it is listed here. Only the three
  // fields held as optional strings are declared optional, so the member's type and its
  // declaration must change together.
  static const platform::JsonModel<MZSocketMessageModel>& jsonModel() {
    using M = MZSocketMessageModel;
    static const auto model = platform::JsonModel<M>("MZSocketMessageModel")
                                  .required("m_id", &M::m_id)
                                  .required("uid", &M::uid)
                                  .required("register_type", &M::register_type)
                                  .required("is_autoreply", &M::is_autoreply)
                                  .required("is_star", &M::is_star)
                                  .required("created_time", &M::created_time)
                                  .required("nickname", &M::nickname)
                                  .optional("avatar", &M::avatar)
                                  .required("content", &M::content)
                                  .required("message_type", &M::message_type)
                                  .required("resource_url", &M::resource_url)
                                  .optional("manager_avatar", &M::manager_avatar)
                                  .required("memo", &M::memo)
                                  .required("transmit", &M::transmit)
                                  .optional("menu_name", &M::menu_name)
                                  .required("news_list", &M::news_list)
                                  .required("manager_id", &M::manager_id)
                                  .required("manager_nickname", &M::manager_nickname);
    return model;
  }

  static std::shared_ptr<MZSocketMessageModel> instanceForDateModel(std::int32_t time);
  static std::shared_ptr<MZSocketMessageModel> instanceForChatListModel(const std::string& content);
  static std::shared_ptr<MZSocketMessageModel> instanceForSendModel(const MZPostMessage& message);
  static std::shared_ptr<MZSocketMessageModel> instanceForReceiveModel(const MZSKMessageReceiveModel& message);
};
