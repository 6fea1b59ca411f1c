/*
 * Builds the errors that StoreRecord's field readers return, both with code 3: one for a value of
 * the wrong kind, one for an integer the member's type cannot hold.
 */
#include "platform/store/StoreRecord.h"

namespace platform::store_record_detail {

Error wrongKind(const std::string& entity, const std::string& attribute, const StoreValue& value, const char* wanted) {
  return Error(kStoreErrorDomain, 3, "\"" + entity + "." + attribute + "\" holds " + describe(value) + ", not a " + wanted);
}

Error outOfRange(const std::string& entity, const std::string& attribute, const StoreValue& value) {
  return Error(kStoreErrorDomain, 3, "\"" + entity + "." + attribute + "\" is out of range: " + describe(value));
}

}  // namespace platform::store_record_detail
