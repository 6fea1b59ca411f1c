/*
 * Writes the texts shown for a voucher and finds the first reason not to send it. Amounts come as
 * text, are read with amount and are written back with two decimals, so the sentences and the face
 * value row agree. The two check functions stop at the first failure, so the order of their lines
 * decides which message the user sees.
 */
#include "marketing/MZVoucherTexts.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/foundation/DateFormat.h"
#include "service/BlankAddition.h"

namespace MZVoucherTexts {

// strtod skips leading blanks and takes its decimal mark from the C locale; text without a number,
// or empty text, gives 0.
double amount(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string twoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

std::string storedAmount(const std::string& text) {
  const std::string formatted = twoDecimals(amount(text));
  // The test is on the rounded text, so "0.004" is stored as empty too, while "3" becomes "3.00".
  return formatted == "0.00" ? std::string() : formatted;
}

std::string shortAmount(const std::string& text) {
  const std::string suffix = ".00";
  // The size test comes first because the subtraction is unsigned and would wrap on a text shorter
  // than the suffix.
  if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
    return text.substr(0, text.size() - suffix.size());
  return text;
}

// An empty amount is not left out of the sentence; it is written as 0.00.
std::string shareDescription(const MZVoucherModel& v) {
  const std::string low = twoDecimals(amount(v.minValue));
  const std::string high = twoDecimals(amount(v.maxValue));
  const std::string fixed = twoDecimals(amount(v.value));
  if (v.isLimitOrderPrice) {
    const std::string minimum = twoDecimals(amount(v.orderPrice));
    if (v.isRandomValue) return "满" + minimum + "元立减" + low + "~" + high + "元";
    return "满" + minimum + "元立减" + fixed + "元";
  }
  if (v.isRandomValue) return "下单立减" + low + "~" + high + "元";
  return "下单立减" + fixed + "元";
}

std::string shareTitle(const MZVoucherModel& v) { return "快来领取优惠券: " + v.name; }

std::string customerText(const MZVoucherModel& v, const std::string& url) {
  return "【" + v.name + "】" + shareDescription(v) + url;
}

std::string faceValueText(const MZVoucherModel& v) {
  if (v.isRandomValue) {
    if (!v.minValue.empty() && !v.maxValue.empty())
      return twoDecimals(amount(v.minValue)) + "~" + twoDecimals(amount(v.maxValue));
  } else if (!v.value.empty()) {
    return twoDecimals(amount(v.value));
  }
  // A random value with just one bound set also ends here, even if a fixed value is present.
  return "未设置";
}

bool randomBoundsValid(const std::string& minValue, const std::string& maxValue) {
  if (minValue.empty() || maxValue.empty()) return false;
  const double low = amount(minValue), high = amount(maxValue);
  // The bounds are compared as numbers, so "5" and "5.00" are equal and refused.
  return low > 0 && high > 0 && low < high;
}

namespace {

std::optional<platform::TimePoint> minuteOf(const std::string& text) {
  static const std::shared_ptr<platform::DateFormatter> formatter = [] {
    auto made = platform::DateFormatter::make("yyyy-MM-dd HH:mm");
    return made ? *made : nullptr;
  }();
  // If the formatter could not be made, each text reads as no time, and the creation check then
  // fails at the start time.
  if (!formatter || text.empty()) return std::nullopt;
  return formatter->parse(text);
}

}  // namespace

std::optional<std::string> creationFailure(const MZVoucherModel& v) {
  if (BlankAddition::isBlankString(v.name)) return "请填写优惠券名称";
  if (v.quantity.empty()) return "请填写发放总量";
  const auto start = minuteOf(v.startDate);
  if (!start) return "请选择生效时间";
  const auto end = minuteOf(v.expireDate);
  if (!end) return "请选择过期时间";
  // Equal minutes are refused: 10:00 to 10:00 fails, 10:00 to 10:01 passes.
  if (!(*start < *end)) return "过期时间应大于生效时间";
  // A random value needs both bounds, each above 0, the lowest below the highest.
  if (v.isRandomValue ? !randomBoundsValid(v.minValue, v.maxValue) : amount(v.value) == 0) return "请设置正确的面值";
  if (v.isWXCardOn) {
    if (v.wxCardColor.empty()) return "请选择卡券颜色";
    if (v.wxCardName.empty()) return "请填写微信卡券标题";
    if (v.wxCardSubName.empty()) return "请填写微信卡券副标题";
    if (v.isRandomValue) return "同步至微信卡包, 不支持金额随机";
    if (v.usedDesc.empty()) return "请填写优惠券使用说明";
  }
  return std::nullopt;
}

// Dates and face value are not checked, since updateParameters does not send them.
std::optional<std::string> updateFailure(const MZVoucherModel& v) {
  if (BlankAddition::isBlankString(v.name)) return "请填写优惠券名称";
  if (v.quantity.empty()) return "请输入发放总量";
  return std::nullopt;
}

}  // namespace MZVoucherTexts
