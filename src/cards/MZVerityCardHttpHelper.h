#pragma once

#include <string>

// How a code is cleaned before it is sent to be verified.
class MZVerityCardHttpHelper {
 public:
  // The code with every "-" removed; blanks, letters and other punctuation stay.
  static std::string replaceInvalidCharWithCardNumber(const std::string& cardNumber);
};
