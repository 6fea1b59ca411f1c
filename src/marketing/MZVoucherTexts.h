#pragma once

#include <optional>
#include <string>

#include "marketing/MZVoucherModel.h"

// The texts made from a voucher and the checks run on it before it is sent. Pure functions.
namespace MZVoucherTexts {

// An amount text read as a number the way the screens read it: its leading number, else 0.
double amount(const std::string& text);
// "%.2f" of the amount.
std::string twoDecimals(double amount);
// An amount as a setting screen stores it: "%0.2f" of the text's number, with "0.00" as "".
std::string storedAmount(const std::string& text);
// A list amount without a trailing ".00" ("10.00" -> "10", "10.50" stays).
std::string shortAmount(const std::string& text);

// "满100.00元立减10.00元", "下单立减5.00~20.00元" and their two other forms.
std::string shareDescription(const MZVoucherModel& voucher);
// "快来领取优惠券: <name>".
std::string shareTitle(const MZVoucherModel& voucher);
// "【<name>】<description><url>", the text a customer is given.
std::string customerText(const MZVoucherModel& voucher, const std::string& url);
// The editor's face value row: "5.00~20.00", "10.00" or "未设置".
std::string faceValueText(const MZVoucherModel& voucher);

// Whether a random face value is usable: both bounds above 0 and the lowest below the highest.
bool randomBoundsValid(const std::string& minValue, const std::string& maxValue);

// The alert text of the first creation check that fails, in the editor's order; nothing when the
// voucher may be created.
std::optional<std::string> creationFailure(const MZVoucherModel& voucher);
// The same for an update of an existing voucher.
std::optional<std::string> updateFailure(const MZVoucherModel& voucher);

}  // namespace MZVoucherTexts
