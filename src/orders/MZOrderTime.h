#pragma once

#include <string>

// The short time of a trade row: the payment time, else the creation time, cut from
// "yyyy-MM-dd HH:mm:ss" to "MM-dd HH:mm". A text shorter than the full form is shown as received,
// since there is nothing sound to cut from it.
std::string MZOrderShortTime(const std::string& created, const std::string& payTime);
