/*
 * Sends the notice and preference requests and writes preference answers into
 * MZPreferenceDataManager. The static request methods go through one shared instance. Fetched and
 * updated preferences pass through a PLCompletionStep first, so the store is already up to date
 * when the caller's completion runs. A bad argument is reported through the completion at once,
 * and the method returns a null task.
 */
#include "shell/more/MZSystemSettingService.h"

#include <cctype>
#include <charconv>

#include "platform/foundation/Log.h"
#include "service/MZPreferenceDataManager.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

constexpr const char* kSystemNotice = "system_notice";

nlohmann::json noticeParameters() {
  return {{"limit", std::to_string(MZSystemSettingService::kNoticePageSize)}, {"notice_type", kSystemNotice}};
}

// The n_id names the notice to mark or delete; in a list request it is the last notice already
// held, from which more are asked for.
nlohmann::json noticeParameters(const MZNoticeModel& notice) {
  auto parameters = noticeParameters();
  parameters["n_id"] = std::to_string(notice.n_id);
  return parameters;
}

// The reception state as decimal text: the leading integer of the content; none without digits.
std::optional<std::string> stateText(const std::string& content) {
  // from_chars takes a minus sign but neither leading spaces nor a plus, so these are skipped by
  // hand: " +2x" gives "2". A number too large for long long gives nothing, like a text without
  // digits.
  std::size_t start = 0;
  while (start < content.size() && std::isspace(static_cast<unsigned char>(content[start]))) ++start;
  if (start < content.size() && content[start] == '+') ++start;
  long long value = 0;
  auto [end, error] = std::from_chars(content.data() + start, content.data() + content.size(), value);
  if (error != std::errc()) return std::nullopt;
  return std::to_string(value);
}

}  // namespace

MZSystemSettingService& MZSystemSettingService::klass() {
  static MZSystemSettingService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZSystemSettingService::noticeCenterDataWithBlock(
    PLResultCompletion<MZNoticeResponse> completion) {
  return klass().call<MZNoticeResponse>(kNoticeList, noticeParameters(), noticesFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZSystemSettingService::noticeCenterMoreDataWithNoticeModel(
    const Notice& last, PLResultCompletion<MZNoticeResponse> completion) {
  // The completion runs before this method returns, so a caller must have its state ready before
  // the call. The other argument checks below work the same way.
  if (!last) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZNoticeResponse>(kNoticeList, noticeParameters(*last), noticesFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZSystemSettingService::noticeCenterDataMaskAsReadWithNoticeModel(
    const Notice& notice, PLResultCompletion<void> completion) {
  if (!notice) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<void>(kNoticeRead, noticeParameters(*notice), PLServiceReply::nothing, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZSystemSettingService::noticeCenterDataDeleteWithNoticeModel(
    const Notice& notice, PLResultCompletion<void> completion) {
  if (!notice) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<void>(kNoticeDelete, noticeParameters(*notice), PLServiceReply::nothing, std::move(completion));
}

// Skips spaces, one sign and leading zeros, then judges by the next character alone: "+01" and
// "yes" are true, while "000", "no" and an empty text are false.
bool MZSystemSettingService::boolValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

void MZSystemSettingService::applyPreferences(const std::vector<MZPreferenceModel>& items) {
  auto& store = MZPreferenceDataManager::sharedInstance();
  for (const auto& item : items) {
    if (!item.p_id || !item.content) continue;
    const std::int32_t pid = *item.p_id;
    // Sound and vibration belong to the phone, so a server value must not overwrite them.
    if (pid == 1 || pid == 5) continue;
    const std::string id = std::to_string(pid);
    if (MZPreferenceDataManager::keyForItem(id).empty()) continue;
    if (pid == 4) {
      // The state stays text: " 2" is stored as "2", which boolValue would reduce to true. Content
      // without a number leaves the stored state as it was.
      if (auto state = stateText(*item.content)) {
        store.setStatusWithStatus(*state);
      } else {
        platform::logWarning("preferences: a reception state that is no number: " + *item.content);
      }
      continue;
    }
    store.setUserInfoWithItem(id, boolValue(*item.content));
  }
}

std::shared_ptr<platform::HttpTask> MZSystemSettingService::getPreferenceWithBlock(PLResultCompletion<void> completion) {
  auto applying = PLCompletionStep<std::vector<MZPreferenceModel>>(
      std::move(completion), "preferences to apply",
      [](platform::Result<std::vector<MZPreferenceModel>> items, const PLResultCompletion<void>& next) {
        // On failure the store is left untouched and the caller gets the error.
        if (!items) return next(items.error());
        applyPreferences(*items);
        next(platform::success());
      });
  return klass().call<std::vector<MZPreferenceModel>>(kPreferenceList, {{"apply_to", "mobile"}}, preferencesFromReply,
                                                      std::move(applying));
}

std::shared_ptr<platform::HttpTask> MZSystemSettingService::updatePreferenceWithPid(
    std::int32_t pid, const std::optional<std::string>& content, PLResultCompletion<void> completion) {
  // 0 is also what the settings cell passes for an id it could not read as a number.
  if (pid == 0 || !content || content->empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // The content is copied because the caller's string may be gone when the answer comes.
  auto storing = PLCompletionStep<void>(
      std::move(completion), "preference to store",
      [pid, value = *content](platform::Result<void> saved, const PLResultCompletion<void>& next) {
        // A refused change is not stored, so the former value shows when a row is next filled.
        if (saved) {
          auto& store = MZPreferenceDataManager::sharedInstance();
          // The reception state is text ("2" busy); storing it as a flag would turn busy into "1".
          if (pid == 4) {
            store.setStatusWithStatus(value);
          } else {
            store.setUserInfoWithItem(std::to_string(pid), boolValue(value));
          }
        }
        next(std::move(saved));
      });
  // Here p_id goes out as a JSON number, unlike n_id in the notice requests, which is sent as
  // text.
  return klass().call<void>(kPreferenceUpdate, {{"p_id", pid}, {"content", *content}}, PLServiceReply::nothing,
                            std::move(storing));
}
