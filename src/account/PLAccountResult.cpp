/*
 * Wraps the given text in a URL-domain error under kArgumentErrorCode.
 */
#include "account/PLAccountResult.h"

platform::Error placcount::argumentError(const std::string& text) {
  return platform::Error(platform::Error::kURLDomain, kArgumentErrorCode, text);
}
