#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// A staff member who answers chats.
struct MZChatAdmin {
  std::int32_t admin_id = 0;
  // 0 offline, 1 online, 2 busy.
  std::int32_t online = 0;
  std::int32_t reply_fans_count = 0;
  std::string avatar;
  std::string nickname;
  // Kept once derived (or set from outside); read through phonetic().
  mutable std::optional<std::string> phoneticValue;

  static const platform::JsonModel<MZChatAdmin>& jsonModel();

  // The nickname in Latin letters without tone marks or blanks, for sorting and searching by sound.
  const std::string& phonetic() const;
  // Mandarin to Latin letters, tone marks stripped, blanks removed; "" for an empty text.
  static std::string latinLettersOf(const std::string& text);
};
