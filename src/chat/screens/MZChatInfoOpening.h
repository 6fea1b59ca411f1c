#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chat/MZUserMessageModel.h"
#include "chat/MZUserModel.h"

// What the chat screen hands the chat info screen it opens by the segue "chatinfo".
struct MZChatInfoOpening {
  std::string uid;
  std::string register_type;
  std::shared_ptr<MZUserMessageModel> userMessage;
  std::optional<MZUserModel> user;
  std::int32_t fans_id = 0;
  // The newest message shown, 0 without one.
  std::int64_t last_m_id = 0;
};

// A screen the chat's segue "chatinfo" can open: it takes the conversation before it loads.
class MZChatInfoOpened {
 public:
  virtual ~MZChatInfoOpened() = default;
  virtual void openFromChat(const MZChatInfoOpening& opening) = 0;
};
