#include "service/MZVAddition.h"

#include <array>
#include <random>

#include <unicode/uchar.h>

#include "platform/foundation/Utf16.h"

namespace {

bool isSkipped(char16_t c) {
  // White space and line breaks of every kind, as a text scanner skips them.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

class Scanner {
 public:
  explicit Scanner(std::u16string text) : s_(std::move(text)) {}

  void skip() {
    while (at_ < s_.size() && isSkipped(s_[at_])) ++at_;
  }
  // Only skippable characters left; the position stays where it is.
  bool atEnd() const {
    std::size_t p = at_;
    while (p < s_.size() && isSkipped(s_[p])) ++p;
    return p == s_.size();
  }
  bool peek(char16_t c) const { return at_ < s_.size() && s_[at_] == c; }

  bool scanInteger() {
    std::size_t p = at_;
    if (p < s_.size() && (s_[p] == u'+' || s_[p] == u'-')) ++p;
    std::size_t digits = p;
    while (p < s_.size() && isDigit(s_[p])) ++p;
    if (p == digits) return false;
    at_ = p;
    return true;
  }

  // A decimal number with optional sign, fraction and exponent; an exponent without digits is left.
  bool scanFloat(bool allowSign) {
    std::size_t p = at_;
    if (allowSign && p < s_.size() && (s_[p] == u'+' || s_[p] == u'-')) ++p;
    std::size_t digits = 0;
    while (p < s_.size() && isDigit(s_[p])) ++p, ++digits;
    if (p < s_.size() && s_[p] == u'.') {
      ++p;
      while (p < s_.size() && isDigit(s_[p])) ++p, ++digits;
    }
    if (digits == 0) return false;
    if (p < s_.size() && (s_[p] == u'e' || s_[p] == u'E')) {
      std::size_t e = p + 1;
      if (e < s_.size() && (s_[e] == u'+' || s_[e] == u'-')) ++e;
      std::size_t expDigits = e;
      while (e < s_.size() && isDigit(s_[e])) ++e;
      if (e > expDigits) p = e;
    }
    at_ = p;
    return true;
  }

 private:
  std::u16string s_;
  std::size_t at_ = 0;
};

}  // namespace

bool MZVAddition::isNumberString(std::string_view text) {
  Scanner scanner(platform::toUtf16(text));
  scanner.skip();
  if (scanner.scanInteger()) {
    if (scanner.atEnd()) return true;
    // Only a fraction may follow the integer part directly: white space or a sign in between
    // would make "12 34" or "12-3" read as one number.
    return scanner.peek(u'.') && scanner.scanFloat(false) && scanner.atEnd();
  }
  return scanner.scanFloat(true) && scanner.atEnd();
}

std::string MZVAddition::randomAlertString() {
  static const std::array<const char*, 17> kTexts = {
      "程序员的三大美德：懒惰、急躁和傲慢。", "今天的bug，明天的feature。",    "我不是在写代码，就是在改昨天写的代码。",
      "能用钱解决的问题，我都没有钱。",       "减肥这件事，明天一定开始。",    "闹钟响了三次，我赢了三次。",
      "别人的周末是休息，我的周末是补觉。",   "头发和需求，总有一个在变少。",  "咖啡续命，外卖续魂。",
      "说好的十分钟，现在已经一小时了。",     "我的钱包像洋葱，打开就想哭。",  "只要我不努力，老板就过不上想要的生活。",
      "冰箱里的灯，比我更懂深夜。",           "睡前想了很多事，醒来全忘了。",  "今天也是元气满满地发呆。",
      "生活不止眼前的苟且，还有明天的加班。", "一杯茶一包烟，一个bug改一天。",
  };
  std::random_device random;
  std::uint32_t n = random();
  return kTexts[n % kTexts.size()];
}
