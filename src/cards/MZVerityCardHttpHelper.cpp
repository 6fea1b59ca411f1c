/*
 * Strips the hyphens from a copy of the code, so "12-34-5" becomes "12345".
 */
#include "cards/MZVerityCardHttpHelper.h"

#include <algorithm>

std::string MZVerityCardHttpHelper::replaceInvalidCharWithCardNumber(const std::string& cardNumber) {
  std::string cleaned = cardNumber;
  cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '-'), cleaned.end());
  return cleaned;
}
