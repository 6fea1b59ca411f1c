#pragma once

#include <cstdint>
#include <string>

// The word editor's texts and checks, kept apart from the screen so they can be tested alone.
namespace MZMarketWordTexts {

inline constexpr const char* kPlaceholder = "点击输入，最多支持200个字";
inline constexpr const char* kNicknameMissing = "请输入昵称";
inline constexpr const char* kTextMissing = "请输入内容";

// Trims every Unicode space (the ideographic space included) and tabs at both ends; line breaks
// stay, so a word keeps the breaks the merchant typed around it.
std::string trimmed(const std::string& text);
// A text with nothing but spaces, tabs and line breaks counts as empty: sending it would store a
// word the buyer's page shows as blank.
bool isBlank(const std::string& text);

// The check before saving, in its order: the required nickname first, then the text. Empty when
// the word may be sent, else the message to show.
std::string saveFailure(bool nicknameRequired, const std::string& nickname, const std::string& text);

// The editor's title by kind (1 wish, 2 peer-pay, 3 gift) and list, and whether it asks for a
// nickname (the second list of peer-pay and of the wish list).
std::string title(std::int32_t type, bool firstList);
bool showsNickname(std::int32_t type, bool firstList);
std::string helpText(std::int32_t type);

}  // namespace MZMarketWordTexts
