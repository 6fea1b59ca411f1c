/*
 * Reads a staff member from JSON and derives a Latin spelling of the nickname with ICU. phonetic()
 * derives it on first use and keeps it in the object, while latinLettersOf converts any text
 * through one transform shared by the process.
 */
#include "chat/MZChatAdmin.h"

#include <memory>
#include <mutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "platform/foundation/Log.h"

const platform::JsonModel<MZChatAdmin>& MZChatAdmin::jsonModel() {
  using M = MZChatAdmin;
  static const auto model = platform::JsonModel<M>("MZChatAdmin")
                                .required("admin_id", &M::admin_id)
                                .required("online", &M::online)
                                .required("reply_fans_count", &M::reply_fans_count)
                                .required("avatar", &M::avatar)
                                .required("nickname", &M::nickname)
                                .optional("phonetic", &M::phoneticValue);
  return model;
}

// A kept value is not renewed when the nickname changes later. An empty one counts as not yet
// derived.
const std::string& MZChatAdmin::phonetic() const {
  if (!phoneticValue || phoneticValue->empty()) phoneticValue = latinLettersOf(nickname);
  return *phoneticValue;
}

std::string MZChatAdmin::latinLettersOf(const std::string& text) {
  if (text.empty()) return std::string();
  // Building the transform loads ICU's rule data: once per process, shared under a lock.
  static std::mutex mutex;
  static std::unique_ptr<icu::Transliterator> transform;
  // Remembers a failed load, so it is tried and logged once; texts then only lose their blanks.
  static bool failed = false;
  icu::UnicodeString value = icu::UnicodeString::fromUTF8(text);
  {
    std::lock_guard lock(mutex);
    if (!transform && !failed) {
      UErrorCode status = U_ZERO_ERROR;
      // Han-Latin writes tone marks, NFD splits them off, the filter drops them and NFC recombines
      // the rest: 北京 gives "běi jīng", then "bei jing", and "beijing" once the blanks go.
      transform.reset(icu::Transliterator::createInstance(
          "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
      if (U_FAILURE(status)) {
        transform.reset();
        failed = true;
        platform::logError(std::string("phonetic: the Han-Latin transform is missing: ") + u_errorName(status));
      }
    }
    if (transform) transform->transliterate(value);
  }
  std::string out;
  value.toUTF8String(out);
  std::erase(out, ' ');
  return out;
}
