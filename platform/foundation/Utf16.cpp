#include "platform/foundation/Utf16.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

icu::UnicodeString fromUtf8(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

bool insidePair(const std::u16string& s, std::size_t at) {
  return at > 0 && at < s.size() && (s[at] & 0xFC00) == 0xDC00 && (s[at - 1] & 0xFC00) == 0xD800;
}

// A boundary between the halves of a surrogate pair moves to the pair's start (down) or end (up).
std::size_t snapDown(const std::u16string& s, std::size_t at) {
  at = std::min(at, s.size());
  return insidePair(s, at) ? at - 1 : at;
}
std::size_t snapUp(const std::u16string& s, std::size_t at) {
  at = std::min(at, s.size());
  return insidePair(s, at) ? at + 1 : at;
}

// The end of [location, location + length) clamped to the text, without overflowing.
std::size_t rangeEnd(const std::u16string& s, std::size_t location, std::size_t length) {
  return length > s.size() - std::min(location, s.size()) ? s.size() : location + length;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) { return static_cast<std::size_t>(fromUtf8(utf8).length()); }

std::u16string toUtf16(std::string_view utf8) {
  auto s = fromUtf8(utf8);
  return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<std::size_t>(s.length()));
}

std::string fromUtf16(std::u16string_view utf16) {
  return toUtf8(icu::UnicodeString(utf16.data(), static_cast<int32_t>(utf16.size())));
}

std::string utf16Substring(std::string_view utf8, std::size_t location, std::size_t length) {
  auto s = toUtf16(utf8);
  // Shrinks to the whole characters inside the range, so the cut is never longer than asked.
  std::size_t begin = snapUp(s, location);
  std::size_t end = std::max(begin, snapDown(s, rangeEnd(s, location, length)));
  return fromUtf16(std::u16string_view(s).substr(begin, end - begin));
}

std::string utf16Prefix(std::string_view utf8, std::size_t units) { return utf16Substring(utf8, 0, units); }

std::string utf16Replace(std::string_view utf8, Utf16Range range, std::string_view replacement) {
  auto s = toUtf16(utf8);
  // Grows to the whole characters the range touches: replacing half an emoji replaces all of it.
  std::size_t begin = snapDown(s, range.location);
  std::size_t end = std::max(begin, snapUp(s, rangeEnd(s, range.location, range.length)));
  std::u16string out = s.substr(0, begin) + toUtf16(replacement) + s.substr(end);
  return fromUtf16(out);
}

std::string toLowerCase(std::string_view utf8) {
  auto s = fromUtf8(utf8);
  s.toLower(icu::Locale::getRoot());
  return toUtf8(s);
}

}  // namespace platform
