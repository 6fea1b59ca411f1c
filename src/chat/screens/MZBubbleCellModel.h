#pragma once

#include <optional>
#include <string>

struct MZUserMessageModel;
struct MZSocketMessageModel;

// The layout model of a chat bubble. So far the one line a conversation row shows of its last
// message.
class MZBubbleCellModel {
 public:
  // A long text keeps its first 23 UTF-16 units, cut back to the last whole character.
  static constexpr std::size_t kShortTextUnits = 23;

  static std::string getShortContentFromUserMessage(const MZUserMessageModel& message);
  static std::string getShortContentFromUserMessage(const MZSocketMessageModel& message);
  static std::string shortContent(const std::string& messageType, const std::string& content,
                                  const std::optional<std::string>& menuName);
  // The longest prefix of at most `units` UTF-16 units that ends on a character boundary.
  static std::string prefixOnCharacters(const std::string& text, std::size_t units);
};
