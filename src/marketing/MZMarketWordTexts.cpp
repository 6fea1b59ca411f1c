/*
 * Decides which merchant word may be sent and supplies the texts shown around it. Whitespace is
 * matched on raw UTF-8 bytes: one helper recognises a space by its first byte, a second finds one
 * ending at a given position by trying the first, and trimming and the blank test both step over
 * whole sequences. The check before saving builds on these two and answers the first message that
 * applies.
 */
#include "marketing/MZMarketWordTexts.h"

namespace MZMarketWordTexts {

namespace {

// The length of the UTF-8 sequence at `at` when it is a space or a tab, else 0.
std::size_t spaceAt(const std::string& text, std::size_t at) {
  // An index past the end reads as 0, so a sequence cut off at the end of the text matches no
  // space instead of reading out of range.
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned c0 = byte(at);
  if (c0 == 0x20 || c0 == 0x09) return 1;
  if (c0 == 0xC2 && byte(at + 1) == 0xA0) return 2;                         // U+00A0
  if (c0 == 0xE1 && byte(at + 1) == 0x9A && byte(at + 2) == 0x80) return 3;  // U+1680
  // The `<= 0x8A` test also lets through bytes below 0x80, among them the 0 read past the end; the
  // `>= 0x80` test in the return turns those into no match.
  if (c0 == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) <= 0x8A || byte(at + 2) == 0xAF))
    return byte(at + 2) >= 0x80 ? 3 : 0;                                      // U+2000..U+200A, U+202F
  if (c0 == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9F) return 3;  // U+205F
  if (c0 == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;  // U+3000
  return 0;
}

// The length of the space or tab that ends at `end` (exclusive), else 0.
std::size_t spaceBefore(const std::string& text, std::size_t end) {
  // The length found at the start must reach exactly to `end`. For a closing E3 80 80, lengths 1
  // and 2 start on a continuation byte and give 0, and length 3 matches.
  for (std::size_t length = 1; length <= 3 && length <= end; ++length)
    if (spaceAt(text, end - length) == length) return length;
  return 0;
}

}  // namespace

std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto length = spaceAt(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const auto length = spaceBefore(text, end);
    if (length == 0) break;
    end -= length;
  }
  return text.substr(begin, end - begin);
}

bool isBlank(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\n' || text[at] == '\r') {
      ++at;
      continue;
    }
    const auto length = spaceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string saveFailure(bool nicknameRequired, const std::string& nickname, const std::string& text) {
  if (nicknameRequired && trimmed(nickname).empty()) return kNicknameMissing;
  const auto word = trimmed(text);
  // Trimming keeps line breaks, so " \n " becomes "\n", which is not empty; the blank test catches
  // it. The placeholder counts as no text too.
  if (isBlank(word) || word == kPlaceholder) return kTextMissing;
  return {};
}

std::string title(std::int32_t type, bool firstList) {
  switch (type) {
    case 1:
      return firstList ? "心愿人的话" : "付款留言";
    case 2:
      return firstList ? "求助" : "代付留言";
    default:
      return firstList ? "送礼心意" : "收礼答谢";
  }
}

bool showsNickname(std::int32_t type, bool firstList) { return !firstList && (type == 1 || type == 2); }

std::string helpText(std::int32_t type) {
  const char* who = type == 1 ? "心愿单答谢话术，与心愿人" : type == 2 ? "找人代付答谢话术，与代付人" : "收礼人答谢话术，与送礼人";
  return std::string("商家根据产品、活动特点，配置10条随机显示的") + who + "形成互动。<help>点击了解更多</help>";
}

}  // namespace MZMarketWordTexts
