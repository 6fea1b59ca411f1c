/*
 * Builds an error's one-line text, newest context first: context "save", message "full", domain
 * "d", code 5 give "save: full [d 5]".
 */
#include "platform/foundation/Error.h"

namespace platform {

std::string Error::describe() const {
  std::string out;
  for (const auto& c : context) out += c + ": ";
  out += message.empty() ? "(no message)" : message;
  out += " [" + domain + " " + std::to_string(code) + (serverResponse ? ", server" : "") + "]";
  return out;
}

std::ostream& operator<<(std::ostream& os, const Error& e) { return os << e.describe(); }

}  // namespace platform
