#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZPreferenceModel.h"
#include "service/MZBaseService.h"
#include "shell/more/MZNoticeModel.h"

// The shop's system notices and the admin's chat preferences on the chat back end. No call caches
// replies; the calls that take a notice refuse none at once and send nothing.
class MZSystemSettingService : public MZBaseService {
 public:
  static constexpr PLServiceEndpoint kNoticeList{"notice/list", "GET"};
  static constexpr PLServiceEndpoint kNoticeRead{"notice/read", "GET"};
  static constexpr PLServiceEndpoint kNoticeDelete{"notice/delete", "GET"};
  static constexpr PLServiceEndpoint kPreferenceList{"admin/preferences/list", "GET"};
  static constexpr PLServiceEndpoint kPreferenceUpdate{"admin/preferences/update", "POST"};
  static constexpr int kNoticePageSize = 8;

  using Notice = std::shared_ptr<MZNoticeModel>;

  static MZSystemSettingService& klass();

  // The newest page of system notices.
  static std::shared_ptr<platform::HttpTask> noticeCenterDataWithBlock(PLResultCompletion<MZNoticeResponse> completion);
  // The page after `last`.
  static std::shared_ptr<platform::HttpTask> noticeCenterMoreDataWithNoticeModel(const Notice& last,
                                                                                 PLResultCompletion<MZNoticeResponse> completion);
  static std::shared_ptr<platform::HttpTask> noticeCenterDataMaskAsReadWithNoticeModel(const Notice& notice,
                                                                                       PLResultCompletion<void> completion);
  static std::shared_ptr<platform::HttpTask> noticeCenterDataDeleteWithNoticeModel(const Notice& notice,
                                                                                   PLResultCompletion<void> completion);

  // Loads the admin's items and applies them to the preference store; a reply that does not map
  // applies nothing.
  static std::shared_ptr<platform::HttpTask> getPreferenceWithBlock(PLResultCompletion<void> completion);
  // Saves one item; on success the store takes it: item 4 as the reception state text, every
  // other item on or off. An id of 0 or an empty content is refused.
  static std::shared_ptr<platform::HttpTask> updatePreferenceWithPid(std::int32_t pid,
                                                                     const std::optional<std::string>& content,
                                                                     PLResultCompletion<void> completion);

  static platform::Result<MZNoticeResponse> noticesFromReply(const nlohmann::json& reply);
  static platform::Result<std::vector<MZPreferenceModel>> preferencesFromReply(const nlohmann::json& reply);
  // What the store keeps of the server's items: sound (1) and vibration (5) stay as the phone has
  // them, item 4 is the reception state, ids outside the store's table and items without content
  // are left out.
  static void applyPreferences(const std::vector<MZPreferenceModel>& items);
  // Text read as a flag the way the server's values are: leading blanks, a sign and zeros skipped,
  // then "Y", "y", "T", "t" or a digit 1 to 9 is on.
  static bool boolValue(const std::string& text);
};
