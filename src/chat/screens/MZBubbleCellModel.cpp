/*
 * Turns a message's type and content into a short preview: text is cut to a bounded prefix, a link
 * keeps its content, and the other known types become a bracketed label or a line naming the
 * tapped menu. Both overloads pass the same three fields to shortContent, which relies on
 * prefixOnCharacters for text.
 */
#include "chat/screens/MZBubbleCellModel.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "chat/MZSocketMessageModel.h"
#include "chat/MZUserMessageModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf16.h"

std::string MZBubbleCellModel::getShortContentFromUserMessage(const MZUserMessageModel& message) {
  return shortContent(message.message_type, message.content, message.menu_name);
}

std::string MZBubbleCellModel::getShortContentFromUserMessage(const MZSocketMessageModel& message) {
  return shortContent(message.message_type, message.content, message.menu_name);
}

std::string MZBubbleCellModel::prefixOnCharacters(const std::string& text, std::size_t units) {
  const auto whole = icu::UnicodeString::fromUTF8(text);
  if (static_cast<std::size_t>(whole.length()) <= units) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  std::int32_t end = 0;
  if (U_SUCCESS(status)) {
    // preceding searches strictly before its argument, hence units + 1: with 23 units it looks
    // below 24 and may return 23 itself. A first character longer than the limit gives 0, an empty
    // prefix.
    characters->setText(whole);
    // The last user-perceived character boundary at or before the cut.
    end = characters->preceding(static_cast<std::int32_t>(units) + 1);
    if (end == icu::BreakIterator::DONE) end = 0;
  } else {
    // Without the break rules at least no surrogate pair is split.
    end = static_cast<std::int32_t>(units);
    if (U16_IS_LEAD(whole.charAt(end - 1))) --end;
  }
  std::string out;
  whole.tempSubString(0, end).toUTF8String(out);
  return out;
}

std::string MZBubbleCellModel::shortContent(const std::string& type, const std::string& content,
                                            const std::optional<std::string>& menuName) {
  const bool hasMenu = menuName && !menuName->empty();
  // A text of exactly 23 units takes the prefix branch too but comes back whole, because
  // prefixOnCharacters returns what already fits; cutting starts at 24.
  if (type == "text") return platform::utf16Length(content) > kShortTextUnits - 1 ? prefixOnCharacters(content, kShortTextUnits) : content;
  if (type == "image") return "[图片]";
  if (type == "voice") return "[语音]";
  if (type == "video") return "[视频]";
  if (type == "news") return "[图文]";
  if (type == "multicard") return "[卡片]";
  if (type == "link") return content;
  if (type == "location") return "[地理位置]";
  if (type == "click") return hasMenu ? "我点击了 -【" + *menuName + "】" : "[菜单回复点击]";
  if (type == "view") return hasMenu ? "我点击了 -【" + *menuName + "】" : "[菜单链接点击]";
  if (type == "scan") return "[二维码扫描]";
  if (type == "card") return "[图文]";
  // A missing type gives an empty preview without a log entry; an unrecognised one is logged and
  // labelled.
  if (type.empty()) return {};
  platform::logInfo("未知消息类型： " + type);
  return "[未知]";
}
