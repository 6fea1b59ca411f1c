/*
 * Runs three wheels over long repeated lists of titles, so that each can be turned far in both
 * directions. The picker is its own data source and delegate, and answers row counts and titles
 * from those lists. initTime turns a time text into rows near the middle, and selectTime joins the
 * selected titles back into such a text. The lists must be filled before either is used.
 */
#include "ui/MZHoursMinutesSecondsPicker.h"

#include <cctype>
#include <string_view>


using namespace platform;

namespace {

// A number at the start of the text as a C string reader takes it: spaces, a sign, digits;
// no digits read as 0.
long leadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long v = 0;
  // Stops at the first character that is no digit, so "8?" reads as 8 and "?8" as 0.
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

// The (up to) two characters before the first occurrence of `sign`, or nothing without the sign.
long partBefore(const std::u32string& text, char32_t sign) {
  const auto at = text.find(sign);
  if (at == std::u32string::npos) return 0;
  // In "08时30分" the sign 分 is at index 5, so the characters at 3 and 4 give 30. The subtraction is
  // guarded because the index is unsigned.
  const std::size_t from = at >= 2 ? at - 2 : 0;
  std::string ascii;
  // A character outside ASCII becomes '?', which leadingNumber does not take for a digit.
  for (std::size_t i = from; i < at; ++i) ascii.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
  return leadingNumber(ascii);
}

std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length: 时 is E6 97 B6, three bytes that combine to U+65F6. A byte
    // that can start no sequence is taken alone.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is read byte by byte, so the loop below never
    // reads past it.
    if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
    char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace

std::shared_ptr<MZHoursMinutesSecondsPicker> MZHoursMinutesSecondsPicker::initWithCoder(Rect frame) {
  auto picker = std::make_shared<MZHoursMinutesSecondsPicker>(frame);
  // Filled before the picker becomes its own data source, so the first row count asked for is
  // already the full one.
  picker->initDataSourse();
  picker->setDelegate(std::static_pointer_cast<PickerViewDelegate>(picker));
  picker->setDataSource(std::static_pointer_cast<PickerViewDataSource>(picker));
  return picker;
}

void MZHoursMinutesSecondsPicker::initDataSourse() {
  hoursArray_.clear();
  minsArray_.clear();
  secArray_.clear();
  hoursArray_.reserve(1440);
  minsArray_.reserve(3600);
  secArray_.reserve(3600);
  for (int pass = 0; pass < 60; ++pass) {
    for (int v = 0; v < 60; ++v) {
      const std::string n = (v <= 9 ? "0" : "") + std::to_string(v);
      // Each pass adds 24 hours but 60 minutes and seconds, which makes 1440 and 3600 rows.
      if (v <= 23) hoursArray_.push_back(n + "时");
      minsArray_.push_back(n + "分");
      secArray_.push_back(n + "秒");
    }
  }
}

void MZHoursMinutesSecondsPicker::initTime(const std::optional<std::string>& text) {
  long h = 0, m = 0, s = 0;
  if (text) {
    const auto t = decodeUtf8(*text);
    h = partBefore(t, U'时');
    m = partBefore(t, U'分');
    s = partBefore(t, U'秒');
  }
  // The middle rows are whole cycles (30 x 24 and 30 x 60), so the offset is the value itself:
  // "08时30分15秒" selects rows 728, 1830 and 1815. Two characters read as -9 to 99, which keeps the
  // row inside the list; 99 hours land on row 819, titled "03时".
  selectRow(h + kHourMiddle, 0, false);
  selectRow(m + kMinuteMiddle, 1, false);
  selectRow(s + kMinuteMiddle, 2, false);
}

std::string MZHoursMinutesSecondsPicker::selectTime() const {
  std::string out;
  for (long c = 0; c < 3; ++c) {
    const auto* l = list(c);
    const long row = selectedRow(c);
    // A wheel without a valid selected row adds nothing to the text.
    if (l && row >= 0 && row < static_cast<long>(l->size())) out += (*l)[static_cast<std::size_t>(row)];
  }
  return out;
}

// Null for a component outside 0 to 2, so callers test the pointer before using it.
const std::vector<std::string>* MZHoursMinutesSecondsPicker::list(long component) const {
  switch (component) {
    case 0:
      return &hoursArray_;
    case 1:
      return &minsArray_;
    case 2:
      return &secArray_;
    default:
      return nullptr;
  }
}

long MZHoursMinutesSecondsPicker::numberOfRows(PickerView&, long component) {
  const auto* l = list(component);
  return l ? static_cast<long>(l->size()) : 0;
}

std::optional<std::string> MZHoursMinutesSecondsPicker::titleForRow(PickerView&, long row, long component) {
  const auto* l = list(component);
  if (!l || row < 0 || row >= static_cast<long>(l->size())) return std::string();
  return (*l)[static_cast<std::size_t>(row)];
}

std::optional<double> MZHoursMinutesSecondsPicker::widthForComponent(PickerView&, long) { return kComponentWidth; }
